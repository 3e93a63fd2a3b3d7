// LoadPicture: the PCX header test, run-length decoding over 2048-byte block reads with the
// decoder state carried from block to block, rows' padding bytes skipped, the palette block,
// and the missing-file path.
#include "picture/picture.h"

#include "display/display.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t RowPixels = 320;  // a pixel right of a row's end is dropped, not wrapped
constexpr uint8_t CountBits = 0xC0;  // both top bits set: a count byte
constexpr uint8_t CountMask = 0x3F;  // its low six bits: the run's length
constexpr uint8_t DacShift = 2;      // 8-bit file levels to the DAC's 6 bits
constexpr uint16_t PaletteEntries = 256;

constexpr char RefusalLine1[] = "Fuck you, sucker !!!";
constexpr char RefusalLine2[] = "Don`t try to hack this intro !";

uint16_t Word(const uint8_t* bytes, int at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// A file we may not open for reading and writing is a file someone has tampered with.
[[noreturn]] void RefuseToRun() {
  platform::TextMode(TextMode80x25);
  platform::ClearScreen();
  platform::WriteLine(RefusalLine1, sizeof RefusalLine1 - 1);
  platform::WriteLine(RefusalLine2, sizeof RefusalLine2 - 1);
  platform::Exit(0);
}

// Where the next decoded pixel goes. Lives for one call, across all of its block reads.
struct Decoder {
  uint16_t x0;
  uint16_t rowBytes;  // decoded bytes per row: the width, and the padding after it
  uint16_t width;     // pixels of a row; 0 stands for 65536, and then no row has padding
  uint16_t column;    // counts padding bytes too
  uint16_t row;       // absolute row on the page
  uint16_t endRow;    // y0 + height, in 16 bits
  uint16_t pending;   // the count of a run whose colour byte is still to come; 0 = none
};

// A pixel is drawn where it stays on the draw page: in its row, and at a byte of the page. So
// every one of the page's 204 whole rows takes the picture, rows 200-203 below the screen too
// (the slide-in and the band's scroll show them), and the first 256 pixels of row 204; what
// would land in the page after it is dropped.
constexpr uint16_t WholeRows = PageBytes / RowBytes;          // 204
constexpr uint16_t LastRowPixels = PageBytes % RowBytes * 4;  // 64 bytes a plane: 256 pixels

bool OnThePage(uint32_t x, uint16_t row) {
  return x < RowPixels && (row < WholeRows || (row == WholeRows && x < LastRowPixels));
}

void PlotPixel(const Decoder& decoder, uint8_t colour) {
  if (decoder.width != 0 && decoder.column >= decoder.width) return;  // a padding byte
  const uint32_t x = static_cast<uint32_t>(decoder.x0) + decoder.column;
  if (OnThePage(x, decoder.row)) {
    PutPixel(static_cast<int16_t>(x), static_cast<int16_t>(decoder.row), colour);
  }
}

void NextRowIfFull(Decoder& decoder) {
  if (decoder.column == decoder.rowBytes) {
    decoder.column = 0;
    decoder.row = static_cast<uint16_t>(decoder.row + 1);
  }
}

// A run goes on into the next row when it crosses the end of one, and stops where the
// picture does.
void DrawRun(Decoder& decoder, uint16_t count, uint8_t colour) {
  for (uint16_t i = 0; i < count; ++i) {
    if (i > 0) {
      NextRowIfFull(decoder);
      if (decoder.row == decoder.endRow) return;
    }
    PlotPixel(decoder, colour);
    decoder.column = static_cast<uint16_t>(decoder.column + 1);
  }
}

// The picture's bytes decoded since its first row began, padding included, for the machine's
// count of the decoder's work; taken modulo 2^32, the difference across a block is exact.
uint32_t DecodedSoFar(const Decoder& decoder, uint16_t y0) {
  return static_cast<uint32_t>(static_cast<uint16_t>(decoder.row - y0)) * decoder.rowBytes +
         decoder.column;
}

// Takes the block's bytes while the picture is unfinished; returns when either runs out.
void DecodeBlock(Decoder& decoder, const uint8_t* block, uint16_t count) {
  for (uint16_t i = 0; i < count && decoder.row < decoder.endRow; ++i) {
    const uint8_t b = block[i];
    if (decoder.pending != 0) {
      DrawRun(decoder, decoder.pending, b);
      decoder.pending = 0;
    } else if ((b & CountBits) == CountBits) {
      decoder.pending = b & CountMask;  // C0h leaves none pending: the next byte is a code
    } else {
      PlotPixel(decoder, b);
      decoder.column = static_cast<uint16_t>(decoder.column + 1);
    }
    NextRowIfFull(decoder);
  }
}

}  // namespace

void LoadPicture(const char* name, uint16_t x0, uint16_t y0) {
  platform::File file;
  if (platform::OpenForBlocks(file, name, 1) != platform::IoOk) RefuseToRun();

  // The buffer takes the header, each block of pixel data and then the palette block.
  uint8_t buffer[PcxBlockBytes];
  uint16_t count = 0;
  platform::BlockRead(file, buffer, PcxHeaderBytes, count);
  if (count < PcxHeaderBytes || buffer[3] != PcxBitsPerPixel || buffer[0] != PcxManufacturer) {
    platform::Close(file);
    return;
  }

  // The window words give the size; the place is the caller's, never the window's. Rows are
  // padded to the header's bytes per line (an even number, so an odd width carries a byte);
  // a smaller count than the width pads nothing.
  const auto width = static_cast<uint16_t>(Word(buffer, 8) - Word(buffer, 4) + 1);
  const auto height = static_cast<uint16_t>(Word(buffer, 10) - Word(buffer, 6) + 1);
  const uint16_t bytesPerLine = Word(buffer, PcxBytesPerLineAt);
  const uint16_t rowBytes = width != 0 && bytesPerLine > width ? bytesPerLine : width;
  Decoder decoder{x0, rowBytes, width, 0, y0, static_cast<uint16_t>(y0 + height), 0};
  do {
    platform::BlockRead(file, buffer, PcxBlockBytes, count);
    const uint32_t before = DecodedSoFar(decoder, y0);
    DecodeBlock(decoder, buffer, count);
    platform::OwnWork(platform::Work::PictureBytes, DecodedSoFar(decoder, y0) - before);
  } while (decoder.row != decoder.endRow && count != 0);

  // A file shorter than the palette block reads from its start, which delivers too little
  // just as a seek before the start would.
  const uint32_t size = platform::FileSize(file);
  platform::Seek(file, size >= PcxPaletteBytes ? size - PcxPaletteBytes : 0);
  platform::BlockRead(file, buffer, PcxPaletteBytes);
  if (buffer[0] == PcxPaletteMarker) {
    // The BIOS reads the table from the machine's memory: a heap block has a real-mode address.
    // Each load takes a block of its own (768 bytes, twice a run) rather than one kept from the
    // first load: the host runs many machines in one process, one after another, a kept
    // pointer would point into an earlier machine's memory, and nothing the intro can see
    // tells the two apart.
    auto* table = static_cast<uint8_t*>(platform::Allocate(PaletteEntries * 3));
    for (uint16_t i = 0; i < PaletteEntries * 3; ++i) {
      table[i] = static_cast<uint8_t>(buffer[1 + i] >> DacShift);
    }
    SetPaletteBlock(0, PaletteEntries, table);
  }
  platform::Close(file);
}
