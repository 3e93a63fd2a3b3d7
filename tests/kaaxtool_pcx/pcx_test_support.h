// What the kaaxtool picture tests share: a fresh folder per test, pictures to feed in, the
// intro's loader run on an emulated PC, and the independent PCX readers (ImageMagick, Pillow,
// netpbm) run as programs.
#pragma once

#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "machine_fixture.h"
#include "pcx.h"
#include "picture/picture.h"
#include "plane_bytes.h"
#include "platform/pc/machine.h"
#include "test_files.h"

namespace kaaxtool_test {

using kaaxtool::IndexedPicture;
using kaaxtool::Palette;
using kaaxtool::Rgb;
using kaaxtool::RgbPicture;

using kaax_test::ReadBytes;
using kaax_test::TemporaryFolder;
using kaax_test::WriteBytes;

// A folder of the test's own, removed afterwards; `purpose` tells apart several of one test.
class TestFolder : public TemporaryFolder {
 public:
  explicit TestFolder(const std::string& purpose = "files") : TemporaryFolder(purpose) {}
  std::filesystem::path operator/(const std::string& name) const { return path() / name; }
};

// 256 different colours, each a widened 6-bit level, so a colour names its index and the
// DAC's reduction loses nothing.
inline Palette DistinctPalette() {
  Palette palette;
  for (int i = 0; i < 256; ++i) {
    const auto level = [](int v) { return kaaxtool::WidenDacLevel(static_cast<uint8_t>(v & 63)); };
    palette[i] = {level(i), level(i >> 2 ^ 21), level(63 - (i >> 2))};
  }
  return palette;
}

inline IndexedPicture Indexed(uint32_t width, uint32_t height, std::vector<uint8_t> pixels,
                              const Palette& palette = DistinctPalette()) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = std::move(pixels);
  picture.palette = palette;
  return picture;
}

// An 8-bit palette PNG with all 256 entries, the indices as they stand.
inline void WritePalettePng(const std::filesystem::path& file, const IndexedPicture& picture) {
  lodepng::State state;
  state.encoder.auto_convert = 0;
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
    mode->colortype = LCT_PALETTE;
    mode->bitdepth = 8;
    for (const Rgb& c : picture.palette) lodepng_palette_add(mode, c.red, c.green, c.blue, 255);
  }
  std::vector<unsigned char> png;
  ASSERT_EQ(lodepng::encode(png, picture.pixels, picture.width, picture.height, state), 0u);
  WriteBytes(file, png);
}

inline void WriteRgbPng(const std::filesystem::path& file, const RgbPicture& picture) {
  std::vector<unsigned char> rgb;
  for (const Rgb& c : picture.pixels) rgb.insert(rgb.end(), {c.red, c.green, c.blue});
  ASSERT_EQ(lodepng::encode(file.string(), rgb, picture.width, picture.height, LCT_RGB, 8), 0u);
}

inline RgbPicture ReadRgbPng(const std::filesystem::path& file) {
  std::vector<unsigned char> rgb;
  unsigned width = 0, height = 0;
  RgbPicture picture;
  if (lodepng::decode(rgb, width, height, file.string(), LCT_RGB, 8) != 0) return picture;
  picture.width = width;
  picture.height = height;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    picture.pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return picture;
}

// A picture with what makes photographs hard to quantise: broad smooth colour fields, sharp
// edges between objects, fine grain everywhere. Tens of thousands of 6-bit colours.
inline RgbPicture PhotoLike(uint32_t width, uint32_t height) {
  RgbPicture picture;
  picture.width = width;
  picture.height = height;
  uint32_t state = 12345;
  auto grain = [&state] {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>(state >> 27) - 16;
  };
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const double u = double(x) / width, v = double(y) / height;
      double r = 120 + 90 * std::sin(3.1 * u + 1.3 * v) + 30 * std::cos(9 * v);
      double g = 100 + 80 * std::sin(2.3 * v - 1.7 * u + 0.5) + 25 * std::sin(11 * u * v);
      double b = 90 + 100 * std::cos(2.9 * u * u + 2.1 * v);
      // Objects: a warm disc and a dark band with their own shading.
      const double dx = u - 0.62, dy = v - 0.4;
      if (dx * dx + dy * dy < 0.04) {
        r = 230 - 200 * (dx * dx + dy * dy) * 10;
        g = 150 + 60 * dy;
        b = 40 + 30 * dx;
      }
      if (v > 0.72 && v < 0.8 + 0.05 * std::sin(20 * u)) {
        r *= 0.3;
        g *= 0.35;
        b *= 0.5;
      }
      auto level = [&](double c) {
        return static_cast<uint8_t>(std::clamp(c + grain(), 0.0, 255.0));
      };
      picture.pixels.push_back({level(r), level(g), level(b)});
    }
  }
  return picture;
}

// ---- The intro's loader on an emulated PC ---------------------------------------------------

struct Drawn {
  std::vector<uint8_t> pixels;  // the page-0 pixels of the requested rectangle
  Palette palette;              // the DAC after loading, widened to 8-bit levels
  size_t pixels_written = 0;    // bytes of all four planes that are not 0
};

// Runs LoadPicture("kaax.dat", 0, 0) on a fresh machine in unchained mode and reads back the
// top-left width x height pixels of page 0 and all 256 colour registers.
inline Drawn DrawWithIntro(const std::vector<uint8_t>& file, uint32_t width, uint32_t height) {
  const TestFolder folder("intro");
  WriteBytes(folder / "kaax.dat", file);
  pc::MachineOptions options;
  options.current_directory = folder.path();
  pc::Machine machine(options);
  pc::ContractBinding binding(machine);
  InitUnchained();
  SetDrawPage(0);
  LoadPicture("kaax.dat", 0, 0);

  Drawn drawn;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x)
      drawn.pixels.push_back(machine.vga.planes.Byte(x & 3, 80 * y + x / 4));
  }
  for (size_t i = 0; i < 256; ++i) {
    const pc::DacColour& c = machine.vga.dac.colours[i];
    drawn.palette[i] = {kaaxtool::WidenDacLevel(c.red), kaaxtool::WidenDacLevel(c.green),
                        kaaxtool::WidenDacLevel(c.blue)};
  }
  for (int plane = 0; plane < 4; ++plane) {
    for (uint8_t byte : kaax_test::CopyPlane(machine.vga.planes, plane))
      drawn.pixels_written += byte != 0;
  }
  return drawn;
}

// ---- Programs -------------------------------------------------------------------------------

struct Ran {
  int exit_code = -1;
  std::string out, err;
};

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a shell command line with its output caught in files of `folder`.
inline Ran RunProgram(const std::string& command_line, const std::filesystem::path& folder) {
  const std::filesystem::path out = folder / ".stdout", err = folder / ".stderr";
  const int status = std::system(
      ("( " + command_line + " ) >" + Quoted(out) + " 2>" + Quoted(err) + " </dev/null").c_str());
  Ran ran;
  ran.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto text = [](const std::filesystem::path& file) {
    const std::vector<uint8_t> bytes = ReadBytes(file);
    return std::string(bytes.begin(), bytes.end());
  };
  ran.out = text(out);
  ran.err = text(err);
  return ran;
}

}  // namespace kaaxtool_test
