// LoadPicture on files the tests build: run-length decoding at the caller's place and across
// block reads, the palette block, rejected headers, the screen's edges, and the two endings:
// run-time error 100 for a file too short for its palette, the two lines for a missing file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "pcx_fixture.h"
#include "picture/picture.h"
#include "platform/platform.h"

namespace kaax_test {
namespace {

using Rows = std::vector<std::vector<uint8_t>>;

// What the program run by RunProgram loads, what the colour registers held before, and
// whether LoadPicture came back.
const char* picture_name = "kaax.dat";
// RunProgram takes a plain function with no arguments, so a test hands the program its place and
// page through these globals and reads the outcome back the same way.
uint16_t picture_x0 = 1, picture_y0 = 14;
uint16_t picture_page = 0;
bool again_on_page_1 = false;  // the show's second load, onto page 1
std::array<pc::DacColour, 256> colours_before;
bool loader_returned = false;

// As the show does it: the unchained layout first (which clears display memory), one colour
// of its own, then the picture on the draw page.
void LoadThePicture() {
  // A run that ends inside LoadPicture never reaches the last line, so a true left over from an
  // earlier run in the same test would pass for a return.
  loader_returned = false;
  InitUnchained();
  // The value is known, so a test can tell colours that were kept from colours that were loaded:
  // register 5 must still hold blue 30 when the file has no palette marker.
  SetColour(5, 10, 20, 30);
  // Taken after SetColour and before the load, so that any difference found later is LoadPicture's
  // doing.
  colours_before = pc::CurrentMachine().vga.dac.colours;
  SetDrawPage(picture_page);
  LoadPicture(picture_name, picture_x0, picture_y0);
  if (again_on_page_1) {
    SetDrawPage(1);
    LoadPicture(picture_name, picture_x0, picture_y0);
  }
  loader_returned = true;
}

// Googletest builds a new fixture for each test, so the constructor puts the globals back and a
// page or place set by one test does not reach the next. Within one test they keep their values
// from run to run.
class LoadPictureTest : public PictureTest {
 protected:
  LoadPictureTest() {
    picture_name = "kaax.dat";
    picture_x0 = 1;
    picture_y0 = 14;
    picture_page = 0;
    again_on_page_1 = false;
  }
  // Replaces kaax.dat in the machine's current directory and runs the program on the same machine;
  // the result is the program's exit code.
  int Load(const PcxFile& file) {
    Write("kaax.dat", file.Bytes());
    return Run();
  }
  int Run() { return pc::RunProgram(machine, LoadThePicture); }

  // Compares page 0 pixel by pixel, then counts the nonzero bytes of all four planes. If the count
  // equals the picture's own nonzero pixels, nothing was drawn elsewhere, on any page. A stray
  // pixel of colour 0 would not be noticed, so the cases use nonzero colours.
  void ExpectPicture(const Rows& rows) {
    size_t coloured = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t i = 0; i < rows[r].size(); ++i) {
        EXPECT_EQ(Pixel(0, picture_x0 + static_cast<int>(i), picture_y0 + static_cast<int>(r)),
                  rows[r][i])
            << "row " << r << " column " << i;
        coloured += rows[r][i] != 0;
      }
    }
    EXPECT_EQ(WrittenCount(), coloured) << "pixels written outside the picture";
  }
  std::array<pc::DacColour, 256> Dac() const { return machine.vga.dac.colours; }
};

bool SameColours(const std::array<pc::DacColour, 256>& a, const std::array<pc::DacColour, 256>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].red != b[i].red || a[i].green != b[i].green || a[i].blue != b[i].blue) return false;
  }
  return true;
}

// The header's bytes per line stay equal to the width here, as PcxFile::Sized sets them, so no
// case has padding. rows holds the colours expected on the screen, top row first.
struct DecodeCase {
  const char* what;
  uint16_t width, height;
  std::vector<uint8_t> data;
  Rows rows;
};

