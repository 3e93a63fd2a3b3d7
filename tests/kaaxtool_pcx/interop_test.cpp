// Our PCX files against three independent readers from Debian (ImageMagick, Pillow, netpbm's
// pcxtoppm), PCX files written by ImageMagick and Pillow drawn by the intro's loader, and our
// quantiser's error against ImageMagick's.
#include <cstring>
#include <iostream>

#include "pcx_test_support.h"
#include "quantise.h"

namespace kaaxtool_test {
namespace {

// ---- The readers, each run as its own program ---------------------------------------------

// ImageMagick's MIFF keeps its colour map and one index per pixel, exactly as it read them.
IndexedPicture ReadWithImageMagick(const std::filesystem::path& pcx, const TestFolder& folder) {
  // Every failure in this reader is recorded without stopping it, because the fatal ASSERT macros
  // need a function that returns void. A failed run therefore still hands back a picture, and the
  // caller's comparison goes on with it.
  const std::filesystem::path miff = folder / "imagemagick.miff";
  const Ran ran = RunProgram(
      std::string(KAAX_IMAGEMAGICK) + " " + Quoted(pcx) + " -depth 8 miff:" + Quoted(miff),
      folder.path());
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<uint8_t> bytes = ReadBytes(miff);
  // A MIFF header ends with a colon and a Ctrl-Z. The array also holds the string's closing zero,
  // so the search takes only its first two characters.
  const char end_of_header[] = ":\x1a";
  const auto end = std::search(bytes.begin(), bytes.end(), end_of_header, end_of_header + 2);
  IndexedPicture picture;
  if (end == bytes.end()) {
    ADD_FAILURE() << "no MIFF header from ImageMagick";
    return picture;
  }
  const std::string header(bytes.begin(), end);
  // Takes the first "key=" in the header and reads up to a space, newline or form feed. A missing
  // key gives an empty string, which atoi turns into 0. If no separator follows, find_first_of
  // gives npos and substr simply runs to the header's end.
  auto field = [&header](const std::string& key) -> std::string {
    const size_t at = header.find(key + "=");
    if (at == std::string::npos) return "";
    const size_t start = at + key.size() + 1;
    return header.substr(start, header.find_first_of(" \n\f", start) - start);
  };
  // Only the PseudoClass layout has a colour map followed by indices. With direct colours the
  // bytes read below would mean something else.
  EXPECT_EQ(field("class"), "PseudoClass") << "ImageMagick did not keep a colour map";
  const int colours = std::atoi(field("colors").c_str());
  picture.width = static_cast<uint32_t>(std::atoi(field("columns").c_str()));
  picture.height = static_cast<uint32_t>(std::atoi(field("rows").c_str()));
  // Steps over the two end marks. What follows is the map, three bytes a colour at depth 8, and
  // then one index byte per pixel.
  auto at = end + 2;
  // The loop is bounded by the 256 palette entries and by the end of the file as well as by the
  // stated count, so a wrong count cannot index past either.
  for (int i = 0; i < colours && i < 256 && at + 3 <= bytes.end(); ++i, at += 3)
    picture.palette[i] = {at[0], at[1], at[2]};
  // Takes everything left, without cutting it to width x height, so missing or surplus data shows
  // up as a pixel mismatch.
  picture.pixels.assign(at, bytes.end());
  return picture;
}

// The script's raw file is read as width and height in two bytes each, low byte first, then 768
// palette bytes, then one index per pixel.
IndexedPicture ReadWithPillow(const std::filesystem::path& pcx, const TestFolder& folder) {
  const std::filesystem::path raw = folder / "pillow.raw";
  const Ran ran = RunProgram(std::string(KAAX_DEBIAN_PYTHON) + " " + Quoted(KAAX_PILLOW_SCRIPT) +
                                 " decode " + Quoted(pcx) + " " + Quoted(raw),
                             folder.path());
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<uint8_t> bytes = ReadBytes(raw);
  IndexedPicture picture;
  // Size and palette take 772 bytes. Anything shorter would be read out of bounds below.
  if (bytes.size() < 4 + 768) {
    ADD_FAILURE() << "no picture from Pillow";
    return picture;
  }
  // Bytes 40h 01h give 64 + 256 = 320.
  picture.width = static_cast<uint32_t>(bytes[0] | bytes[1] << 8);
  picture.height = static_cast<uint32_t>(bytes[2] | bytes[3] << 8);
  for (int i = 0; i < 256; ++i)
    picture.palette[i] = {bytes[4 + 3 * i], bytes[5 + 3 * i], bytes[6 + 3 * i]};
  picture.pixels.assign(bytes.begin() + 4 + 768, bytes.end());
  return picture;
}

// pcxtoppm gives colours, not indices; with a palette of distinct colours each names its index.
RgbPicture ReadWithPcxtoppm(const std::filesystem::path& pcx, const TestFolder& folder) {
  // The picture goes to a file through a redirect inside the command. It takes precedence over the
  // one RunProgram puts around the whole command, so Ran::out stays empty here.
  const std::filesystem::path ppm = folder / "netpbm.ppm";
  const Ran ran = RunProgram(std::string(KAAX_PCXTOPPM) + " " + Quoted(pcx) + " >" + Quoted(ppm),
                             folder.path());
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<uint8_t> bytes = ReadBytes(ppm);
  // Only the first 64 bytes, or fewer in a short file, are turned into text, which is ample for
  // the four header fields.
  std::istringstream header(
      std::string(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64)));
  std::string magic;
  int maxval = 0;
  RgbPicture picture;
  header >> magic >> picture.width >> picture.height >> maxval;
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(maxval, 255);
  // Exactly one white-space byte separates the header from the pixels. For "P6", "320 200" and
  // "255" on lines of their own, tellg gives 14 and the pixels start at 15. If the header did not
  // parse, tellg gives -1 and the sum wraps to 0; the checks above have then already failed.
  const size_t data = static_cast<size_t>(header.tellg()) + 1;
  for (size_t i = data; i + 2 < bytes.size(); i += 3)
    picture.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  return picture;
}

// Resolves indices to colours, so two pictures can be compared even when their palettes are
// numbered differently. An index is one byte and so cannot leave the 256 entries.
RgbPicture Colours(const IndexedPicture& picture) {
  RgbPicture rgb;
  rgb.width = picture.width;
  rgb.height = picture.height;
  for (uint8_t index : picture.pixels) rgb.pixels.push_back(picture.palette[index]);
  return rgb;
}

// Strict comparison: the indices themselves and all 256 palette entries must match, including
// entries no pixel uses.
void ExpectSamePicture(const IndexedPicture& decoded, const IndexedPicture& expected,
                       const char* reader) {
  SCOPED_TRACE(reader);
  EXPECT_EQ(decoded.width, expected.width);
  EXPECT_EQ(decoded.height, expected.height);
  EXPECT_EQ(decoded.pixels, expected.pixels);
  EXPECT_EQ(decoded.palette, expected.palette);
}

// ---- kaaxtool's PCX read by the others ------------------------------------------------------

// kaaxtool pcx --keep-palette: the palette PNG's indices and colours go into the PCX as they are.
std::vector<uint8_t> ConvertKeepingPalette(const TestFolder& folder) {
  // The file names are fixed: the caller must have written source.png into the folder first, and
  // finds the result there as ours.pcx.
  const Ran ran = RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAXTOOL) +
                                 " pcx --keep-palette source.png ours.pcx",
                             folder.path());
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  return ReadBytes(folder / "ours.pcx");
}

