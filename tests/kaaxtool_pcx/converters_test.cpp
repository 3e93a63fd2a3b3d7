// The converters against the commands they serve: for the same picture or text, the library
// gives the bytes `kaaxtool pcx` and `kaaxtool ovr encode` write and the words they print.
#include <lodepng.h>

#include <functional>
#include <string>
#include <vector>

#include "converters.h"
#include "ovr_codec.h"
#include "pcx_test_support.h"

namespace kaaxtool_test {
namespace {

using kaaxtool::Converted;
using kaaxtool::RgbaImage;

// The program runs inside the folder, so tests can name files as plain in.png or out.ovr. The same
// short name goes to the library, which makes the messages of both sides comparable word for word.
// The arguments go into the shell line unquoted, so a file name with spaces would have to be
// quoted by the caller.
Ran Kaaxtool(const std::string& arguments, const TestFolder& folder) {
  return RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAXTOOL) + " " + arguments,
                    folder.path());
}

// An empty part is found in any text, so a case that expects particular words must not leave them
// empty.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Every line of `message` as the command prints it on standard error.
std::string Printed(const std::string& prefix, const std::string& message) {
  // An empty message gives an empty string, which is how the tests demand silence on standard
  // error. A final line break adds no extra line: "a\nb" and "a\nb\n" both give two prefixed
  // lines.
  std::string printed;
  size_t start = 0;
  while (start < message.size()) {
    // Without a further line break find returns npos, and the minimum turns that into the end of
    // the message. The next start then lies one past the end, which stops the loop.
    const size_t end = std::min(message.find('\n', start), message.size());
    printed += prefix + message.substr(start, end - start) + "\n";
    start = end + 1;
  }
  return printed;
}

// ---- Pictures ------------------------------------------------------------------------------

RgbaImage Opaque(const RgbPicture& picture) {
  // The pixels keep their row-by-row order and get alpha 255, so laying them over black leaves the
  // colours as they were.
  RgbaImage image{picture.width, picture.height, {}};
  for (const Rgb& c : picture.pixels)
    image.rgba.insert(image.rgba.end(), {c.red, c.green, c.blue, 255});
  return image;
}

// 24 flat colours in blocks: they fit the free entries, so they are kept exactly.
RgbaImage FewColours(uint32_t width, uint32_t height) {
  RgbPicture picture{width, height, {}};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // The remainder keeps block within 0 to 23, so the three products stay in a byte: at 23 the
      // colour is (230, 94, 155). How many colours appear depends on the size: 64 x 40 reaches 7 +
      // 4 * 3 = 19, thus 20 colours, and 33 x 20 reaches 4 + 4 = 8, thus 9.
      const auto block = static_cast<uint8_t>((x / 8 + 4 * (y / 10)) % 24);
      picture.pixels.push_back({static_cast<uint8_t>(block * 10),
                                static_cast<uint8_t>(255 - block * 7),
                                static_cast<uint8_t>(block * 5 + 40)});
    }
  }
  return Opaque(picture);
}

// A photograph-like picture whose alpha runs from clear at the left to solid at the right.
RgbaImage Fading(uint32_t width, uint32_t height) {
  // The ramp divides by width - 1, so the width must be at least 2. At width 80 column 0 gets
  // alpha 0, column 40 gets 40 * 255 / 79 = 129 and column 79 gets 255; every row is the same.
  RgbaImage image = Opaque(PhotoLike(width, height));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      image.rgba[(static_cast<size_t>(y) * width + x) * 4 + 3] =
          static_cast<uint8_t>(x * 255 / (width - 1));
  }
  return image;
}

IndexedPicture Stripes(uint32_t width, uint32_t height) {
  std::vector<uint8_t> pixels;
  for (uint32_t y = 0; y < height; ++y) {
    // Indices wrap at 256 in a larger picture. At 40 x 30 they run from 0 to 39 * 3 + 29 = 146
    // without wrapping.
    for (uint32_t x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(x * 3 + y));
  }
  return Indexed(width, height, std::move(pixels));
}

