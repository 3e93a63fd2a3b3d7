// A picture of our own for the show's tests, written as an 8-bit PCX file: a gradient sky over
// hills, in colours that keep the bobs, the frame, the signature and the text band apart.
#pragma once

#include <cstdint>
#include <vector>

namespace kaax_test {

constexpr uint16_t TestPictureWidth = 318;   // columns 1..318 of the page, inside the frame
constexpr uint16_t TestPictureHeight = 185;  // rows 14..198

// Colour indices of the picture itself; every other register is named for what the show
// draws in it, so a screenshot tells the parts apart at a glance.
constexpr uint8_t SkyFirst = 200;  // 200..211, dark to light blue, top to bottom
constexpr uint8_t SkyShades = 12;
constexpr uint8_t HillColour = 230;
constexpr uint8_t HillTopColour = 231;

struct Rgb {
  uint8_t red, green, blue;  // 8-bit levels, as a PCX palette holds them
};

inline std::vector<Rgb> TestPalette() {
  std::vector<Rgb> palette(256);
  for (int i = 0; i < 256; ++i)
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
  for (int k = 0; k < SkyShades; ++k)
    palette[SkyFirst + k] = {static_cast<uint8_t>(10 + 6 * k), static_cast<uint8_t>(20 + 8 * k),
                             static_cast<uint8_t>(80 + 14 * k)};
  palette[0] = {16, 16, 48};     // cleared display memory: the band's surroundings
  palette[20] = {200, 60, 160};  // the band's register, lit here so that its blackout shows
  palette[HillColour] = {30, 90, 40};
  palette[HillTopColour] = {90, 160, 70};
  palette[250] = {240, 240, 240};  // the frame
  palette[220] = {120, 255, 120};  // the signature
  palette[180] = {255, 240, 80};   // the text band's text
  palette[150] = {255, 220, 60};   // K: edge, strokes
  palette[151] = {200, 60, 20};
  palette[63] = {40, 120, 220};  // A: strokes, edge
  palette[71] = {230, 230, 255};
  palette[60] = {255, 200, 0};  // X: edge, strokes
  palette[61] = {180, 30, 30};  //    and the edge of ARE / PROUD / TO
  palette[94] = {255, 80, 80};  // ARE, PROUD, TO
  palette[97] = {80, 255, 80};
  palette[101] = {200, 100, 255};
  palette[36] = {255, 255, 255};  // PRE / SENT: edge, then the two words
  palette[68] = {255, 150, 0};
  palette[75] = {0, 200, 220};
  return palette;
}

inline uint8_t TestPicturePixel(int x, int y) {
  const int hill = 150 + (x % 80 < 40 ? x % 40 : 40 - x % 40) / 2;
  if (y > hill) return HillColour;
  if (y == hill) return HillTopColour;
  return static_cast<uint8_t>(SkyFirst + y * SkyShades / (hill + 1));
}

// The header, each row run-length coded on its own, then the marker and the palette.
inline std::vector<uint8_t> TestPictureFile() {
  std::vector<uint8_t> bytes(128, 0);
  auto word = [&bytes](size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  bytes[0] = 10;  // manufacturer
  bytes[1] = 5;   // version 3.0
  bytes[2] = 1;   // run-length coded
  bytes[3] = 8;   // bits per pixel
  word(8, TestPictureWidth - 1);
  word(10, TestPictureHeight - 1);
  bytes[65] = 1;               // one plane
  word(66, TestPictureWidth);  // bytes per line: even, so rows need no padding
  for (int y = 0; y < TestPictureHeight; ++y) {
    int x = 0;
    while (x < TestPictureWidth) {
      const uint8_t colour = TestPicturePixel(x, y);
      int run = 1;
      while (x + run < TestPictureWidth && run < 63 && TestPicturePixel(x + run, y) == colour)
        ++run;
      if (run > 1 || colour >= 0xC0) bytes.push_back(static_cast<uint8_t>(0xC0 | run));
      bytes.push_back(colour);
      x += run;
    }
  }
  bytes.push_back(12);
  for (const Rgb& c : TestPalette()) {
    bytes.push_back(c.red);
    bytes.push_back(c.green);
    bytes.push_back(c.blue);
  }
  return bytes;
}

}  // namespace kaax_test
