// kaaxtool's picture commands run as a user runs them: pcx, picture, png and info, their help,
// their messages for bad input and bad usage, and their exit codes.
#include <algorithm>
#include <set>

#include "pcx_test_support.h"
#include "picture_colours.h"
#include "png.h"

namespace kaaxtool_test {
namespace {

// Runs the tool from inside the test's folder, so messages show the short names the cases use. The
// arguments reach the shell unquoted: spaces separate them, and a test can add a pipe or a
// redirection. Standard output and error are caught in two files in the same folder, which matters
// to a test that counts its entries.
Ran Kaaxtool(const std::string& arguments, const TestFolder& folder) {
  return RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAXTOOL) + " " + arguments,
                    folder.path());
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(KaaxtoolPictureCommands, AnswerHelpWithTheirUsage) {
  const TestFolder folder;
  for (const char* command : {"pcx", "picture", "png", "info"}) {
    SCOPED_TRACE(command);
    const Ran ran = Kaaxtool(std::string(command) + " --help", folder);
    EXPECT_EQ(ran.exit_code, 0);
    EXPECT_TRUE(Contains(ran.out, "Usage")) << ran.out;
    EXPECT_TRUE(Contains(ran.out, command)) << ran.out;
  }
}

TEST(Kaaxtool, SaysItsVersion) {
  const TestFolder folder;
  const Ran ran = Kaaxtool("--version", folder);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // rfind with position 0 can match at the very start alone, so this checks that the output begins
  // with the tool's name.
  EXPECT_EQ(ran.out.rfind("kaaxtool ", 0), 0u) << ran.out;
  EXPECT_TRUE(Contains(ran.out, KAAX_VERSION)) << ran.out;
}

TEST(KaaxtoolPictureCommands, NameTheFileAndTheFaultOfBadInputAndExitWithOne) {
  const TestFolder folder;
  // The name ends in .png but the bytes are plain text. The expected message says that this is no
  // picture at all, so the content decides and not the extension.
  WriteBytes(folder / "text.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
  // A correct eight-byte PNG signature with three zero bytes behind it: enough to be recognised as
  // PNG, too little to be read. The message must therefore differ from the one for text.png.
  WriteBytes(folder / "broken.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0});
  // All bytes are 10, so the first byte is right for a PCX file, but 60 bytes do not even fill the
  // 128-byte header.
  WriteBytes(folder / "short.pcx", std::vector<uint8_t>(60, 10));
  // The parts are a 128-byte header, 20 bytes of picture data and a 769-byte palette block. Byte 0
  // is the PCX mark and byte 3 the bits per pixel, so the file is long enough and fails for its 4
  // bits per pixel.
  std::vector<uint8_t> sixteen(128 + 20 + 769, 0);
  sixteen[0] = 10;
  sixteen[3] = 4;
  WriteBytes(folder / "sixteen.pcx", sixteen);
  // A valid PNG. It is a good input where the output path is at fault, and the wrong kind of file
  // for png and info, which expect the intro's formats.
  WritePalettePng(folder / "good.png", Indexed(2, 1, {1, 2}));
  std::filesystem::create_directory(folder / "folder.png");

  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"pcx missing.png out.pcx", "kaaxtool pcx: missing.png: no such file"},
      {"pcx text.png out.pcx",
       "kaaxtool pcx: text.png: not a picture kaaxtool reads (PNG, JPEG, GIF, BMP or WebP)"},
      {"pcx broken.png out.pcx", "kaaxtool pcx: broken.png: not a readable PNG file"},
      {"pcx folder.png out.pcx", "kaaxtool pcx: folder.png: is a folder"},
      {"pcx good.png nowhere/out.pcx", "kaaxtool pcx: cannot write nowhere/out.pcx"},
      {"png missing.pcx out.png", "kaaxtool png: missing.pcx: no such file"},
      {"png short.pcx out.png",
       "kaaxtool png: short.pcx: the intro draws nothing: 60 bytes is too short for a PCX file"},
      {"png sixteen.pcx out.png",
       "kaaxtool png: sixteen.pcx: the intro draws nothing: 4 bits per pixel"},
      {"png good.png out.png", "kaaxtool png: good.png: the intro draws nothing: not a PCX file"},
      {"info missing.dat", "kaaxtool info: missing.dat: no such file"},
      {"info good.png", "kaaxtool info: good.png: neither a PCX picture"},
      {"picture nowhere/kaax.dat", "kaaxtool picture: cannot write nowhere/kaax.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Ran ran = Kaaxtool(c.arguments, folder);
    EXPECT_EQ(ran.exit_code, 1);
    // The expected text is matched as a part of standard error, so a case can stop before wording
    // that may vary, such as the system's reason for a failed write.
    EXPECT_TRUE(Contains(ran.err, c.says)) << ran.err;
  }
  // Checked once after all cases: none of the failed runs may have left an output file.
  EXPECT_FALSE(std::filesystem::exists(folder / "out.pcx"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
}

// One of a thing is said as one: "1 byte", "1 x 1 pixel", "1 colour", never "1 bytes".
TEST(KaaxtoolCommands, SayOneOfAThingInTheSingular) {
  const TestFolder folder;
  WritePalettePng(folder / "dot.png", Indexed(1, 1, {7}));
  // A picture two pixels wide is encoded and its header then patched to a width of one, because
  // pcx itself widens an odd picture, as the first case below shows. Xmax was 1 for two pixels,
  // and 0 makes the width 0 - 0 + 1 = 1.
  std::vector<uint8_t> dot = kaaxtool::EncodePcx(Indexed(2, 1, {7, 7}));
  dot[8] = 0;  // Xmax 0: one pixel wide, its row the first byte of the pair
  WriteBytes(folder / "dot.pcx", dot);
  // info describes this file and exits with 0 although its first byte is not a key.
  WriteBytes(folder / "one.ovr", {'A', 0x1A, 'B'});  // no key, then one byte after the Ctrl-Z

  const struct {
    const char* arguments;
    std::vector<std::string> says;  // on standard output and error together
  } cases[] = {
      {"pcx --keep-palette dot.png dot2.pcx", {"dot.png is 1 pixel wide", "(2 x 1 pixels)"}},
      {"pcx dot.png dot3.pcx", {"1 colour in 6-bit levels"}},
      {"png dot.pcx dot.png", {"dot.png: 1 x 1 pixel as the intro draws them"}},
      {"info dot.pcx", {"(0, 0) - (0, 0): 1 x 1 pixel\n"}},
      {"info one.ovr", {"scroller file, 3 bytes, 1 line\n", "the 1 byte after it is never read"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Ran ran = Kaaxtool(c.arguments, folder);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    // Results and notes go to different streams, and a case does not say which one it expects, so
    // the two are searched together.
    for (const std::string& part : c.says) {
      EXPECT_TRUE(Contains(ran.out + ran.err, part)) << part << "\n" << ran.out << ran.err;
    }
    // The space in front of \" 1 bytes\" and its like keeps a correct \"21 bytes\" from matching.
    for (const char* plural :
         {" 1 bytes", "1 x 1 pixels", "is 1 pixels", " 1 colours", " 1 lines"}) {
      EXPECT_FALSE(Contains(ran.out + ran.err, plural)) << ran.out << ran.err;
    }
  }
}

// "-" is standard output for an output and standard input for an input; the line saying what
// was written goes to standard error then, so that standard output holds the file alone.
TEST(KaaxtoolCommands, TakeADashForStandardOutputAndInput) {
  const TestFolder folder;
  ASSERT_EQ(Kaaxtool("picture kaax.dat", folder).exit_code, 0);
  // The && covers the whole pipe, so both tools run in the test's folder. A pipe's exit code is
  // that of its last command, here png. If picture failed, the missing note or the comparison with
  // direct.png would show it.
  const Ran piped = Kaaxtool("picture - | " + Quoted(KAAXTOOL) + " png - shown.png", folder);
  ASSERT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_TRUE(Contains(piped.err, "standard output: the default picture")) << piped.err;
  const Ran direct = Kaaxtool("png kaax.dat direct.png", folder);
  ASSERT_EQ(direct.exit_code, 0) << direct.err;
  EXPECT_EQ(ReadBytes(folder / "shown.png"), ReadBytes(folder / "direct.png"));
  // The dash must not be taken as a file name either.
  EXPECT_FALSE(std::filesystem::exists(folder / "-"));

  // The shell sends standard output into the file, so a status line printed there by mistake would
  // make it differ from kaax.dat.
  const Ran to_file = Kaaxtool("picture - > again.dat", folder);
  ASSERT_EQ(to_file.exit_code, 0) << to_file.err;
  EXPECT_EQ(ReadBytes(folder / "again.dat"), ReadBytes(folder / "kaax.dat"));
}

// None of the files named here exists. The exit code must still be 2 and not 1, so the command
// line is judged before an input is opened.
TEST(KaaxtoolPictureCommands, ExitWithTwoForBadUsage) {
  const TestFolder folder;
  for (const char* arguments :
       {"pcx", "pcx only.png", "pcx a.png b.pcx c", "pcx --colours a.png b.pcx", "picture",
        "png a.pcx", "info", "info a b"}) {
    SCOPED_TRACE(arguments);
    const Ran ran = Kaaxtool(arguments, folder);
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_FALSE(ran.err.empty());
  }
}

TEST(KaaxtoolPictureCommands, LeaveAnExistingOutputAloneWhenTheyFail) {
  const TestFolder folder;
  // The three bytes stand for an earlier output. They must still be there after the failed run, so
  // the tool may not open its output for writing until it has something to put in it.
  WriteBytes(folder / "kaax.dat", {1, 2, 3});
  WriteBytes(folder / "broken.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  EXPECT_EQ(Kaaxtool("pcx broken.png kaax.dat", folder).exit_code, 1);
  EXPECT_EQ(ReadBytes(folder / "kaax.dat"), (std::vector<uint8_t>{1, 2, 3}));
  size_t entries = 0;
  // Counting the entries catches a temporary file under whatever name it might have.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
    ++entries;
  EXPECT_EQ(entries,
            4u);  // kaax.dat, broken.png and the two files of caught output: no temporary file
}

// The default picture: the frame's inside filled, the show's colours in their entries and
// nowhere in the picture, and the intro's loader drawing exactly what `png` shows.
TEST(KaaxtoolPicture, WritesTheDefaultPictureForTheShowsFrame) {
  const TestFolder folder;
  const Ran made = Kaaxtool("picture kaax.dat", folder);
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::vector<uint8_t> file = ReadBytes(folder / "kaax.dat");
  const kaaxtool::LoadedPicture loaded = kaaxtool::DecodeAsLoader(file, "kaax.dat");
  EXPECT_EQ(loaded.picture.width, kaaxtool::FramedWidth);
  EXPECT_EQ(loaded.picture.height, kaaxtool::FramedHeight);
  EXPECT_TRUE(loaded.palette_loaded);
  // Both halves are needed: the entry must hold the show's colour, and no pixel may use that
  // entry, so the picture and the show do not share a palette entry.
  for (const kaaxtool::ShowColour& c : kaaxtool::ShowColours) {
    EXPECT_EQ(loaded.picture.palette[c.index], c.colour) << c.role;
    EXPECT_EQ(std::count(loaded.picture.pixels.begin(), loaded.picture.pixels.end(), c.index), 0)
        << c.role;
  }
  // A set of the indices counts how many different entries the picture really uses.
  std::set<uint8_t> used(loaded.picture.pixels.begin(), loaded.picture.pixels.end());
  EXPECT_GT(used.size(), 200u) << "a scene, not a few flat colours";

  // The picture now exists in three forms: decoded by DecodeAsLoader, written by png and drawn by
  // the intro's code. Pixels and palette are compared for each, so an error in the decoder cannot
  // be hidden by the same error in the png command, which the intro's drawing would contradict.
  const Ran png = Kaaxtool("png kaax.dat kaax.png", folder);
  ASSERT_EQ(png.exit_code, 0) << png.err;
  const kaaxtool::PngInput shown = kaaxtool::ReadPng(folder / "kaax.png");
  ASSERT_TRUE(shown.indexed);
  EXPECT_EQ(shown.indexed->pixels, loaded.picture.pixels);
  EXPECT_EQ(shown.indexed->palette, loaded.picture.palette);

  const Drawn drawn = DrawWithIntro(file, loaded.picture.width, loaded.picture.height);
  EXPECT_EQ(drawn.pixels, loaded.picture.pixels);
  EXPECT_EQ(drawn.palette, loaded.picture.palette);

  // The picture is made a second time and compared byte by byte, so its generator may not depend
  // on the time, on an unseeded random source or on the output's name.
  EXPECT_EQ(Kaaxtool("picture again.dat", folder).exit_code, 0);
  EXPECT_EQ(ReadBytes(folder / "again.dat"), file) << "the default picture differs from run to run";
}

TEST(KaaxtoolPcx, KeepsTheShowsColoursUnlessToldToKeepThePalette) {
  const TestFolder folder;
  // The picture has 64 x 40 = 2560 pixels, many more than the 256 palette entries. The
  // --keep-palette check below needs that to find every entry in use.
  WriteRgbPng(folder / "photo.png", PhotoLike(64, 40));
  ASSERT_EQ(Kaaxtool("pcx photo.png show.pcx", folder).exit_code, 0);
  ASSERT_EQ(Kaaxtool("pcx --keep-palette photo.png free.pcx", folder).exit_code, 0);
  ASSERT_EQ(Kaaxtool("pcx --dither photo.png dithered.pcx", folder).exit_code, 0);

  const IndexedPicture show =
      kaaxtool::DecodeAsLoader(ReadBytes(folder / "show.pcx"), "show").picture;
  const IndexedPicture free =
      kaaxtool::DecodeAsLoader(ReadBytes(folder / "free.pcx"), "free").picture;
  const IndexedPicture dithered =
      kaaxtool::DecodeAsLoader(ReadBytes(folder / "dithered.pcx"), "dithered").picture;
  // Dithering changes how pixels are matched to colours, not which entries are kept for the show,
  // so both palettes must hold the show's colours.
  for (const kaaxtool::ShowColour& c : kaaxtool::ShowColours) {
    EXPECT_EQ(show.palette[c.index], c.colour) << c.role;
    EXPECT_EQ(dithered.palette[c.index], c.colour) << c.role;
  }
  const std::set<uint8_t> free_used(free.pixels.begin(), free.pixels.end());
  // Using all 256 entries includes those the show would otherwise occupy, which is the difference
  // from the default.
  EXPECT_EQ(free_used.size(), 256u) << "--keep-palette leaves all 256 entries to the picture";
  // Without this check the test would also pass if --dither had no effect.
  EXPECT_NE(show.pixels, dithered.pixels);
}

// Every kind of PNG: the PCX shows each pixel in its colour as the DAC gives it, transparent
// parts laid over black.
TEST(KaaxtoolPcx, ReadsEveryKindOfPng) {
  const TestFolder folder;
  constexpr unsigned Width = 4, Height = 2;
  const struct {
    const char* what;
    LodePNGColorType type;
    unsigned depth;
    std::vector<unsigned char> raw;  // Width x Height pixels as `type` and `depth` store them
    // The colours expected before the DAC's rounding. A 16-bit sample is stored high byte first
    // and shown by that byte, so 0x80FF becomes 128. Alpha scales the colour towards black: grey
    // 200 at alpha 128 gives 200 x 128 / 255, about 100, and alpha 0 gives black whatever the
    // colour.
    std::vector<Rgb> shown;
  } cases[] = {
      {"grey, 8 bits",
       LCT_GREY,
       8,
       {0, 60, 128, 255, 1, 2, 250, 77},
       {{0, 0, 0},
        {60, 60, 60},
        {128, 128, 128},
        {255, 255, 255},
        {1, 1, 1},
        {2, 2, 2},
        {250, 250, 250},
        {77, 77, 77}}},
      {"grey, 16 bits",
       LCT_GREY,
       16,
       {0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       {{0, 0, 0},
        {128, 128, 128},
        {255, 255, 255},
        {18, 18, 18},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0}}},
      {"grey with alpha",
       LCT_GREY_ALPHA,
       8,
       {200, 255, 200, 0, 200, 128, 40, 255, 0, 0, 0, 0, 0, 0, 0, 0},
       {{200, 200, 200},
        {0, 0, 0},
        {100, 100, 100},
        {40, 40, 40},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0},
        {0, 0, 0}}},
      {"RGBA",
       LCT_RGBA,
       8,
       {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0,   10, 20, 30, 255,
        1,   1, 1, 255, 1, 1,   1, 255, 1, 1, 1,   255, 1,  1,  1,  255},
       {{255, 0, 0},
        {0, 128, 0},
        {0, 0, 0},
        {10, 20, 30},
        {1, 1, 1},
        {1, 1, 1},
        {1, 1, 1},
        {1, 1, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // in.png and out.pcx are written again for each case. The ASSERTs on the encoder and on the
    // exit code stop the test before a file from the case before could be decoded by mistake.
    ASSERT_EQ(lodepng::encode((folder / "in.png").string(), c.raw, Width, Height, c.type, c.depth),
              0u);
    const Ran ran = Kaaxtool("pcx in.png out.pcx", folder);
    ASSERT_EQ(ran.exit_code, 0) << ran.err;
    const IndexedPicture out =
        kaaxtool::DecodeAsLoader(ReadBytes(folder / "out.pcx"), "out").picture;
    ASSERT_EQ(out.pixels.size(), c.shown.size());
    for (size_t i = 0; i < c.shown.size(); ++i) {
      const Rgb& want = c.shown[i];
      // The DAC holds 6 bits per colour part, so most 8-bit values cannot come back exactly. The
      // wanted colour takes the same way down to a DAC level and up again, and the comparison can
      // then be exact.
      const Rgb dac = {kaaxtool::WidenDacLevel(kaaxtool::ToDacLevel(want.red)),
                       kaaxtool::WidenDacLevel(kaaxtool::ToDacLevel(want.green)),
                       kaaxtool::WidenDacLevel(kaaxtool::ToDacLevel(want.blue))};
      // The colour is looked up through the palette because pcx is free to choose which index a
      // colour gets.
      EXPECT_EQ(out.palette[out.pixels[i]], dac) << "pixel " << i;
    }
  }
  // A palette PNG of 4 bits per pixel keeps its indices with --keep-palette.
  lodepng::State state;
  // The raw pixels and the PNG get the same mode and the same 16 entries, so the encoder has
  // nothing to convert. The entries all differ: entry 3, for example, is (48, 207, 12).
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
    mode->colortype = LCT_PALETTE;
    mode->bitdepth = 4;
    for (unsigned i = 0; i < 16; ++i) {
      lodepng_palette_add(mode, static_cast<unsigned char>(16 * i),
                          static_cast<unsigned char>(255 - 16 * i),
                          static_cast<unsigned char>(4 * i), 255);
    }
  }
  // Left on, this setting lets lodepng choose another colour type or depth for the file, and the
  // PNG might then not have 4 bits per pixel.
  state.encoder.auto_convert = 0;
  std::vector<unsigned char> png;
  // At 4 bits per pixel a row of four takes two bytes, the left pixel in the high half. 0x01 0x23
  // is the row 0, 1, 2, 3 and 0xEF 0x5A the row 14, 15, 5, 10.
  ASSERT_EQ(lodepng::encode(png, std::vector<unsigned char>{0x01, 0x23, 0xEF, 0x5A}, Width, Height,
                            state),
            0u);
  WriteBytes(folder / "nibbles.png", png);
  ASSERT_EQ(Kaaxtool("pcx --keep-palette nibbles.png nibbles.pcx", folder).exit_code, 0);
  const IndexedPicture nibbles =
      kaaxtool::DecodeAsLoader(ReadBytes(folder / "nibbles.pcx"), "nibbles").picture;
  EXPECT_EQ(nibbles.pixels, (std::vector<uint8_t>{0, 1, 2, 3, 14, 15, 5, 10}));
}

TEST(KaaxtoolPcx, RepeatsTheLastColumnOfAnOddWidthAndSaysSo) {
  const TestFolder folder;
  WritePalettePng(folder / "odd.png", Indexed(3, 2, {1, 2, 3, 4, 5, 6}));
  // An odd width is a warning and not an error: the tool says so on standard error, still writes
  // the file and exits with 0.
  const Ran ran = Kaaxtool("pcx --keep-palette odd.png odd.pcx", folder);
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_TRUE(Contains(ran.err, "odd.png is 3 pixels wide")) << ran.err;
  const IndexedPicture out = kaaxtool::DecodeAsLoader(ReadBytes(folder / "odd.pcx"), "odd").picture;
  // The added column is part of the picture and not just padding at the end of a row, so the
  // decoded width is 4 and each row ends with its last pixel twice.
  EXPECT_EQ(out.width, 4u);
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{1, 2, 3, 3, 4, 5, 6, 6}));
}

TEST(KaaxtoolPng, WritesAPictureWithoutPaletteInTheColoursTheModeSetLeaves) {
  const TestFolder folder;
  IndexedPicture picture = Indexed(2, 1, {1, 15});
  std::vector<uint8_t> file = kaaxtool::EncodePcx(picture);
  // The palette block is the last 769 bytes: one marker byte and 256 entries of 3 bytes. Clearing
  // the marker leaves the file's length as it was.
  file[file.size() - 769] = 0;  // no marker: the loader keeps the DAC as mode 13h set it
  WriteBytes(folder / "bare.pcx", file);
  const Ran ran = Kaaxtool("png bare.pcx bare.png", folder);
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_TRUE(Contains(ran.err, "no palette block")) << ran.err;
  const kaaxtool::PngInput shown = kaaxtool::ReadPng(folder / "bare.png");
  ASSERT_TRUE(shown.indexed);
  EXPECT_EQ(shown.indexed->pixels, picture.pixels);
  // The expected palette is taken from the intro's own run on the same file, so the test needs no
  // table of the mode's default colours.
  const Drawn drawn = DrawWithIntro(file, 2, 1);
  EXPECT_EQ(shown.indexed->palette, drawn.palette);
}

TEST(KaaxtoolInfo, DescribesAPictureAndWhatTheIntroMakesOfIt) {
  const TestFolder folder;
  ASSERT_EQ(Kaaxtool("picture kaax.dat", folder).exit_code, 0);
  // Built like the file of the same name in the bad-input test, with the number of planes at byte
  // 65 set as well. Here info must describe it and exit with 0, whereas png refuses such a file
  // with 1.
  std::vector<uint8_t> sixteen(128 + 20 + 769, 0);
  sixteen[0] = 10;
  sixteen[3] = 4;
  sixteen[65] = 1;
  WriteBytes(folder / "sixteen.pcx", sixteen);

  const Ran ours = Kaaxtool("info kaax.dat", folder);
  EXPECT_EQ(ours.exit_code, 0) << ours.err;
  // The window's corners are inclusive, so 317 - 0 + 1 = 318 and 184 - 0 + 1 = 185. The marker's
  // position is left out of the expected text because it depends on how well the picture
  // compresses.
  for (const char* line :
       {"kaax.dat: PCX picture", "bits per pixel  8", "(0, 0) - (317, 184): 318 x 185 pixels",
        "planes          1", "bytes per line  318", "palette marker  12 at byte",
        "filling the inside of the show's frame exactly", "and loads the palette"}) {
    EXPECT_TRUE(Contains(ours.out, line)) << line << "\n" << ours.out;
  }
  const Ran theirs = Kaaxtool("info sixteen.pcx", folder);
  EXPECT_EQ(theirs.exit_code, 0) << theirs.err;
  EXPECT_TRUE(Contains(theirs.out, "draws nothing: 4 bits per pixel")) << theirs.out;
}

TEST(KaaxtoolInfo, ListsTheLinesOfAScrollerFile) {
  const TestFolder folder;
  // The two bytes C3 BC are one u umlaut in UTF-8. It goes through the encoder into the scroller
  // file, and info must print it as UTF-8 again.
  const std::string text = "Erste Zeile mit \xC3\xBC\nsecond line\nlast line\n";
  WriteBytes(folder / "lines.txt", std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_EQ(Kaaxtool("ovr encode lines.txt lines.ovr", folder).exit_code, 0);
  const Ran ran = Kaaxtool("info lines.ovr", folder);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // The file is encoded without --show-every-line, so of its three lines the intro shows 1 and 2,
  // and info has to say that the third is not shown.
  for (const char* line :
       {"lines.ovr: scroller file", "3 lines", "1  Erste Zeile mit \xC3\xBC", "2  second line",
        "3  last line", "lines 1 to 2 in turn; the last line is never shown"}) {
    EXPECT_TRUE(Contains(ran.out, line)) << line << "\n" << ran.out;
  }
}

}  // namespace
}  // namespace kaaxtool_test
