// The bob image builder: four pre-shifted copies of character art drawn into an off-screen page
// pixel by pixel, and the plane masks read back from them for the masked latch copy.
#include "bobs/bobs.h"

#include "display/display.h"
#include "draw/draw.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t Copies = 4;  // one per alignment of a bob's column within its group
constexpr uint8_t MaskBitOnTop = 0x80;
constexpr uint8_t HalfByte = 4;  // a block's last mask byte may hold only four pixels

uint8_t ArtColour(uint8_t ch, char firstChar, uint8_t colourBase) {
  if (ch == ' ') return NoPixel;
  return static_cast<uint8_t>(colourBase + ch - static_cast<uint8_t>(firstChar));
}

}  // namespace

// Copy k is drawn k pixels into block k, so a bob at column x uses block x mod 4 and copies whole
// groups from it. The masks are read back from the page rather than from the art, so they say
// exactly which drawn pixels are not NoPixel, including art characters that come to 255.
BobImage* BuildImage(const uint8_t* art, uint8_t rows, uint8_t page, int16_t top, char firstChar,
                     uint8_t colourBase) {
  BobImage* image = static_cast<BobImage*>(platform::Allocate(sizeof(BobImage)));
  const uint8_t n = art[0];
  const uint8_t w = static_cast<uint8_t>((n + 6) / 4 * 4);
  image->width = w;
  image->maskBytes = static_cast<uint8_t>((rows * w + 7) / 8);
  image->masks =
      static_cast<uint8_t*>(platform::Allocate(static_cast<uint16_t>(Copies * image->maskBytes)));
  image->rows = rows;
  image->top = top;
  image->page = page;

  SetDrawPage(page);
  const int16_t areaRight = static_cast<int16_t>(Copies * w - 1);
  for (int16_t y = static_cast<int16_t>(top + rows - 1); y >= top; --y)
    DrawLine(0, y, areaRight, y, NoPixel);

  for (uint8_t k = 0; k < Copies; ++k) {
    const int16_t copyLeft = static_cast<int16_t>(k * (w + 1));
    for (uint8_t r = 0; r < rows; ++r) {
      for (uint8_t j = 0; j < n; ++j) {
        const uint8_t ch = art[(n + 1) * r + j + 1];
        PutPixel(static_cast<int16_t>(copyLeft + j), static_cast<int16_t>(top + r),
                 ArtColour(ch, firstChar, colourBase));
      }
    }
  }

  uint8_t bits = 0;
  uint8_t count = 0;
  for (uint8_t k = 0; k < Copies; ++k) {
    uint8_t* out = image->masks + k * image->maskBytes;
    const int16_t blockLeft = static_cast<int16_t>(k * w);
    for (uint8_t r = 0; r < rows; ++r) {
      for (uint8_t j = 0; j < w; ++j) {
        bits = static_cast<uint8_t>(bits >> 1);
        if (GetPixel(static_cast<int16_t>(blockLeft + j), static_cast<int16_t>(top + r)) !=
            NoPixel) {
          bits |= MaskBitOnTop;
        }
        if (++count == 8) {
          *out++ = bits;
          bits = 0;
          count = 0;
        }
      }
    }
    // w is a multiple of 4, so a block leaves either no bits or four over.
    if (count != 0) {
      *out = static_cast<uint8_t>(bits >> HalfByte);
      bits = 0;
      count = 0;
    }
  }
  platform::OwnWork(platform::Work::BobImagePixels, uint32_t{Copies} * rows * w);
  return image;
}
