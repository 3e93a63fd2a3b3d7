// The data files the reliability tests break: a small picture and a scroller file made with
// kaaxtool's own writers, and a scratch folder per test to drop them in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ovr_codec.h"
#include "pcx.h"
#include "png.h"

namespace kaax_test {

using Bytes = std::vector<uint8_t>;

// 16 x 6 pixels with runs and colours from C0h up, and a palette of distinct levels.
inline Bytes SmallPicture() {
  kaaxtool::IndexedPicture picture;
  picture.width = 16;
  picture.height = 6;
  for (uint32_t i = 0; i < picture.width * picture.height; ++i)
    picture.pixels.push_back(static_cast<uint8_t>(i / 3 * 11));
  for (size_t i = 0; i < picture.palette.size(); ++i) {
    picture.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0xFF),
                          static_cast<uint8_t>(i * 5)};
  }
  return kaaxtool::EncodePcx(picture);
}

// The scroller file of `text` (lines ended by LF), as kaaxtool encodes it.
inline Bytes ScrollerFile(const std::string& text) {
  const kaaxtool::ovr::Encoded encoded = kaaxtool::ovr::EncodeText(text);
  EXPECT_TRUE(encoded.problems.empty()) << text;
  return encoded.bytes;
}

class ScratchFolder : public ::testing::Test {
 protected:
  ScratchFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        std::string("kaax-reliability-") + test->name() + "-" + std::to_string(::getpid());
    for (char& c : name) c = (c == '/') ? '_' : c;  // parameterised names carry a slash
    folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~ScratchFolder() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    }
    std::filesystem::remove_all(folder, ignored);
  }

  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  // Every file of the folder with its bytes: what a run must leave as it found it.
  std::map<std::string, Bytes> Contents() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename()] =
          Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }

  std::filesystem::path folder;
};

}  // namespace kaax_test
