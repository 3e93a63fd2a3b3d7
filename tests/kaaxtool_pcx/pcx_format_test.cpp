// The PCX kaaxtool writes, byte by byte, and its decoder against the intro's own loader on the
// emulated PC: pictures we write, and byte streams no writer of ours makes.
#include <numeric>

#include "command_files.h"
#include "pcx_test_support.h"

namespace kaaxtool_test {
namespace {

using kaaxtool::DecodeAsLoader;
using kaaxtool::EncodePcx;
using kaaxtool::InputError;

// Cuts off the 128-byte header and the closing 769 bytes, a marker and 256 x 3 palette bytes. The
// file must hold at least 897 bytes, or the two iterators cross.
std::vector<uint8_t> PixelData(const std::vector<uint8_t>& file) {
  return {file.begin() + 128, file.end() - 769};
}

TEST(EncodePcx, WritesAnEightBitOnePlaneRunLengthHeaderAndThePaletteBlockLast) {
  const IndexedPicture picture = Indexed(6, 3, std::vector<uint8_t>(18, 9));
  const std::vector<uint8_t> file = EncodePcx(picture);

  const kaaxtool::PcxHeader header = kaaxtool::ReadPcxHeader(file, "picture");
  EXPECT_EQ(header.manufacturer, 10);
  EXPECT_EQ(header.version, 5);
  EXPECT_EQ(header.encoding, 1);
  EXPECT_EQ(header.bits_per_pixel, 8);
  EXPECT_EQ(header.x_min, 0);
  EXPECT_EQ(header.y_min, 0);
  // The window's limits are inclusive, so 6 columns and 3 rows end at 5 and 2.
  EXPECT_EQ(header.x_max, 5);
  EXPECT_EQ(header.y_max, 2);
  EXPECT_EQ(header.planes, 1);
  EXPECT_EQ(header.bytes_per_line, 6);  // the width: rows carry no padding
  EXPECT_EQ(header.palette_type, 1);

  // Comes before the subtraction, which would wrap on a shorter file and send the reads below out
  // of bounds.
  ASSERT_GE(file.size(), 128u + 769u);
  const size_t block = file.size() - 769;
  EXPECT_EQ(file[block], 12);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(file[block + 1 + 3 * i], picture.palette[i].red);
    EXPECT_EQ(file[block + 2 + 3 * i], picture.palette[i].green);
    EXPECT_EQ(file[block + 3 + 3 * i], picture.palette[i].blue);
  }
}

// `data` is compared with the bytes between header and palette block alone, so a case needs to
// spell out neither.
struct RowCase {
  const char* what;
  uint32_t width, height;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> data;  // the run-length codes expected
};

std::vector<uint8_t> Repeat(uint8_t colour, size_t count) {
  return std::vector<uint8_t>(count, colour);
}
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A code byte with both top bits set holds a count in its low six bits, and the colour follows:
// C2h 07h is two pixels of 7. The largest count is therefore 63, written FFh. A colour of C0h or
// above would be taken for a count, so even a lone one needs C1h before it. Widths here are even
// because EncodePcx refuses odd ones.
const RowCase kRowCases[] = {
    {"literals below C0h stand for themselves",
     4,
     1,
     {0x00, 0x01, 0xBF, 0x7E},
     {0x00, 0x01, 0xBF, 0x7E}},
    {"colours C0h and above go as runs of one",
     4,
     1,
     {0xC0, 0xC1, 0xFE, 0xFF},
     {0xC1, 0xC0, 0xC1, 0xC1, 0xC1, 0xFE, 0xC1, 0xFF}},
    {"two equal pixels make a run", 2, 1, {7, 7}, {0xC2, 7}},
    {"a run of 63 is one count byte", 64, 1, Join(Repeat(7, 63), {8}), {0xFF, 7, 8}},
    {"a run of 64 is 63 and a lone pixel", 64, 1, Repeat(7, 64), {0xFF, 7, 7}},
    {"a run of 65 is 63 and 2", 66, 1, Join(Repeat(0xD0, 65), {1}), {0xFF, 0xD0, 0xC2, 0xD0, 1}},
    {"runs stop at each row end", 2, 2, {5, 5, 5, 5}, {0xC2, 5, 0xC2, 5}},
};

TEST(EncodePcx, CodesEachRowAsTheTableSays) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PixelData(EncodePcx(Indexed(c.width, c.height, c.pixels))), c.data);
  }
}

