// What the host tests share: kaax run in-process with captured output, a scratch folder per
// test, PNG files read back exactly, and the frame a program shows, taken straight off the VGA.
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

#include "host/kaax.h"
#include "host/run.h"
#include "host/stop_at_frame.h"
#include "platform/pc/machine.h"

namespace kaax_test {

struct KaaxRun {
  int exit_code;
  std::string out, err;
};

inline KaaxRun RunKaaxWith(const std::vector<std::string>& args, void (*program)()) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int exit_code = host::RunKaax(views, program, out, err);
  return KaaxRun{exit_code, out.str(), err.str()};
}

// A fresh folder for the test's files, removed afterwards.
class ScratchFolderTest : public ::testing::Test {
 protected:
  ScratchFolderTest() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::filesystem::temp_directory_path() /
             (std::string("kaax-host-") + test->name() + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~ScratchFolderTest() override { std::filesystem::remove_all(folder); }

  std::string PathOf(std::string_view name) const { return (folder / name).string(); }
  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.push_back(entry.path().filename());
    return names;
  }

  std::filesystem::path folder;
};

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