// A byte from C0h up is a count in its low six bits, and the byte after it is the colour: C5h 06h
// gives five pixels of 6. In the last case C9h asks for nine pixels of 4, but after the single 1
// only three places are left in the 2 x 2 picture.
const DecodeCase kDecodeCases[] = {
    {"single pixels, rows of exactly width (odd, and bytes per line the same: no pad byte)",
     3,
     2,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
     {{1, 2, 3}, {4, 5, 6}}},
    {"C1h: a single pixel, the way colours C0h-FFh are coded",
     2,
     1,
     {0xC1, 0xF5, 0xC1, 0xC0},
     {{0xF5, 0xC0}}},
    {"a run's colour byte at or above C0h is a colour, not a count",
     4,
     1,
     {0xC4, 0xC7},
     {{0xC7, 0xC7, 0xC7, 0xC7}}},
    {"C0h counts 0: nothing drawn, the next byte decoded on its own",
     3,
     1,
     {0xC0, 0x05, 0xC0, 0xC2, 0x09},
     {{0x05, 0x09, 0x09}}},
    {"a run ending exactly at a row end: the next byte starts the next row",
     4,
     2,
     {0x01, 0xC3, 0x07, 0xC2, 0x08, 0x02, 0x03},
     {{1, 7, 7, 7}, {8, 8, 2, 3}}},
    {"a run crossing a row end goes on at the start of the next row",
     3,
     2,
     {0xC5, 0x06, 0x01},
     {{6, 6, 6}, {6, 6, 1}}},
    {"a run past the picture's end stops there; later bytes are ignored",
     2,
     2,
     {0x01, 0xC9, 0x04, 0x33, 0x34},
     {{1, 4}, {4, 4}}},
};

// All the cases run on one machine. The program clears display memory at its start, so the pixels
// of one case do not count in the next.
TEST_F(LoadPictureTest, DecodesRunLengthCodedRowsAtTheCallersPlace) {
  for (const DecodeCase& c : kDecodeCases) {
    SCOPED_TRACE(c.what);
    PcxFile file = PcxFile::Sized(c.width, c.height);
    file.data = c.data;
    EXPECT_EQ(Load(file), 0);
    EXPECT_TRUE(loader_returned);
    ExpectPicture(c.rows);
  }
}

// Padding is bytes_per_line less width. With width 1 and 2 bytes per line, C5h 07h covers pixel
// and pad of the first two rows and the pixel of the third, and 55h is the last pad byte.
struct PaddedCase {
  const char* what;
  uint16_t width, height, bytes_per_line;
  std::vector<uint8_t> data;
  Rows rows;
};

// Padding bytes carry a colour of their own here, so one drawn would show.
const PaddedCase kPaddedCases[] = {
    {"an odd width's pad byte at each row end is skipped",
     3,
     2,
     4,
     {0x01, 0x02, 0x03, 0x55, 0x04, 0x05, 0x06, 0x55},
     {{1, 2, 3}, {4, 5, 6}}},
    {"a run may cover a row's last pixel and its pad byte",
     3,
     2,
     4,
     {0x01, 0x02, 0xC2, 0x03, 0x04, 0x05, 0x06, 0x55},
     {{1, 2, 3}, {4, 5, 6}}},
    {"a run over the padding goes on in the next row",
     1,
     3,
     2,
     {0xC5, 0x07, 0x55},
     {{7}, {7}, {7}}},
    {"several bytes of padding",
     5,
     2,
     8,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x55, 0x55, 0x55, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x55, 0x55,
      0x55},
     {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}},
    {"bytes per line below the width pads nothing",
     4,
     2,
     2,
     {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08},
     {{1, 2, 3, 4}, {5, 6, 7, 8}}},
};

TEST_F(LoadPictureTest, SkipsThePaddingAtEachRowEndUpToTheHeadersBytesPerLine) {
  for (const PaddedCase& c : kPaddedCases) {
    SCOPED_TRACE(c.what);
    PcxFile file = PcxFile::Sized(c.width, c.height);
    // Sized has set this to the width; only the override makes padding, or a value too small to
    // give any.
    file.bytes_per_line = c.bytes_per_line;
    file.data = c.data;
    EXPECT_EQ(Load(file), 0);
    ExpectPicture(c.rows);
  }
}

