// Writes the seed corpora of the fuzz targets into the folder named on the command line: the
// kinds of file the tests build - pictures whole and cut short, PNGs of every colour type,
// scroller files with the line ends, keys and lengths that matter, texts as visitors save them -
// made with our own writers.
#include <lodepng.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "boot_image.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "platform/real_pc/boot/boot_layout.h"
#include "png.h"
#include "scroller/scroller.h"

#include <jpeglib.h>  // after the standard headers above: it needs size_t and FILE
#include <webp/encode.h>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

void Write(const fs::path& file, const Bytes& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

kaaxtool::IndexedPicture Pattern(uint32_t width, uint32_t height) {
  kaaxtool::IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(static_cast<size_t>(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Stretches of one colour for runs, and colours from C0h up, which need a count byte.
      picture.pixels[static_cast<size_t>(y) * width + x] =
          static_cast<uint8_t>((x / 5 + y * 7) * 13);
    }
  }
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    picture.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                          static_cast<uint8_t>(i * 3)};
  }
  return picture;
}

void PictureSeeds(const fs::path& folder) {
  const Bytes small = kaaxtool::EncodePcx(Pattern(16, 8));
  Write(folder / "small.pcx", small);
  Write(folder / "show_size.pcx", kaaxtool::EncodePcx(Pattern(318, 186)));
  Write(folder / "wider_than_screen.pcx", kaaxtool::EncodePcx(Pattern(400, 4)));

  Bytes sixteen_colours = small;
  sixteen_colours[3] = 4;
  Write(folder / "sixteen_colours.pcx", sixteen_colours);
  Bytes no_marker = small;
  no_marker[no_marker.size() - kaaxtool::PcxPaletteBlockSize] = 0;
  Write(folder / "no_palette_marker.pcx", no_marker);
  Bytes zero_height = small;
  zero_height[10] = 0xFF;  // Ymax = Ymin - 1
  zero_height[11] = 0xFF;
  Write(folder / "zero_height.pcx", zero_height);
  Bytes run_across_rows = small;
  run_across_rows[kaaxtool::PcxHeaderSize] = 0xC0 | 40;  // a run longer than a row of 16
  Write(folder / "run_across_rows.pcx", run_across_rows);
  for (size_t cut : {size_t{0}, size_t{100}, kaaxtool::PcxHeaderSize, size_t{500}}) {
    Write(folder / ("cut_at_" + std::to_string(cut) + ".pcx"),
          Bytes(small.begin(), small.begin() + static_cast<long>(cut)));
  }
}

void PngSeeds(const fs::path& folder) {
  kaaxtool::WriteIndexedPng(folder / "indexed.png", Pattern(12, 6));
  const kaaxtool::IndexedPicture picture = Pattern(9, 5);
  struct Kind {
    const char* name;
    LodePNGColorType type;
    unsigned depth;
  };
  for (const Kind kind : {Kind{"grey1.png", LCT_GREY, 1}, Kind{"grey_alpha.png", LCT_GREY_ALPHA, 8},
                          Kind{"rgb.png", LCT_RGB, 8}, Kind{"rgba16.png", LCT_RGBA, 16},
                          Kind{"palette4.png", LCT_PALETTE, 4}}) {
    // lodepng chooses the stored type itself from the RGBA we hand it; we only force the kind.
    lodepng::State state;
    state.encoder.auto_convert = 0;
    state.info_png.color.colortype = kind.type;
    state.info_png.color.bitdepth = kind.depth;
    if (kind.type == LCT_PALETTE) {
      for (unsigned i = 0; i < 16; ++i) {
        lodepng_palette_add(&state.info_png.color, static_cast<unsigned char>(i * 16), 0, 0, 255);
        lodepng_palette_add(&state.info_raw, static_cast<unsigned char>(i * 16), 0, 0, 255);
      }
      state.info_raw.colortype = LCT_PALETTE;
      state.info_raw.bitdepth = 8;
    }
    std::vector<unsigned char> raw;
    for (uint8_t index : picture.pixels) {
      if (kind.type == LCT_PALETTE) {
        raw.push_back(static_cast<unsigned char>(index % 16));
      } else {
        raw.insert(raw.end(), {index, static_cast<unsigned char>(index / 2), 0, 200});
      }
    }
    std::vector<unsigned char> png;
    if (lodepng::encode(png, raw, picture.width, picture.height, state) == 0)
      Write(folder / kind.name, png);
  }
  Write(folder / "not_a_png.png", Bytes{'P', 'N', 'G', 0, 1, 2, 3});
}