RgbaImage OfIndexed(const IndexedPicture& picture) {
  RgbPicture rgb{picture.width, picture.height, {}};
  // Looking each index up in the palette gives the colours a decoder shows for the palette PNG, so
  // the library gets the same picture the command reads from the file.
  for (uint8_t index : picture.pixels) rgb.pixels.push_back(picture.palette[index]);
  return Opaque(rgb);
}

// The writers return void because ASSERT_EQ needs that. A failed assertion leaves just this
// function; the calling test carries on and fails later for want of a proper input file.
void WriteRgbaPng(const std::filesystem::path& file, const RgbaImage& image) {
  ASSERT_EQ(lodepng::encode(file.string(), image.rgba, image.width, image.height, LCT_RGBA, 8), 0u);
}

// A 16-bit grey PNG, and the 8-bit RGBA a decoder gives of it: each level's high byte.
struct Grey16 {
  // The levels lie row by row, width * height of them, as the PNG writer and HighBytes both
  // expect.
  uint32_t width, height;
  std::vector<uint16_t> levels;
};
Grey16 GreyRamp(uint32_t width, uint32_t height) {
  Grey16 grey{width, height, {}};
  // The cast keeps the low 16 bits, so the ramp starts again whenever it passes 65535: pixel 65
  // has level 64933, and pixel 66 has 65930 - 65536 = 394. Both bytes of a level vary, so taking
  // the wrong one would show.
  for (uint32_t i = 0; i < width * height; ++i)
    grey.levels.push_back(static_cast<uint16_t>(i * 997 + 0x80));
  return grey;
}
void WriteGrey16Png(const std::filesystem::path& file, const Grey16& grey) {
  // PNG stores 16-bit samples with the high byte first, whatever the machine's own order: level
  // 1125 is 0465h and goes out as 04h, 65h.
  std::vector<unsigned char> bytes;
  for (uint16_t level : grey.levels)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(level >> 8), static_cast<uint8_t>(level)});
  ASSERT_EQ(lodepng::encode(file.string(), bytes, grey.width, grey.height, LCT_GREY, 16), 0u);
}
RgbaImage HighBytes(const Grey16& grey) {
  RgbaImage image{grey.width, grey.height, {}};
  for (uint16_t level : grey.levels) {
    // The low byte is dropped without rounding: level 1125 (0465h) becomes grey 4.
    const auto high = static_cast<uint8_t>(level >> 8);
    image.rgba.insert(image.rgba.end(), {high, high, high, 255});
  }
  return image;
}

