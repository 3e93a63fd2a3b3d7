// `kaaxtool pcx` on JPEG, GIF, BMP and WebP files as a user has them, made by ImageMagick and
// Pillow: the lossless kinds give the PNG's very bytes, a JPEG the pixels libjpeg-turbo gives
// Pillow, turned upright by its EXIF orientation; and what it says of a file it cannot read.
#include "pcx_test_support.h"

namespace kaaxtool_test {
namespace {

Ran Kaaxtool(const std::string& arguments, const TestFolder& folder) {
  return RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAXTOOL) + " " + arguments,
                    folder.path());
}

Ran Python(const std::string& script, const TestFolder& folder) {
  std::ofstream(folder / "make.py") << script;
  return RunProgram(
      "cd " + Quoted(folder.path()) + " && " + Quoted(KAAX_DEBIAN_PYTHON) + " make.py",
      folder.path());
}

// kaaxtool pcx OPTIONS on `picture` writes the very file it writes of `reference`.
void ExpectSamePcx(const std::string& picture, const std::string& reference,
                   const TestFolder& folder, const std::string& options = "") {
  const Ran ran = Kaaxtool("pcx " + options + picture + " picture.pcx", folder);
  ASSERT_EQ(ran.exit_code, 0) << ran.err;
  ASSERT_EQ(Kaaxtool("pcx " + options + reference + " reference.pcx", folder).exit_code, 0);
  EXPECT_EQ(ReadBytes(folder / "picture.pcx"), ReadBytes(folder / "reference.pcx"))
      << picture << " and " << reference;
}

TEST(KaaxtoolPcxFormats, LosslessKindsGiveThePngsBytesFittedOrNot) {
  const TestFolder folder;
  // Sixteen colours in blocks, few enough for a GIF's palette.
  RgbPicture picture{64, 30, {}};
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = 0; x < picture.width; ++x)
      picture.pixels.push_back({uint8_t(x / 16 * 80), uint8_t(y / 8 * 80), uint8_t(x * 3)});
  WriteRgbPng(folder / "in.png", picture);
  const struct {
    const char* file;
    const char* made_by;
  } kinds[] = {
      {"in.bmp", "-compress none BMP3:in.bmp"},
      {"in-v5.bmp", "-type truecolor in-v5.bmp"},
      {"in.gif", "in.gif"},
      {"in.webp", "-define webp:lossless=true in.webp"},
  };
  for (const char* fit : {"none", "cover", "contain"}) {
    SCOPED_TRACE(fit);
    const std::string options = std::string("--fit ") + fit + " ";
    for (const auto& kind : kinds) {
      SCOPED_TRACE(kind.file);
      ASSERT_EQ(RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAX_IMAGEMAGICK) +
                               " in.png " + kind.made_by,
                           folder.path())
                    .exit_code,
                0);
      ExpectSamePcx(kind.file, "in.png", folder, options);
    }
  }
}

TEST(KaaxtoolPcxFormats, AnAnimatedGifOrWebpGivesItsFirstFrame) {
  const TestFolder folder;
  ASSERT_EQ(Python("from PIL import Image\n"
                   "frames = [Image.new('RGB', (8, 4), c) for c in ((250, 0, 0), (0, 0, 250))]\n"
                   "frames[0].save('moving.gif', save_all=True, append_images=frames[1:])\n"
                   "frames[0].save('moving.webp', save_all=True, append_images=frames[1:],\n"
                   "               lossless=True)\n"
                   "assert Image.open('moving.webp').n_frames == 2\n"
                   "frames[0].save('first.png')\n",
                   folder)
                .exit_code,
            0);
  ExpectSamePcx("moving.gif", "first.png", folder);
  ExpectSamePcx("moving.webp", "first.png", folder);
}

