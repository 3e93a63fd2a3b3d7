// The latch blitter: rectangles of 4-pixel groups copied between pages in write mode 1, one
// byte read and one byte written per group, plain or through a one-bit-per-pixel mask stream.
#include "display/display.h"

#include "platform/platform.h"

namespace {

uint16_t PageBase(uint16_t page) {
  return static_cast<uint16_t>(VideoSegment + static_cast<uint8_t>(page) * PageSegments);
}

// The read loads all four latches from the source byte; in write mode 1 the write stores them
// into the enabled planes and the value written does not count.
void CopyGroup(uint16_t srcBase, uint16_t s, uint16_t dstBase, uint16_t d) {
  platform::PokeByte(dstBase, d, platform::PeekByte(srcBase, s));
}

}  // namespace

// Copies (width mod 256) div 4 groups a row, height mod 256 rows, top row first and each row
// left to right; neither clips nor waits. A null mask copies every pixel and leaves the Map Mask
// at 0Fh. Otherwise destination group k is written through nibble k of the mask stream (low
// nibble first, carried across rows) and the Map Mask is left at the last nibble. Graphics Mode
// comes back exactly as it was, the Sequencer index at Map Mask, the GC index at Graphics Mode.
void Blit(uint16_t srcPage, uint16_t srcX, uint16_t srcY, uint16_t dstPage, uint16_t dstX,
          uint16_t dstY, uint16_t width, uint16_t height, const uint8_t* mask) {
  platform::OutPort(GraphicsIndex, GraphicsMode);
  const uint8_t savedMode = platform::InPort(GraphicsData);
  platform::OutPort(GraphicsData, static_cast<uint8_t>((savedMode & ~WriteModeBits) | WriteMode1));

  const uint16_t srcBase = PageBase(srcPage);
  const uint16_t dstBase = PageBase(dstPage);
  uint16_t s = PixelOffset(srcX, srcY);
  uint16_t d = PixelOffset(dstX, dstY);
  const uint8_t bytes = static_cast<uint8_t>((width & 0xFF) / 4);
  const uint8_t rows = static_cast<uint8_t>(height);
  const uint16_t skip = static_cast<uint16_t>(RowBytes - bytes);

  if (mask == nullptr) {
    // A row is one block move: each byte read before it is written, as the latches need.
    WriteRegister(SequencerIndex, MapMask, AllPlanes);
    for (uint8_t row = 0; row < rows; ++row) {
      platform::MoveBytes(srcBase, s, dstBase, d, bytes);
      s = static_cast<uint16_t>(s + RowBytes);
      d = static_cast<uint16_t>(d + RowBytes);
    }
  } else {
    // The index once, then one data write per group: the Map Mask ignores bits 4-7, so the
    // byte in hand serves its low nibble as it stands and its high nibble shifted down. A
    // stream byte is taken only when a group needs it, so the copy never reads past the
    // (groups + 1) div 2 bytes of the stream.
    platform::OutPort(SequencerIndex, MapMask);
    const uint8_t* next = mask;
    uint8_t inHand = 0;
    bool highNibble = false;
    for (uint8_t row = 0; row < rows; ++row) {
      for (uint8_t column = 0; column < bytes; ++column) {
        if (!highNibble) inHand = *next++;
        platform::OutPort(SequencerData, inHand);
        CopyGroup(srcBase, s, dstBase, d);
        s = static_cast<uint16_t>(s + 1);
        d = static_cast<uint16_t>(d + 1);
        inHand = static_cast<uint8_t>(inHand >> 4);
        highNibble = !highNibble;
      }
      s = static_cast<uint16_t>(s + skip);
      d = static_cast<uint16_t>(d + skip);
    }
  }

  WriteRegister(GraphicsIndex, GraphicsMode, savedMode);
}