// A PNG whose header says `width` x `height` and holds the pixels of 1 x 1: kaaxtool reads no
// further than the header of a picture too large for it.
void WriteHeaderOnlyPng(const std::filesystem::path& file, uint32_t width, uint32_t height) {
  std::vector<unsigned char> png;
  ASSERT_EQ(lodepng::encode(png, std::vector<unsigned char>{0, 0, 0, 255}, 1, 1, LCT_RGBA, 8), 0u);
  // Offsets into the file: 8 bytes of signature and 4 of chunk length come before the type at 12,
  // the 13 bytes of header data start at 16, and their checksum follows at 29.
  constexpr size_t IhdrType = 12, IhdrData = 16, IhdrCrc = 29;
  const auto put = [&](size_t at, uint32_t value) {
    // PNG numbers are big-endian: 8193 is 2001h and is written as 00h 00h 20h 01h.
    for (int i = 0; i < 4; ++i) png[at + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
  };
  put(IhdrData, width);
  put(IhdrData + 4, height);
  // The checksum covers the chunk type and its data, 17 bytes, so it has to be computed after both
  // sizes are in place. With the old checksum a reader could refuse the file as damaged before it
  // ever judged the size.
  put(IhdrCrc, lodepng_crc32(&png[IhdrType], IhdrCrc - IhdrType));
  WriteBytes(file, png);
}

// One picture in two forms, a file for the command and pixels for the library. The image must be
// what decoding the file gives, and both sets of options must ask for the same, or the two sides
// convert different things and their bytes cannot be compared.
struct PictureCase {
  std::string what;
  std::function<void(const std::filesystem::path&)> write_png;  // in.png
  RgbaImage image;                                              // what a browser decodes it to
  std::string options;                                          // on the command line
  kaaxtool::PictureOptions picture_options;                     // the same for the library
  std::string says;  // a part of the summary, a note or the error: the case is what it claims
};

std::vector<PictureCase> PictureCases() {
  // Static because stored_indices keeps a pointer to it that is used after this function has
  // returned. It also lets the lambda that writes the palette PNG use it without a capture.
  static const IndexedPicture stripes = Stripes(40, 30);
  // The lambda holds its own copy of the image, since it is called long after the argument is
  // gone.
  const auto rgba_png = [](RgbaImage image) {
    return [image](const std::filesystem::path& file) { WriteRgbaPng(file, image); };
  };
  kaaxtool::PictureOptions dither;
  dither.dither = true;
  kaaxtool::PictureOptions keep_palette;
  keep_palette.keep_palette = true;
  keep_palette.stored_indices = &stripes;
  // Same option as above but with no stored indices, as an RGBA PNG has none to offer. The picture
  // is then quantised, with all 256 entries free instead of 240.
  kaaxtool::PictureOptions keep_palette_of_rgba;
  keep_palette_of_rgba.keep_palette = true;
  const Grey16 grey = GreyRamp(64, 24);
  // The 8193 x 8193 case gives the library no pixel data at all. It expects the message about the
  // size, so the size has to be judged before the amount of data; in the other order the error
  // would be about missing bytes.
  std::vector<PictureCase> cases = {
      {"exact colours", rgba_png(FewColours(64, 40)), FewColours(64, 40), "", {}, "kept exactly"},
      {"needs quantising",
       rgba_png(Opaque(PhotoLike(96, 60))),
       Opaque(PhotoLike(96, 60)),
       "",
       {},
       "quantised into the 240 free palette entries"},
      {"odd width",
       rgba_png(FewColours(33, 20)),
       FewColours(33, 20),
       "",
       {},
       "last column is repeated once"},
      {"alpha over black", rgba_png(Fading(80, 50)), Fading(80, 50), "", {}, "quantised"},
      {"larger than the frame",
       rgba_png(Opaque(PhotoLike(331, 190))),
       Opaque(PhotoLike(331, 190)),
       "",
       {},
       "covered or cut off"},
      {"16-bit grey",
       [grey](const std::filesystem::path& file) { WriteGrey16Png(file, grey); },
       HighBytes(grey),
       "",
       {},
       "kept exactly"},
      {"dithered", rgba_png(Opaque(PhotoLike(96, 60))), Opaque(PhotoLike(96, 60)), "--dither",
       dither, "quantised with dithering"},
      {"a palette PNG's own indices",
       [](const std::filesystem::path& file) { WritePalettePng(file, stripes); },
       OfIndexed(stripes), "--keep-palette", keep_palette, "the PNG's own indices and palette"},
      {"all 256 entries free", rgba_png(Opaque(PhotoLike(96, 60))), Opaque(PhotoLike(96, 60)),
       "--keep-palette", keep_palette_of_rgba, "into the 256 free palette entries"},
      {"wider than a PCX",
       rgba_png(FewColours(65535, 1)),
       FewColours(65535, 1),
       "",
       {},
       "65535 x 1 pixels is larger than a PCX picture can be (65534 x 65535)"},
      {"more pixels than kaaxtool handles",
       [](const std::filesystem::path& file) { WriteHeaderOnlyPng(file, 8193, 8193); },
       RgbaImage{8193, 8193, {}},
       "",
       {},
       "a picture of 8193 x 8193 pixels is larger than kaaxtool handles"},
  };
  return cases;
}

TEST(PictureConverter, WritesTheBytesAndSaysTheWordsOfKaaxtoolPcx) {
  for (const PictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.what);
    const TestFolder folder(c.what);
    c.write_png(folder / "in.png");
    const Ran ran = Kaaxtool("pcx " + c.options + " in.png out.pcx", folder);
    const Converted converted = kaaxtool::ConvertPicture(c.image, "in.png", c.picture_options);

    // Each note ends in a line break, so that Printed puts the prefix before every one of them,
    // and before each line of a note that has several.
    std::string notes;
    for (const std::string& note : converted.notes) notes += note + "\n";
    // Checked before the branch on success, because both sides could agree on the wrong outcome. A
    // case meant to quantise whose colours happened to fit would otherwise pass without testing
    // anything it is named for.
    EXPECT_TRUE(Contains(converted.summary + notes + converted.error, c.says))
        << converted.summary << notes << converted.error;
    if (converted.ok()) {
      // If the command failed there is no output worth comparing. The assertion ends the whole
      // test, so later cases do not run.
      ASSERT_EQ(ran.exit_code, 0) << ran.err;
      EXPECT_EQ(ReadBytes(folder / "out.pcx"), converted.bytes);
      EXPECT_EQ(ran.err, Printed("kaaxtool pcx: note: ", notes));
      EXPECT_EQ(ran.out, "out.pcx: " + converted.summary + "\n");
    } else {
      EXPECT_EQ(ran.exit_code, 1);
      EXPECT_EQ(ran.err, Printed("kaaxtool pcx: ", converted.error));
      // A refused picture must leave no output file behind, and the library's result must carry
      // nothing but the error.
      EXPECT_FALSE(std::filesystem::exists(folder / "out.pcx"));
      EXPECT_TRUE(converted.bytes.empty());
      EXPECT_TRUE(converted.notes.empty() && converted.summary.empty());
    }
  }
}