TEST(EncodePcx, RefusesOddWidthsAndEmptyPictures) {
  // The pixel count fits the 3 x 1 size, so only the odd width is at fault. EncodePcx does not
  // pad; the picture must have an even width before it gets there.
  EXPECT_THROW(EncodePcx(Indexed(3, 1, {1, 2, 3})), std::invalid_argument);
  EXPECT_THROW(EncodePcx(Indexed(0, 4, {})), std::invalid_argument);
  EXPECT_THROW(EncodePcx(Indexed(2, 0, {})), std::invalid_argument);
}

// A header with the given window and bits per pixel, then `data`, then a palette block.
std::vector<uint8_t> Handmade(uint16_t width, uint16_t height, std::vector<uint8_t> data,
                              uint8_t bits = 8, uint8_t marker = 12, uint16_t bytes_per_line = 0) {
  // Fields not set below stay 0. Those of two bytes are stored low byte first.
  std::vector<uint8_t> file(128, 0);
  file[0] = 10;
  file[1] = 5;
  file[2] = 1;
  file[3] = bits;
  file[4] = 3;  // a window away from 0: only its size counts
  // The right edge is inclusive: a width of 2 gives a window from 3 to 4.
  file[8] = static_cast<uint8_t>(3 + width - 1);
  file[9] = static_cast<uint8_t>((3 + width - 1) >> 8);
  file[10] = static_cast<uint8_t>(height - 1);
  file[11] = static_cast<uint8_t>((height - 1) >> 8);
  file[65] = 1;
  file[66] = static_cast<uint8_t>(bytes_per_line);
  file[67] = static_cast<uint8_t>(bytes_per_line >> 8);
  for (const uint8_t byte : data)
    file.push_back(byte);  // g++ 12 misreads an insert here (-Warray-bounds)
  // A marker other than 12 makes a file whose palette the loader does not take, with the 768 bytes
  // still behind it.
  file.push_back(marker);
  // These bytes run 0, 7, 14 and so on, modulo 256. The short-data case expects the first of them
  // as pixels, so changing the formula breaks it.
  for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i * 7));
  return file;
}

// `pixels` holds width x height entries without the padding, while `data` must include codes for
// the pad bytes when bytes_per_line exceeds the width.
struct StreamCase {
  const char* what;
  uint16_t width, height;
  std::vector<uint8_t> data;
  std::vector<uint8_t> pixels;  // what the loader draws, 0 where it draws nothing
  uint8_t marker = 12;
  uint16_t bytes_per_line = 0;  // 0: as many as the width, no padding
};

// In the last case rows are 2 bytes long but 1 pixel wide. C5h 07h decodes to five sevens: pixel
// and pad, pixel and pad, then the third row's pixel; 55h fills the last pad. Three sevens are
// drawn. In the short-data case the marker 12 and the palette bytes 0 and 7 follow the lone 1 as
// pixels.
const StreamCase kStreamCases[] = {
    {"a run that crosses a row end goes on in the next row", 2, 2, {0xC3, 4, 9}, {4, 4, 4, 9}},
    {"C0h is a count of none: the next byte is a code of its own", 2, 1, {0xC0, 5, 6}, {5, 6}},
    {"the colour of a run may itself be C0h or above", 2, 1, {0xC2, 0xC5}, {0xC5, 0xC5}},
    {"bytes after the complete picture are not looked at", 2, 1, {1, 2, 0xC5}, {1, 2}},
    {"short data: the palette block is decoded as pixels", 4, 1, {1}, {1, 12, 0, 7}},
    {"a file without the marker still draws", 2, 1, {1, 2}, {1, 2}, 0},
    {"an odd width's pad byte is decoded and not drawn",
     3,
     2,
     {1, 2, 3, 0x55, 4, 5, 6, 0x55},
     {1, 2, 3, 4, 5, 6},
     12,
     4},
    {"a run over a row's end and its padding", 1, 3, {0xC5, 7, 0x55}, {7, 7, 7}, 12, 2},
};

TEST(DecodeAsLoader, DecodesEachStreamAsTheIntroLoaderDoes) {
  for (const StreamCase& c : kStreamCases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> file =
        Handmade(c.width, c.height, c.data, 8, c.marker, c.bytes_per_line);
    const kaaxtool::LoadedPicture loaded = DecodeAsLoader(file, "case");
    EXPECT_EQ(loaded.picture.width, c.width);
    EXPECT_EQ(loaded.picture.height, c.height);
    EXPECT_EQ(loaded.picture.pixels, c.pixels);
    EXPECT_EQ(loaded.palette_loaded, c.marker == 12);

    const Drawn drawn = DrawWithIntro(file, c.width, c.height);
    EXPECT_EQ(drawn.pixels, c.pixels);
    // Without the marker no palette is loaded, so the colour registers say nothing about the file.
    // With it, the drawn palette consists of widened 6-bit levels, so DecodeAsLoader must reduce
    // its colours in the same way to match.
    if (loaded.palette_loaded) {
      EXPECT_EQ(drawn.palette, loaded.picture.palette);
    }
  }
}