TEST_F(LoadPictureTest, CarriesARunFromTheLastByteOfOneBlockIntoTheNext) {
  // 2047 single pixels, then a count byte as the last byte of the first 2048-byte block, its
  // colour (E0h, above C0h) the first byte of the second block, then the rest of the picture.
  PcxFile file = PcxFile::Sized(100, 21);
  Rows rows(21, std::vector<uint8_t>(100));
  // The colours 1 to 7 are below C0h, so each byte is one pixel and 2047 pixels take exactly 2047
  // bytes. A period of 7 does not divide the row of 100, so neighbouring rows differ and a shifted
  // row would show.
  for (int i = 0; i < 2047; ++i) {
    file.data.push_back(static_cast<uint8_t>(i % 7 + 1));
    rows[i / 100][i % 100] = static_cast<uint8_t>(i % 7 + 1);
  }
  file.data.push_back(0xC5);
  file.data.push_back(0xE0);
  // The run fills pixels 2047 to 2051, which are columns 47 to 51 of row 20. Were the count
  // forgotten between blocks, E0h would be taken for a count of 32 instead of a colour.
  for (int i = 2047; i < 2052; ++i) rows[i / 100][i % 100] = 0xE0;
  for (int i = 2052; i < 2100; ++i) {
    file.data.push_back(0x09);
    rows[i / 100][i % 100] = 0x09;
  }
  EXPECT_EQ(Load(file), 0);
  ExpectPicture(rows);
}

// The picture needs eight pixels and the data has two, so the other six are the marker 0Ch and the
// first five palette bytes. Those bytes serve twice, as pixels and as the palette: 21h is both a
// pixel and register 0's red, 33 >> 2 = 8.
TEST_F(LoadPictureTest, PixelDataShorterThanThePictureRunsOnIntoThePaletteBlock) {
  PcxFile file = PcxFile::Sized(4, 2);
  file.data = {0x01, 0x02};
  file.palette[0] = 0x21;
  file.palette[1] = 0x22;
  file.palette[2] = 0x23;
  file.palette[3] = 0x24;
  file.palette[4] = 0x25;
  EXPECT_EQ(Load(file), 0);
  ExpectPicture({{0x01, 0x02, 0x0C, 0x21}, {0x22, 0x23, 0x24, 0x25}});
  EXPECT_EQ(machine.vga.dac.colours[0].red, 0x21 >> 2) << "the palette is still loaded";
}

TEST_F(LoadPictureTest, LoadsAllColourRegistersFromThePaletteBlockShiftedToSixBits) {
  PcxFile file = PcxFile::Sized(2, 1);
  file.data = {0x01, 0x02};
  // The factor 37 is odd, so any 256 bytes in a row are all different and a palette read from the
  // wrong offset would not match.
  for (size_t i = 0; i < file.palette.size(); ++i)
    file.palette[i] = static_cast<uint8_t>(i * 37 + 3);
  file.palette[3 * 7] = 0xFF;      // the top level: 63
  file.palette[3 * 7 + 1] = 0x03;  // the two low bits are dropped, not rounded
  file.palette[3 * 7 + 2] = 0x80;
  EXPECT_EQ(Load(file), 0);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(machine.vga.dac.colours[i].red, file.palette[3 * i] >> 2);
    EXPECT_EQ(machine.vga.dac.colours[i].green, file.palette[3 * i + 1] >> 2);
    EXPECT_EQ(machine.vga.dac.colours[i].blue, file.palette[3 * i + 2] >> 2);
  }
  // Plain numbers beside the loop, which uses a shift itself: FFh gives 63, 03h gives 0 and 80h
  // gives 32.
  EXPECT_EQ(machine.vga.dac.colours[7].red, 63);
  EXPECT_EQ(machine.vga.dac.colours[7].green, 0);
  EXPECT_EQ(machine.vga.dac.colours[7].blue, 32);
}

