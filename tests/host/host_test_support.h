// What the host tests share beside the support's run of kaax and scratch folder: PNG files
// read back exactly, and the frame a program shows, taken straight off the VGA.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/run.h"
#include "host/stop_at_frame.h"
#include "kaax_run.h"
#include "platform/pc/machine.h"
#include "test_files.h"

namespace kaax_test {

// A PNG as stored: no conversion, so a palette image gives its indices and its palette.
struct StoredPng {
  unsigned error = 0;
  unsigned width = 0, height = 0;
  LodePNGColorType colour_type = LCT_GREY;
  unsigned bit_depth = 0;
  std::vector<unsigned char> pixels;
  std::vector<std::array<unsigned char, 4>> palette;  // red, green, blue, alpha
};

inline StoredPng ReadStoredPng(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)),
                                         std::istreambuf_iterator<char>());
  StoredPng png;
  lodepng::State state;
  state.decoder.color_convert = 0;
  png.error = lodepng::decode(png.pixels, png.width, png.height, state, bytes);
  png.colour_type = state.info_png.color.colortype;
  png.bit_depth = state.info_png.color.bitdepth;
  for (size_t i = 0; i < state.info_png.color.palettesize; ++i) {
    const unsigned char* entry = state.info_png.color.palette + 4 * i;
    png.palette.push_back({entry[0], entry[1], entry[2], entry[3]});
  }
  return png;
}

// Frame `number` of `program`, copied as the VGA composes it, in a run of its own.
inline pc::Frame ComposedFrame(void (*program)(), uint64_t number) {
  class Copy : public host::RunComponent {
   public:
    explicit Copy(uint64_t wanted) : wanted_(wanted) {}
    bool WantsFrame(uint64_t n) const override { return n == wanted_; }
    void OnFrame(const pc::Frame& frame) override { copy = frame; }
    pc::Frame copy;

   private:
    uint64_t wanted_;
  };
  std::ostringstream err;
  host::Run run(pc::MachineOptions{}, err);
  const Copy& copy = run.Add<Copy>(number);
  run.Add<host::StopAtFrame>(number, 0);
  run.Execute(program);
  return copy.copy;
}

}  // namespace kaax_test