// A line of `text` (ASCII) under the encoder's key number `key`, as kaaxtool writes it.
std::string Scramble(size_t key, std::string_view text) {
  std::mt19937 chooser(kaaxtool::ovr::DefaultSeed);
  const std::span<const uint8_t> keys = kaaxtool::ovr::KeyBytes();
  const std::vector<uint8_t> line = kaaxtool::ovr::EncodeLine(
      keys[key % keys.size()], {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
      chooser);
  return {line.begin(), line.end()};
}

void ScrollerSeeds(const fs::path& folder) {
  auto write = [&folder](const char* name, const std::string& text) {
    Write(folder / name, Bytes(text.begin(), text.end()));
  };
  const size_t key = 0;
  const size_t other_key = 1000;
  const std::string hello = Scramble(key, "Greetings to all, from our dusk scene!");
  const std::string other = Scramble(other_key, "A second line under another key");
  write("two_lines.ovr", hello + "\r\n" + other + "\r\n");
  write("no_final_cr.ovr", hello + "\r\n" + other);
  write("empty.ovr", "");
  write("ctrl_z_first.ovr", "\x1A" + hello + "\r\n");
  write("lone_lf.ovr", hello + "\n" + other + "\r\n");
  write("long_line.ovr", Scramble(key, std::string(300, 'x')) + "\r\n" + other + "\r\n");
  write("divisor_zero.ovr",
        std::string(1, static_cast<char>(KeyBias + 1)) + "abc\r\n" + hello + "\r\n");
  std::string many;
  for (int i = 0; i < 210; ++i) many += Scramble(key, "line " + std::to_string(i)) + "\r\n";
  write("many_lines.ovr", many);
}

// Texts as visitors save them: UTF-8 with and without a byte order mark, each kind of line end,
// UTF-16, and a picture chosen by mistake.
void TextSeeds(const fs::path& folder) {
  auto write = [&folder](const char* name, std::string_view text) {
    Write(folder / name, Bytes(text.begin(), text.end()));
  };
  write("lf.txt",
        "Hallo aus dem Browser!\nGr\xC3\xBC\xC3\x9F"
        "e an \xC3\x84\xC3\x96\xC3\x9C\n");
  write("crlf_bom.txt", "\xEF\xBB\xBFHallo\r\nWelt\r\n");
  write("cr_alone.txt", "Hallo\rWelt\r\r\nkaax");
  write("utf16.txt", std::string_view("\xFF\xFEH\0a\0l\0l\0o\0\n\0", 14));
  write("picture.txt", std::string_view("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  write("bad.txt", "Preis: 5 \xE2\x82\xAC\n" + std::string(41, 'x') + "\n\xFF\n");
}

// Floppies as kaaxtool writes them, cut to the first sectors a fuzz input holds: the boot
// sector, the file table, the files and the program's prefix.
void BootImageSeeds(const fs::path& folder) {
  namespace bl = boot_layout;
  kaaxtool::BootSystem system;
  system.boot_sector.assign(bl::SectorBytes, 0x90);
  std::copy_n(bl::BootMark, bl::BootMarkBytes, system.boot_sector.begin() + bl::BootMarkOffset);
  system.boot_sector[bl::SignatureOffset] = bl::Signature[0];
  system.boot_sector[bl::SignatureOffset + 1] = bl::Signature[1];
  system.program = {0xB8, 0x00, 0x4C, 0xCD, 0x21};
  const std::vector<kaaxtool::BootFile> files = {{"KAAX.DAT", Bytes(700, 0x0A)},
                                                 {"KAAX.OVR", Bytes{'a', 'b', '\r', '\n'}}};
  const auto cut = [](const Bytes& image) { return Bytes(image.begin(), image.begin() + 4096); };
  Write(folder / "two_files.img", cut(kaaxtool::WriteBootImage(system, files, "", "seed")));
  Write(folder / "no_files.img", cut(kaaxtool::WriteBootImage(system, {}, " -c 21", "seed")));
}

}  // namespace

// One small picture of each kind the picture reader tells apart, made by each kind's own
// encoder where the build has one, else written out by hand.
void PictureFileSeeds(const fs::path& folder) {
  constexpr int Width = 6, Height = 4;
  Bytes rgba;
  for (int i = 0; i < Width * Height; ++i)
    rgba.insert(rgba.end(), {uint8_t(i * 10), uint8_t(255 - i * 10), uint8_t(i * 3), uint8_t(255)});
  Bytes rgb;
  for (size_t i = 0; i < rgba.size(); i += 4)
    rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* jpeg = nullptr;
  unsigned long jpeg_size = 0;
  jpeg_mem_dest(&info, &jpeg, &jpeg_size);
  info.image_width = Width;
  info.image_height = Height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = rgb.data() + size_t{info.next_scanline} * Width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Write(folder / "seed.jpg", Bytes(jpeg, jpeg + jpeg_size));
  std::free(jpeg);

  uint8_t* webp = nullptr;
  const size_t webp_size = WebPEncodeLosslessRGBA(rgba.data(), Width, Height, Width * 4, &webp);
  Write(folder / "seed.webp", Bytes(webp, webp + webp_size));
  WebPFree(webp);

  // A 24-bit BMP, bottom-up, rows padded to four bytes.
  const uint32_t row_bytes = (Width * 3 + 3) / 4 * 4, pixel_bytes = row_bytes * Height;
  const auto le = [](Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
  };
  Bytes bmp{'B', 'M'};
  le(bmp, 54 + pixel_bytes, 4);
  le(bmp, 0, 4);
  le(bmp, 54, 4);
  le(bmp, 40, 4);
  le(bmp, Width, 4);
  le(bmp, Height, 4);
  le(bmp, 1, 2);
  le(bmp, 24, 2);
  for (int i = 0; i < 6; ++i) le(bmp, i == 1 ? pixel_bytes : 0, 4);
  for (int y = Height - 1; y >= 0; --y) {
    for (int x = 0; x < Width; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * Width + x) * 3];
      bmp.insert(bmp.end(), {p[2], p[1], p[0]});
    }
    bmp.resize(bmp.size() + row_bytes - Width * 3, 0);
  }
  Write(folder / "seed.bmp", bmp);

  // The smallest GIF: one pixel of a two-colour palette, LZW minimum code size 2.
  Write(folder / "seed.gif",
        {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255,  0, 0, 0,   0,
         255, 0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 1, 0, 0x3B});
  kaaxtool::WriteIndexedPng(folder / "seed.png", Pattern(Width, Height));
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
    return 2;
  }
  const fs::path root = argv[1];
  PictureSeeds(root / "picture");
  PictureSeeds(root / "pcx");
  fs::create_directories(root / "png");
  PngSeeds(root / "png");
  PictureFileSeeds(root / "picture_file");
  ScrollerSeeds(root / "scroller");
  ScrollerSeeds(root / "ovr");
  TextSeeds(root / "text");
  BootImageSeeds(root / "boot_image");
  return 0;
}