TEST_F(LoadPictureTest, ASecondLoadReadsTheFileAgainFromItsStart) {
  PcxFile file = PcxFile::Sized(3, 2);
  // C4h 07h fills the first row and the first pixel of the second; 1 and 2 complete it. All six
  // pixels are nonzero, so two full copies make the 12 written bytes counted below.
  file.data = {0xC4, 0x07, 0x01, 0x02};
  for (size_t i = 0; i < file.palette.size(); ++i) file.palette[i] = static_cast<uint8_t>(255 - i);
  again_on_page_1 = true;
  EXPECT_EQ(Load(file), 0);
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Pixel(page, 1, 14), 0x07);
    EXPECT_EQ(Pixel(page, 1, 15), 0x07);
    EXPECT_EQ(Pixel(page, 3, 15), 0x02);
  }
  EXPECT_EQ(WrittenCount(), 12u);
  // Register 1's green is palette byte 4, which is 255 - 4 = 251.
  EXPECT_EQ(machine.vga.dac.colours[1].green, 251 >> 2);
}

TEST_F(LoadPictureTest, WithoutThePaletteMarkerDrawsThePictureAndKeepsTheColours) {
  PcxFile file = PcxFile::Sized(2, 1);
  file.data = {0x05, 0x06};
  file.palette_marker = false;
  // Loaded by mistake, FCh would turn every register to 63, which the comparison with the earlier
  // colours would show.
  file.palette.assign(768, 0xFC);
  EXPECT_EQ(Load(file), 0);
  ExpectPicture({{0x05, 0x06}});
  EXPECT_TRUE(SameColours(Dac(), colours_before));
  EXPECT_EQ(machine.vga.dac.colours[5].blue, 30);
}

TEST_F(LoadPictureTest, HeightZeroDrawsNothingAndStillLoadsThePalette) {
  // Height 0 puts y_max at 6, one below y_min at 7, so y_max - y_min + 1 comes to 0.
  PcxFile file = PcxFile::Sized(8, 0);
  file.data = {0x01, 0x02, 0x03};
  file.palette[0] = 0xFF;
  EXPECT_EQ(Load(file), 0);
  EXPECT_TRUE(loader_returned);
  EXPECT_EQ(WrittenCount(), 0u);
  EXPECT_EQ(machine.vga.dac.colours[0].red, 63);
}

// Each case breaks one thing and leaves the other fields valid. The cut to 100 bytes falls inside
// the 128-byte header but keeps its first bytes intact.
struct RejectedCase {
  const char* what;
  uint8_t manufacturer, bits_per_pixel;
  size_t cut_to;  // file length, 0 for the whole file
};

const RejectedCase kRejectedCases[] = {
    {"a 16-colour picture", 10, 4, 0},
    {"a monochrome picture", 10, 1, 0},
    {"not a PCX file", 0x89, 8, 0},
    {"shorter than a header, though it starts like one", 10, 8, 100},
};

TEST_F(LoadPictureTest, ReturnsWithoutDrawingOrColouringForAFileThatIsNotAnEightBitPcx) {
  for (const RejectedCase& c : kRejectedCases) {
    SCOPED_TRACE(c.what);
    PcxFile file = PcxFile::Sized(4, 1);
    file.manufacturer = c.manufacturer;
    file.bits_per_pixel = c.bits_per_pixel;
    // Valid pixels and a palette of 80h, which would load as 32, so a file accepted by mistake
    // would change both the screen and the colours.
    file.data = {0x01, 0x02, 0x03, 0x04};
    file.palette.assign(768, 0x80);
    std::vector<uint8_t> bytes = file.Bytes();
    if (c.cut_to != 0) bytes.resize(c.cut_to);
    Write("kaax.dat", bytes);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(loader_returned) << "the caller carries on";
    EXPECT_EQ(WrittenCount(), 0u);
    EXPECT_TRUE(SameColours(Dac(), colours_before));
    EXPECT_TRUE(machine.vga.attribute.graphics()) << "no message, the graphics stay";
  }
}

TEST_F(LoadPictureTest, FileTooShortForItsPaletteBlockIsRunTimeError100) {
  PcxFile file = PcxFile::Sized(2, 1);
  file.data = {0x01, 0x02};
  std::vector<uint8_t> bytes = file.Bytes();
  // 130 bytes are the header and both pixels with nothing after them; 768 is one less than the
  // marker and palette need. The lengths go upwards on one vector, so the second resize fills the
  // bytes after the pixels with zeros, not with the original palette block.
  for (size_t length : {size_t{130}, size_t{768}}) {
    SCOPED_TRACE(length);
    bytes.resize(length);
    Write("kaax.dat", bytes);
    EXPECT_EQ(Run(), platform::ErrorDiskRead);
    EXPECT_FALSE(loader_returned);
    EXPECT_EQ(Pixel(0, 1, 14), 0x01) << "the picture was drawn before the palette read";
    EXPECT_TRUE(machine.vga.attribute.graphics()) << "the video mode stays";
  }
}

