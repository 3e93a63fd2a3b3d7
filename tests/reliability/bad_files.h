// The data files the reliability tests break: a small picture and a scroller file made with
// kaaxtool's own writers, for the tests' scratch folders (test_files.h) to hold.
#pragma once

#include <gtest/gtest.h>
#include <cstdint>
#include <string>
#include <vector>

#include "ovr_codec.h"
#include "pcx.h"
#include "png.h"
#include "test_files.h"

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

}  // namespace kaax_test
