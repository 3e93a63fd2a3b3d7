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

// The two copy loops are flattened: the contract's port and memory calls inline into them
// whatever the compiler's inlining budget elsewhere in the program, on the emulated PC as on DOS.

// The plain copy: each row one block move, each byte read before it is written, as the latches
// need. The Map Mask is set.
[[gnu::flatten]] void CopyRows(uint16_t srcBase, uint16_t s, uint16_t dstBase, uint16_t d,
                               uint8_t bytes, uint8_t rows) {
  for (uint8_t row = 0; row < rows; ++row) {
    platform::MoveBytes(srcBase, s, dstBase, d, bytes);
    s = static_cast<uint16_t>(s + RowBytes);
    d = static_cast<uint16_t>(d + RowBytes);
  }
}

// The masked copy, with the Sequencer index at Map Mask: one data write per group. The Map Mask
// ignores bits 4-7, so a stream byte serves its first group as it stands and its second
// shifted down. Groups run on across row ends, a row of an odd count starting every second
// time on a high nibble, so the loop goes by stream bytes and counts only the groups left in
// the row. An odd count of groups leaves the last stream byte's high nibble unused; the copy
// never reads past the (groups + 1) div 2 bytes of the stream.
[[gnu::flatten]] void CopyThroughMask(uint16_t srcBase, uint16_t s, uint16_t dstBase, uint16_t d,
                                      uint8_t bytes, uint8_t rows, const uint8_t* mask) {
  const uint16_t skip = static_cast<uint16_t>(RowBytes - bytes);
  uint8_t rowLeft = bytes;
  auto copyThrough = [&](uint8_t planes) {
    platform::OutPort(SequencerData, planes);
    CopyGroup(srcBase, s, dstBase, d);
    s = static_cast<uint16_t>(s + 1);
    d = static_cast<uint16_t>(d + 1);
    if (--rowLeft == 0) {
      s = static_cast<uint16_t>(s + skip);
      d = static_cast<uint16_t>(d + skip);
      rowLeft = bytes;
    }
  };
  const uint8_t* next = mask;
  uint16_t groups = static_cast<uint16_t>(bytes * rows);
  for (; groups >= 2; groups = static_cast<uint16_t>(groups - 2)) {
    const uint8_t pair = *next++;
    copyThrough(pair);
    copyThrough(static_cast<uint8_t>(pair >> 4));
  }
  if (groups != 0) copyThrough(*next);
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
  const uint16_t s = PixelOffset(srcX, srcY);
  const uint16_t d = PixelOffset(dstX, dstY);
  const uint8_t bytes = static_cast<uint8_t>((width & 0xFF) / 4);
  const uint8_t rows = static_cast<uint8_t>(height);
  if (mask == nullptr) {
    WriteRegister(SequencerIndex, MapMask, AllPlanes);
    CopyRows(srcBase, s, dstBase, d, bytes, rows);
  } else {
    platform::OutPort(SequencerIndex, MapMask);  // the index once, for every group's data write
    CopyThroughMask(srcBase, s, dstBase, d, bytes, rows, mask);
  }

  WriteRegister(GraphicsIndex, GraphicsMode, savedMode);
}