TEST(PictureConverter, TheWebPagesEntryPointIsTheCommandsDefaults) {
  // Partly transparent and photograph-like, so the comparison covers both the laying over black
  // and the quantising.
  const RgbaImage image = Fading(50, 30);
  const Converted defaults = kaaxtool::ConvertPicture(image, "in.png", {});
  const Converted page = kaaxtool::IntroPictureFromImage(image, "in.png", {});
  EXPECT_EQ(page.bytes, defaults.bytes);
  EXPECT_EQ(page.summary, defaults.summary);
  EXPECT_EQ(page.notes, defaults.notes);
}

TEST(PictureConverter, LaysEachColourOverBlackByItsAlpha) {
  // (200, 100, 50) at half cover is (100, 50, 25) over black, rounded to nearest.
  RgbaImage half{4, 2, {}}, solid{4, 2, {}};
  // Eight pixels fill the 4 x 2 pictures. With alpha 128, 200 * 128 / 255 = 100.4, 100 gives 50.2
  // and 50 gives 25.1, which round to the solid picture's colour.
  for (int i = 0; i < 8; ++i) {
    half.rgba.insert(half.rgba.end(), {200, 100, 50, 128});
    solid.rgba.insert(solid.rgba.end(), {100, 50, 25, 255});
  }
  EXPECT_EQ(kaaxtool::IntroPictureFromImage(half, "half", {}).bytes,
            kaaxtool::IntroPictureFromImage(solid, "solid", {}).bytes);
  // The comparison above shows that the two files agree; this one pins the colour itself, before
  // it becomes a palette entry. One pixel is enough, as all eight are alike.
  const RgbPicture seen = kaaxtool::LaidOverBlack(half);
  EXPECT_EQ(seen.pixels.front(), (Rgb{100, 50, 25}));
}

// What no PNG decoder hands over, but a page might: refused by name, nothing written.
TEST(PictureConverter, RefusesAnImageThatIsNotOne) {
  struct BadImage {
    RgbaImage image;
    std::string error;
  };
  // The data must be exactly width * height * 4 bytes: too few (15 for 16) and too many (8 for 4)
  // are both refused. An empty picture needs 0 bytes and has 0, so that rule would let it pass and
  // it needs a refusal of its own.
  const BadImage cases[] = {
      {{0, 0, {}}, "pasted: a picture of 0 x 0 pixels has nothing to convert"},
      {{5, 0, {}}, "pasted: a picture of 5 x 0 pixels has nothing to convert"},
      {{2, 2, std::vector<uint8_t>(15)},
       "pasted: 15 bytes of RGBA data for a picture of 2 x 2 pixels, which needs 16"},
      {{1, 1, std::vector<uint8_t>(8)},
       "pasted: 8 bytes of RGBA data for a picture of 1 x 1 pixel, which needs 4"},
  };
  for (const BadImage& c : cases) {
    const Converted converted = kaaxtool::IntroPictureFromImage(c.image, "pasted", {});
    EXPECT_EQ(converted.error, c.error);
    EXPECT_TRUE(converted.bytes.empty());
  }
}