// Pictures long enough for many of the loader's 2048-byte reads, with runs cut by read ends.
TEST(DecodeAsLoader, AgreesWithTheIntroLoaderOnPicturesWeWrite) {
  std::vector<uint8_t> noisy(320 * 200);
  // A fixed seed makes the same picture on each run. The multiplication is meant to wrap, which is
  // well defined for unsigned values.
  uint32_t state = 1;
  for (size_t i = 0; i < noisy.size(); ++i) {
    state = state * 1103515245u + 12345u;
    // Runs of every length up to 80 and every colour, C0h and above among them.
    noisy[i] = (i % 97 < 40) ? static_cast<uint8_t>(i / 97) : static_cast<uint8_t>(state >> 24);
  }
  // A row of 318 equal pixels codes as five runs of 63 and one of 3, 12 bytes in all. The 185 rows
  // make 2220 bytes, just over one 2048-byte read.
  const std::vector<IndexedPicture> pictures = {
      Indexed(2, 1, {0xC0, 0xFF}),
      Indexed(320, 200, noisy),
      Indexed(318, 185, std::vector<uint8_t>(318 * 185, 0xC7)),
  };
  for (const IndexedPicture& picture : pictures) {
    SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
    const std::vector<uint8_t> file = EncodePcx(picture);
    const kaaxtool::LoadedPicture loaded = DecodeAsLoader(file, "ours");
    EXPECT_EQ(loaded.picture.pixels, picture.pixels);
    EXPECT_EQ(loaded.picture.palette, picture.palette);
    EXPECT_EQ(loaded.pixels_decoded, picture.pixels.size());
    // The decoder must stop exactly where the palette block starts, with no code left over and
    // none taken from the block.
    EXPECT_EQ(loaded.data_bytes_used, file.size() - 128 - 769);

    const Drawn drawn = DrawWithIntro(file, picture.width, picture.height);
    EXPECT_EQ(drawn.pixels, picture.pixels);
    EXPECT_EQ(drawn.palette, picture.palette);
  }
}

TEST(DecodeAsLoader, RefusesFilesTheIntroDoesNotDrawNamingTheFileAndTheFault) {
  struct Refusal {
    std::vector<uint8_t> file;
    const char* says;
  };
  std::vector<uint8_t> not_pcx = Handmade(2, 1, {1, 2});
  // 89h is the 137 that the expected message names.
  not_pcx[0] = 0x89;
  // Without data the file is 128 + 769 = 897 bytes. Cut to 300 it keeps its whole header but
  // cannot hold a palette block.
  std::vector<uint8_t> no_palette_room = Handmade(2, 1, {});
  no_palette_room.resize(300);
  const Refusal refusals[] = {
      {std::vector<uint8_t>(100, 10), "too short for a PCX file"},
      {not_pcx, "not a PCX file: its first byte is 137"},
      {Handmade(2, 1, {1, 2}, 4), "draws nothing: 4 bits per pixel"},
      {no_palette_room, "no room for the 769-byte palette block"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.says);
    // Caught by hand because the text is checked too: it must name the file and the fault. An
    // exception of another type escapes and fails the test.
    try {
      DecodeAsLoader(r.file, "pic.pcx");
      ADD_FAILURE() << "accepted";
    } catch (const InputError& error) {
      EXPECT_NE(std::string(error.what()).find("pic.pcx: "), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(r.says), std::string::npos) << error.what();
    }
  }
}

TEST(WriteOutput, ReplacesTheFileWholeAndLeavesNothingBehindOnFailure) {
  const TestFolder folder;
  const std::filesystem::path file = folder / "out.pcx";
  // The old content is longer than the new, so writing over it without shortening the file would
  // leave the 3 at its end.
  WriteBytes(file, {1, 2, 3});
  kaaxtool::WriteOutput(file, std::vector<uint8_t>{4, 5});
  EXPECT_EQ(ReadBytes(file), (std::vector<uint8_t>{4, 5}));

  EXPECT_THROW(kaaxtool::WriteOutput(folder / "missing" / "out.pcx", std::vector<uint8_t>{1}),
               InputError);
  std::filesystem::create_directory(folder / "taken.pcx");  // a folder where the file should go
  EXPECT_THROW(kaaxtool::WriteOutput(folder / "taken.pcx", std::vector<uint8_t>{1}), InputError);
  // The iterator also lists names that begin with a dot, so a hidden temporary file would be
  // counted.
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries, 2u);  // out.pcx and the folder: no temporary file left
}

}  // namespace
}  // namespace kaaxtool_test