// A JPEG of a red left half and a blue right half, stored under each EXIF orientation, and
// what a viewer shows: which colour is at the top-left, and the upright size.
TEST(KaaxtoolPcxFormats, AJpegIsDecodedAsPillowDecodesItAndTurnedUpright) {
  const TestFolder folder;
  ASSERT_EQ(Python("from PIL import Image, ImageOps\n"
                   "im = Image.new('RGB', (40, 20), (250, 0, 0))\n"
                   "im.paste((0, 0, 250), (20, 0, 40, 20))\n"
                   "for o in range(1, 9):\n"
                   "    exif = Image.Exif()\n"
                   "    exif[0x0112] = o\n"
                   "    im.save(f'o{o}.jpg', exif=exif, quality=95)\n"
                   "    ImageOps.exif_transpose(Image.open(f'o{o}.jpg')).save(f'o{o}.png')\n"
                   "im.save('plain.jpg', quality=80)\n"
                   "Image.open('plain.jpg').save('plain.png')\n",
                   folder)
                .exit_code,
            0);
  // No orientation: the very pixels of Pillow's decode, which uses libjpeg-turbo too.
  ExpectSamePcx("plain.jpg", "plain.png", folder);

  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const std::string name = "o" + std::to_string(o);
    ExpectSamePcx(name + ".jpg", name + ".png", folder);
    const kaaxtool::LoadedPicture shown =
        kaaxtool::DecodeAsLoader(ReadBytes(folder / "picture.pcx"), name);
    EXPECT_EQ(shown.picture.width, o >= 5 ? 20u : 40u);
  }
}

TEST(KaaxtoolPcxFormats, NameTheFileAndWhatIsWrongWithIt) {
  const TestFolder folder;
  WriteBytes(folder / "notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'});
  WriteBytes(folder / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xC0, 0, 1, 2});
  WriteBytes(folder / "broken.gif", {'G', 'I', 'F', '8', '9', 'a', 1});
  WriteBytes(folder / "broken.webp", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P', 0});
  WriteBytes(folder / "broken.bmp", {'B', 'M', 0, 0});
  // A whole BMP header, 24 bits a pixel, 6 columns and no rows.
  std::vector<uint8_t> no_rows(54, 0);
  const auto put32 = [&no_rows](size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) no_rows[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  no_rows[0] = 'B';
  no_rows[1] = 'M';
  put32(2, 54);      // the file's size
  put32(10, 54);     // where the pixels start
  put32(14, 40);     // the info header's size
  put32(18, 6);      // width
  put32(22, 0);      // height
  no_rows[26] = 1;   // planes
  no_rows[28] = 24;  // bits a pixel
  WriteBytes(folder / "no-rows.bmp", no_rows);
  ASSERT_EQ(RunProgram("cd " + Quoted(folder.path()) + " && " + Quoted(KAAX_IMAGEMAGICK) +
                           " -size 8x8 xc:red -type palette -compress rle BMP3:packed.bmp",
                       folder.path())
                .exit_code,
            0);
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"notes.txt", "notes.txt: not a picture kaaxtool reads (PNG, JPEG, GIF, BMP or WebP)"},
      {"broken.jpg", "broken.jpg: not a readable JPEG file: "},
      {"broken.gif", "broken.gif: not a readable GIF file: "},
      {"broken.webp", "broken.webp: not a readable WebP file"},
      {"broken.bmp", "broken.bmp: not a readable BMP file: "},
      {"no-rows.bmp", "no-rows.bmp: not a readable BMP file: it holds no pixels"},
      {"packed.bmp",
       "packed.bmp: a run-length compressed BMP, which kaaxtool does not read; "
       "save it uncompressed, or as a PNG"},
  };
  for (const auto& c : cases) {
    const Ran ran = Kaaxtool(std::string("pcx ") + c.file + " out.pcx", folder);
    EXPECT_EQ(ran.exit_code, 1) << c.file;
    EXPECT_NE(ran.err.find(std::string("kaaxtool pcx: ") + c.message), std::string::npos)
        << ran.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.pcx"));
  }
  const Ran colour = Kaaxtool("pcx --fit contain --background blue notes.txt out.pcx", folder);
  EXPECT_EQ(colour.exit_code, 1);
  EXPECT_NE(colour.err.find("--background blue: not a colour; give one as #rrggbb"),
            std::string::npos)
      << colour.err;
  EXPECT_EQ(Kaaxtool("pcx --fit stretch notes.txt out.pcx", folder).exit_code, 2);
}

}  // namespace
}  // namespace kaaxtool_test