// The two pictures differ only where the source has an odd width and the tool widens it.
struct InteropCase {
  const char* what;
  IndexedPicture source;
  IndexedPicture expected;  // what every reader should see
};

// Counts upwards from `first`, wrapping after FFh. Sequence(64, 0xC0) ends exactly at FFh.
std::vector<uint8_t> Sequence(size_t count, uint8_t first) {
  std::vector<uint8_t> pixels(count);
  for (size_t i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>(first + i);
  return pixels;
}

// Lays the runs end to end without regard to rows, so the counts must add up to width x height. In
// the 66 x 3 case they pair up as 63 + 3, 64 + 2 and 65 + 1, one row each.
std::vector<uint8_t> Runs(std::initializer_list<std::pair<size_t, uint8_t>> runs) {
  std::vector<uint8_t> pixels;
  for (auto [count, colour] : runs) pixels.insert(pixels.end(), count, colour);
  return pixels;
}

std::vector<InteropCase> InteropCases() {
  std::vector<uint8_t> screen(320 * 200);
  for (size_t i = 0; i < screen.size(); ++i) {
    const size_t x = i % 320, y = i / 320;
    // The upper half has runs of five equal pixels and peaks at 63 + 99 = 162, below C0h. In the
    // lower half neighbours differ by 7, so it has no runs within a row, and its values reach C0h
    // and above.
    screen[i] = static_cast<uint8_t>(y < 100 ? (x / 5 + y) : (x * 7 + y * 13) % 256);
  }
  return {
      // An odd width gains a copy of its last column.
      {"1 x 1", Indexed(1, 1, {0x2A}), Indexed(2, 1, {0x2A, 0x2A})},
      {"2 x 2", Indexed(2, 2, {1, 0xC0, 0xFF, 0}), Indexed(2, 2, {1, 0xC0, 0xFF, 0})},
      {"320 x 200", Indexed(320, 200, screen), Indexed(320, 200, screen)},
      {"literal bytes C0h-FFh", Indexed(64, 1, Sequence(64, 0xC0)),
       Indexed(64, 1, Sequence(64, 0xC0))},
      {"runs of 63, 64 and 65",
       Indexed(66, 3, Runs({{63, 0xC5}, {3, 1}, {64, 7}, {2, 9}, {65, 0xE0}, {1, 3}})),
       Indexed(66, 3, Runs({{63, 0xC5}, {3, 1}, {64, 7}, {2, 9}, {65, 0xE0}, {1, 3}}))},
  };
}

TEST(KaaxtoolPcx, EveryReaderDecodesTheIndicesAndPaletteOfTheSource) {
  for (const InteropCase& c : InteropCases()) {
    SCOPED_TRACE(c.what);
    const TestFolder folder;
    WritePalettePng(folder / "source.png", c.source);
    const std::vector<uint8_t> pcx = ConvertKeepingPalette(folder);

    ExpectSamePicture(ReadWithImageMagick(folder / "ours.pcx", folder), c.expected, "ImageMagick");
    ExpectSamePicture(ReadWithPillow(folder / "ours.pcx", folder), c.expected, "Pillow");
    const RgbPicture netpbm = ReadWithPcxtoppm(folder / "ours.pcx", folder);
    EXPECT_EQ(netpbm.width, c.expected.width);
    EXPECT_EQ(netpbm.height, c.expected.height);
    EXPECT_EQ(netpbm.pixels, Colours(c.expected).pixels) << "netpbm";

    // The rectangle read back has the expected size, not the source's, so for 1 x 1 the added
    // column is checked as well.
    const Drawn drawn = DrawWithIntro(pcx, c.expected.width, c.expected.height);
    EXPECT_EQ(drawn.pixels, c.expected.pixels) << "the intro's loader";
    EXPECT_EQ(drawn.palette, c.expected.palette) << "the intro's loader";
  }
}

// ---- Their PCX drawn by our loader ----------------------------------------------------------

// A picture of `width` x `height` written by ImageMagick and by Pillow, drawn by the loader as
// each writer's own reader decodes it.
void DrawsOtherWritersPcxAsTheyDecodeIt(uint32_t width, uint32_t height) {
  std::vector<uint8_t> pixels(width * height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    // Each row opens with 20 pixels of D7h, a run whose colour is itself above C0h, and goes on
    // with changing values. At width 64, pixel 84 is column 20 of row 1 and gets 252 + 1 = 253.
    pixels[i] = static_cast<uint8_t>(i % width < 20 ? 0xD7 : i * 3 + i / width);
  }
  const IndexedPicture source = Indexed(width, height, pixels);
  // Pairs each writer with the reader of the same program. A writer may renumber the palette, so
  // the expected indices come from that reader and not from the source.
  struct Writer {
    const char* name;
    std::string command;  // writes source.png as other.pcx
    IndexedPicture (*read)(const std::filesystem::path&, const TestFolder&);
  };
  const Writer writers[] = {
      {"ImageMagick", std::string(KAAX_IMAGEMAGICK) + " source.png -type Palette other.pcx",
       ReadWithImageMagick},
      {"Pillow",
       std::string(KAAX_DEBIAN_PYTHON) + " " + Quoted(KAAX_PILLOW_SCRIPT) +
           " encode source.png other.pcx",
       ReadWithPillow},
  };
  for (const Writer& writer : writers) {
    SCOPED_TRACE(writer.name);
    // A new folder for each writer, so an other.pcx left by the first cannot stand in for one the
    // second failed to write.
    const TestFolder folder;
    WritePalettePng(folder / "source.png", source);
    const Ran ran =
        RunProgram("cd " + Quoted(folder.path()) + " && " + writer.command, folder.path());
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    const std::vector<uint8_t> file = ReadBytes(folder / "other.pcx");
    // Must come before the header byte is indexed and before the file goes to the loader.
    ASSERT_GT(file.size(), 128u);
    ASSERT_EQ(file[3], 8) << "the writer did not make an 8-bit PCX";

    const IndexedPicture decoded = writer.read(folder / "other.pcx", folder);
    const Drawn drawn = DrawWithIntro(file, decoded.width, decoded.height);
    EXPECT_EQ(drawn.pixels, decoded.pixels);
    EXPECT_EQ(kaaxtool::DecodeAsLoader(file, "other.pcx").picture.pixels, decoded.pixels)
        << "what png shows";
    // The DAC holds 6 bits a channel, so the decoded colour is cut to 6 bits and widened again
    // before it is compared. The assertion ends the test at the first wrong entry rather than
    // reporting up to 256 of them.
    for (int i = 0; i < 256; ++i) {
      const Rgb& c = decoded.palette[i];
      const Rgb shown = {kaaxtool::WidenDacLevel(c.red >> 2), kaaxtool::WidenDacLevel(c.green >> 2),
                         kaaxtool::WidenDacLevel(c.blue >> 2)};
      ASSERT_EQ(drawn.palette[i], shown) << "colour " << i;
    }
    // And the colours are the source's, whoever wrote the file.
    EXPECT_EQ(Colours(decoded).pixels, Colours(source).pixels);
  }
}

// An odd width's rows carry a pad byte in both writers' files, since bytes per line are even.
TEST(IntroLoader, DrawsImageMagickAndPillowPcxFilesAsTheyDecodeThem) {
  for (const uint32_t width : {64u, 63u}) {
    SCOPED_TRACE(std::to_string(width) + " pixels wide");
    DrawsOtherWritersPcxAsTheyDecodeIt(width, 40);
  }
}

TEST(IntroLoader, RefusesASixteenColourPcxAsTheToolDoes) {
  const TestFolder folder;
  RgbPicture few;
  few.width = 16;
  few.height = 4;
  // Column 0 to 15 fixes both red and green, since 16 is a multiple of 4. The four rows are
  // therefore alike and the picture has 16 colours, not 64.
  for (uint32_t i = 0; i < 64; ++i)
    few.pixels.push_back({uint8_t(i % 16 * 16), uint8_t(i % 4 * 80), 40});
  WriteRgbPng(folder / "few.png", few);
  // A pipeline's exit code is that of its last command, so the check below sees ppmtopcx fail but
  // not ImageMagick.
  const Ran made = RunProgram("cd " + Quoted(folder.path()) + " && " + KAAX_IMAGEMAGICK +
                                  " few.png ppm:- | " + KAAX_PPMTOPCX + " > few.pcx",
                              folder.path());
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::vector<uint8_t> file = ReadBytes(folder / "few.pcx");
  // The header can be read whatever the bit depth; it is DecodeAsLoader that refuses the file
  // below.
  const kaaxtool::PcxHeader header = kaaxtool::ReadPcxHeader(file, "few.pcx");
  ASSERT_EQ(header.manufacturer, 10);
  ASSERT_NE(header.bits_per_pixel, 8) << "netpbm wrote 16 colours as an 8-bit picture";
  EXPECT_EQ(ReadWithPcxtoppm(folder / "few.pcx", folder).pixels, few.pixels)
      << "not the 16-colour picture";

  // The count covers all four planes, so it would also catch pixels drawn outside the 16 x 4
  // rectangle.
  const Drawn drawn = DrawWithIntro(file, 16, 4);
  EXPECT_EQ(drawn.pixels_written, 0u);
  EXPECT_THROW(kaaxtool::DecodeAsLoader(file, "few.pcx"), kaaxtool::InputError);
}

// ---- The quantiser against ImageMagick ------------------------------------------------------

TEST(Quantise, ErrsNoMoreThanImageMagickWithTheSameNumberOfColours) {
  const struct {
    const char* what;
    RgbPicture picture;
  } pictures[] = {
      {"photograph-like 320 x 200", PhotoLike(320, 200)},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.what);
    const TestFolder folder;
    WriteRgbPng(folder / "photo.png", p.picture);
    // Here +dither turns dithering off. Dithering trades a larger error per pixel for smoother
    // areas, which would raise the figure ours has to meet.
    const Ran ran = RunProgram("cd " + Quoted(folder.path()) + " && " + KAAX_IMAGEMAGICK +
                                   " photo.png +dither -colors 256 theirs.png",
                               folder.path());
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    const RgbPicture theirs = ReadRgbPng(folder / "theirs.png");
    // ReadRgbPng gives an empty picture when it cannot decode, so this must hold before the pixels
    // are paired and the sum is divided by their number.
    ASSERT_EQ(theirs.pixels.size(), p.picture.pixels.size());
    double their_error = 0;
    for (size_t i = 0; i < theirs.pixels.size(); ++i) {
      const Rgb &a = p.picture.pixels[i], &b = theirs.pixels[i];
      // The byte channels are promoted to int before the subtraction, so negative differences
      // square correctly.
      their_error += (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
                     (a.blue - b.blue) * (a.blue - b.blue);
    }
    // The mean is taken over channel values, not pixels: one pixel off by 3 in red alone gives 9 /
    // 3 = 3. The comparison with MeanSquaredError needs both to use the same scale.
    their_error /= 3.0 * static_cast<double>(theirs.pixels.size());

    const kaaxtool::Quantised ours = kaaxtool::Quantise(p.picture, {});
    const double our_error = kaaxtool::MeanSquaredError(p.picture, ours.picture);
    std::cout << p.what << ": " << ours.distinct_colours << " colours; mean squared error ours "
              << our_error << ", ImageMagick " << their_error << "\n";
    EXPECT_FALSE(ours.exact);
    EXPECT_LE(our_error, their_error);
  }
}

}  // namespace
}  // namespace kaaxtool_test