// ---- Texts ---------------------------------------------------------------------------------

struct TextCase {
  // Here options and seed must agree, as the scrambled or plain look of a result is not judged,
  // just that both sides give the same bytes.
  std::string what;
  std::string text;
  std::string options;  // on the command line
  uint32_t seed;        // the same for the library
  std::string says;     // a part of the error; empty for a text that is encoded
};

std::vector<TextCase> TextCases() {
  std::string many_bad_lines;
  // Each line is one euro sign, which the alphabet lacks, so there are 23 problems. The case
  // expects "3 problems more", meaning 20 are listed before the rest are summed up.
  for (int i = 0; i < 23; ++i) many_bad_lines += "\xE2\x82\xAC\n";
  const uint32_t seed = kaaxtool::ovr::DefaultSeed;
  // Texts with zero bytes are built with an explicit length, since a plain literal would end at
  // its first zero; the length must be corrected whenever such a text is edited. Some literals are
  // split after an escape, as in \x9F followed by "e", because the e would otherwise be read as
  // another hex digit.
  return {
      {"normal",
       "Hallo, Welt!\r\nGr\xC3\xBC\xC3\x9F"
       "e aus K\xC3\xB6ln: \xC3\x84\xC3\x96\xC3\x9C\n",
       "", seed, ""},
      {"another seed", "Hallo, Welt!\nNoch eine Zeile.\n", "--seed 7", 7, ""},
      {"empty", "", "", seed, ""},
      {"a line of 40 characters", std::string(40, 'x') + "\n", "", seed, ""},
      {"a line of 41 characters", "ok\n" + std::string(41, 'x') + "\n", "", seed,
       "in.txt: line 2: 41 characters; a line holds at most 40"},
      {"a character outside the alphabet", "Preis: 5 \xE2\x82\xAC\n", "", seed,
       "in.txt: line 1, column 10: '\xE2\x82\xAC' (U+20AC) is not in the scroller's alphabet"},
      {"not UTF-8", "ab\xFF\n", "", seed, "in.txt: line 1, column 3: not UTF-8 (byte FFh)"},
      {"more problems than are shown", many_bad_lines, "", seed, "in.txt: 3 problems more"},
      {"larger than kaaxtool reads", std::string((size_t{1} << 20) + 1, 'a'), "", seed,
       "in.txt: larger than the 1 MiB kaaxtool reads of a text"},
      {"lines ended by CR alone", "Hallo\rWelt\r", "", seed, ""},
      {"a text that begins like a file's signature", "RIFFs and GIF89a\nPK!\n", "", seed, ""},
      // Said once for the file, not once for each of its bytes.
      {"UTF-16 with its byte order mark", std::string("\xFF\xFEH\0i\0\r\0\n\0", 10), "", seed,
       "in.txt: not UTF-8 text (it looks like UTF-16); save it as UTF-8"},
      {"UTF-16, big-endian, without one", std::string("\0H\0a\0l\0l\0o\0\n", 12), "", seed,
       "in.txt: not UTF-8 text (it looks like UTF-16)"},
      {"a PNG picture", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), "", seed,
       "in.txt: not a text file (it looks like a PNG picture)"},
      {"a binary file", std::string("ab\x01\0\0\0\x02\x03\0\0\0\0cd\n", 15), "", seed,
       "in.txt: not a text file (it holds zero bytes)"},
  };
}

