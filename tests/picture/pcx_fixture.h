// Small PCX files the picture tests build byte by byte, and a machine whose current directory
// is a fresh temporary folder to put them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "display/display.h"
#include "machine_fixture.h"
#include "plane_bytes.h"
#include "test_files.h"

namespace kaax_test {

struct PcxFile {
  uint8_t manufacturer = 10;
  uint8_t bits_per_pixel = 8;
  uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t bytes_per_line = 0;  // the width, unless a case pads its rows
  std::vector<uint8_t> data;    // run-length coded pixels
  bool palette_marker = true;   // 12 before the 768 palette bytes
  std::vector<uint8_t> palette = std::vector<uint8_t>(768, 0);  // 8-bit levels

  static PcxFile Sized(uint16_t width, uint16_t height) {
    PcxFile file;
    file.x_min = 5;  // a window away from 0: only its size counts
    file.y_min = 7;
    file.x_max = static_cast<uint16_t>(file.x_min + width - 1);
    file.y_max = static_cast<uint16_t>(file.y_min + height - 1);
    file.bytes_per_line = width;
    return file;
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(128, 0);
    auto word = [&bytes](size_t at, uint16_t value) {
      bytes[at] = static_cast<uint8_t>(value);
      bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    bytes[0] = manufacturer;
    bytes[1] = 5;  // version 3.0
    bytes[2] = 1;  // run-length coded
    bytes[3] = bits_per_pixel;
    word(4, x_min);
    word(6, y_min);
    word(8, x_max);
    word(10, y_max);
    word(12, 300);
    word(14, 300);
    bytes[65] = 1;  // one plane
    word(66, bytes_per_line);
    word(68, 1);
    bytes.insert(bytes.end(), data.begin(), data.end());
    bytes.push_back(palette_marker ? 12 : 0);
    bytes.insert(bytes.end(), palette.begin(), palette.end());
    return bytes;
  }
};

// The test's folder exists before the machine that runs in it.
class TempFolder : protected TemporaryFolder {
 protected:
  const std::filesystem::path& folder = path();
};

class PictureTest : protected TempFolder, public MachineTest {
 protected:
  PictureTest() : MachineTest(Options(folder)) {}

  static pc::MachineOptions Options(const std::filesystem::path& folder) {
    pc::MachineOptions options;
    options.current_directory = folder;
    return options;
  }

  uint8_t Pixel(int page, int x, int y) {
    return machine.vga.planes.Byte(
        x & 3, static_cast<uint16_t>(page * PageBytes + RowBytes * y + (x >> 2)));
  }
  // The number of bytes of all four planes that are not colour 0.
  size_t WrittenCount() {
    size_t count = 0;
    for (int p = 0; p < 4; ++p)
      for (uint8_t byte : CopyPlane(machine.vga.planes, p)) count += byte != 0;
    return count;
  }
};

}  // namespace kaax_test