struct PlacementCase {
  const char* what;
  uint16_t page, x0, y0, width, height;
};

// Only pixels with x below 320 and y below 200 may appear. At x0 = 300 the first 20 of 40 columns
// show. At x0 = 65530 a sum kept to 16 bits would put columns 6 to 9 at x 0 to 3.
const PlacementCase kPlacementCases[] = {
    {"past the right edge", 0, 300, 20, 40, 3},
    {"past the bottom: nothing in the page below", 1, 10, 190, 4, 20},
    {"past both", 2, 318, 198, 5, 5},
    {"far right: no wrap of x0 + column to the left edge", 0, 65530, 5, 10, 2},
    {"entirely below", 0, 0, 200, 3, 3},
};

TEST_F(LoadPictureTest, DropsThePixelsThatWouldFallOutsideThePagesScreen) {
  constexpr uint8_t colour = 0x11;
  for (const PlacementCase& c : kPlacementCases) {
    SCOPED_TRACE(c.what);
    PcxFile file = PcxFile::Sized(c.width, c.height);
    // 11h is below C0h, so each byte is one pixel and the data needs no runs.
    file.data.assign(static_cast<size_t>(c.width) * c.height, colour);
    picture_page = c.page;
    picture_x0 = c.x0;
    picture_y0 = c.y0;
    EXPECT_EQ(Load(file), 0);
    size_t visible = 0;
    // Counts the part of the picture that lies on the screen. For the cases at x0 = 65530 and y0 =
    // 200 the inner body never runs, so visible stays 0 and display memory must be empty.
    for (uint32_t y = c.y0; y < 200u && y < uint32_t{c.y0} + c.height; ++y) {
      for (uint32_t x = c.x0; x < 320u && x < uint32_t{c.x0} + c.width; ++x) {
        EXPECT_EQ(Pixel(c.page, static_cast<int>(x), static_cast<int>(y)), colour);
        ++visible;
      }
    }
    // The count takes in the other pages too, so rows that ran over the bottom into the next page
    // would make it too large.
    EXPECT_EQ(WrittenCount(), visible);
  }
}

struct RefusedCase {
  const char* what;
  bool exists;
};

TEST_F(LoadPictureTest, MissingOrReadOnlyFileEndsInTextModeWithTwoLines) {
  for (const RefusedCase& c : {RefusedCase{"missing", false}, RefusedCase{"read-only", true}}) {
    SCOPED_TRACE(c.what);
    // Nothing is there to remove on the first pass; remove then returns false and does not throw.
    std::filesystem::remove(folder / "kaax.dat");
    if (c.exists) {
      PcxFile file = PcxFile::Sized(2, 1);
      file.data = {0x01, 0x02};
      Write("kaax.dat", file.Bytes());
      // With no option given, permissions replaces the file's mode, so no write bit is left.
      std::filesystem::permissions(folder / "kaax.dat", std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
    }
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(loader_returned) << "the loader does not return to the show";
    EXPECT_EQ(machine.video_bios.mode(), 3);
    EXPECT_FALSE(machine.vga.attribute.graphics());
    // Each text cell is two bytes, the character first, so a row takes 160 bytes and row 1 starts
    // at offset 160.
    auto text_row = [this](int row) {
      std::string text;
      for (int column = 0; column < 80; ++column)
        text += static_cast<char>(
            machine.ReadByte(0xB800, static_cast<uint16_t>(row * 160 + column * 2)));
      // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
      // the empty string that the check of row 2 expects.
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(text_row(0), "Fuck you, sucker !!!");
    EXPECT_EQ(text_row(1), "Don`t try to hack this intro !");
    EXPECT_EQ(text_row(2), "");
  }
}

}  // namespace
}  // namespace kaax_test