TEST(ScrollerConverter, WritesTheBytesAndSaysTheWordsOfKaaxtoolOvrEncode) {
  for (const TextCase& c : TextCases()) {
    SCOPED_TRACE(c.what);
    const TestFolder folder(c.what);
    // Written byte for byte, so that CR, zero bytes and broken UTF-8 reach the command just as the
    // library gets them.
    WriteBytes(folder / "in.txt", {c.text.begin(), c.text.end()});
    const Ran ran = Kaaxtool("ovr encode " + c.options + " in.txt out.ovr", folder);
    const Converted converted = kaaxtool::EncodeScroller(c.text, "in.txt", c.seed);

    // The case decides which outcome is due, not the library's result, so an unexpected refusal
    // fails the test instead of being compared as an error.
    if (c.says.empty()) {
      ASSERT_TRUE(converted.ok()) << converted.error;
      ASSERT_EQ(ran.exit_code, 0) << ran.err;
      EXPECT_EQ(ReadBytes(folder / "out.ovr"), converted.bytes);
      EXPECT_EQ(ran.err, "");
      // An empty text is a success with an empty file. Empty bytes alone are therefore no sign of
      // failure; ok() has to be asked.
      EXPECT_EQ(converted.bytes.empty(), c.text.empty());
    } else {
      EXPECT_TRUE(Contains(converted.error, c.says)) << converted.error;
      EXPECT_EQ(ran.exit_code, 1);
      EXPECT_EQ(ran.err, Printed("kaaxtool ovr encode: ", converted.error));
      EXPECT_FALSE(std::filesystem::exists(folder / "out.ovr"));
      EXPECT_TRUE(converted.bytes.empty());
    }
    // ScrollerFromText is given no seed, so it can be compared only where the case uses the
    // default one. Refused texts are compared too, by their error.
    if (c.seed == kaaxtool::ovr::DefaultSeed) {
      const Converted page = kaaxtool::ScrollerFromText(c.text, "in.txt");
      EXPECT_EQ(page.bytes, converted.bytes);
      EXPECT_EQ(page.error, converted.error);
    }
  }
}

// LF, CR LF and a CR alone each end a line, as text files come from any system; the summary
// counts the lines the file holds.
TEST(ScrollerConverter, TakesEveryKindOfLineEndAndCountsTheLines) {
  struct LineEndCase {
    std::string text;
    std::string as_lf;  // the same lines ended by LF
    std::string summary;
  };
  // A CR directly before an LF ends one line together with it, while a CR before another CR ends a
  // line alone: "Hallo\r\r\nWelt" is Hallo, an empty line and Welt. A last line without an ending
  // counts as well and encodes as if it had one.
  const LineEndCase cases[] = {
      {"Hallo\nWelt\n", "Hallo\nWelt\n", "2 lines"},
      {"Hallo\r\nWelt", "Hallo\nWelt\n", "2 lines"},
      {"Hallo\rWelt\r", "Hallo\nWelt\n", "2 lines"},
      {"Hallo\r\r\nWelt", "Hallo\n\nWelt\n", "3 lines"},
      {"Hallo\rWelt\nkaax\r\n", "Hallo\nWelt\nkaax\n", "3 lines"},
      {"Hallo", "Hallo\n", "1 line"},
      // Its file holds a code byte 0Ah (LF) inside a line, which ends no line of a scroller file.
      {"Hallo aus dem Br#ws aus demer!\nGr\xC3\xBC\xC3\x9F"
       "e an \xC3\x84\xC3\x96\xC3\x9C\r",
       "Hallo aus dem Br#ws aus demer!\nGr\xC3\xBC\xC3\x9F"
       "e an \xC3\x84\xC3\x96\xC3\x9C\n",
       "2 lines"},
      {"", "", "0 lines"},
  };
  for (const LineEndCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Converted converted = kaaxtool::ScrollerFromText(c.text, "in.txt");
    ASSERT_TRUE(converted.ok()) << converted.error;
    // Both texts pass through the same entry point, so the bytes differ if the line ends were read
    // differently. The count is checked separately because equal bytes say nothing about the
    // summary.
    EXPECT_EQ(converted.bytes, kaaxtool::ScrollerFromText(c.as_lf, "in.txt").bytes);
    EXPECT_EQ(converted.summary, c.summary);
  }
}

}  // namespace
}  // namespace kaaxtool_test
