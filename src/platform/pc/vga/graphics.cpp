// The graphics controller's registers (3CEh index, 3CFh data): set/reset, colour compare,
// rotate and logical operation, read map, the graphics mode, memory map and bit mask.
#include "platform/pc/vga/vga.h"

#include "platform/pc/unmodelled.h"

namespace pc::vga {

namespace {
constexpr uint8_t RotateCountBits = 0x07;
constexpr uint8_t OperationShift = 3;
constexpr uint8_t WriteModeBits = 0x03;
constexpr uint8_t ReadModeBit = 0x08;
constexpr uint8_t HostOddEvenBit = 0x10;
constexpr uint8_t ShiftModeShift = 5;
constexpr uint8_t GraphicsBit = 0x01;
constexpr uint8_t ChainOddEvenBit = 0x02;
constexpr uint8_t MemoryMapShift = 2;
}  // namespace

uint8_t GraphicsController::ReadData() const {
  switch (index) {
    case gc::SetReset: return set_reset;
    case gc::EnableSetReset: return enable_set_reset;
    case gc::ColourCompare: return colour_compare;
    case gc::DataRotate:
      // 1Bh written gives rotate_count 3 and operation 3, and 3 | (3 << 3) makes 1Bh again; bits
      // 5-7 are not held and read as 0.
      return static_cast<uint8_t>(rotate_count |
                                  (static_cast<uint8_t>(operation) << OperationShift));
    case gc::ReadMapSelect: return read_map;
    case gc::GraphicsMode:
      return static_cast<uint8_t>(write_mode | (read_mode ? ReadModeBit : 0) |
                                  (host_odd_even ? HostOddEvenBit : 0) |
                                  (shift_mode << ShiftModeShift));
    case gc::Miscellaneous:
      return static_cast<uint8_t>((graphics ? GraphicsBit : 0) |
                                  (chain_odd_even ? ChainOddEvenBit : 0) |
                                  (memory_map << MemoryMapShift));
    case gc::ColourDontCare: return colour_dont_care;
    case gc::BitMask: return bit_mask;
    default:  // no register behind the index
      unmodelled_.Note("Graphics Controller register", index, "read");
      return 0xFF;
  }
}

// The read map select has no case in this switch, so its writes have to be taken before this
// function is called; one arriving here would only be noted as unmodelled.
void GraphicsController::WriteOtherData(uint8_t value) {
  switch (index) {
    case gc::SetReset: set_reset = value & 0x0F; break;
    case gc::EnableSetReset: enable_set_reset = value & 0x0F; break;
    case gc::ColourCompare: colour_compare = value & 0x0F; break;
    case gc::DataRotate:
      rotate_count = value & RotateCountBits;
      // The mask keeps the cast within the four operations that Combine handles.
      operation = static_cast<LogicalOperation>((value >> OperationShift) & 0x03);
      break;
    case gc::GraphicsMode:
      write_mode = value & WriteModeBits;
      read_mode = (value & ReadModeBit) ? 1 : 0;
      // Governs the CPU's reads: ReadThroughPipeline tests this flag, while WriteTarget goes by
      // the sequencer's odd_even_disabled.
      host_odd_even = value & HostOddEvenBit;
      shift_mode = (value >> ShiftModeShift) & 0x03;
      break;
    case gc::Miscellaneous:
      // Graphics output needs this bit and the attribute controller's own graphics flag; with
      // either clear, Compose draws text.
      graphics = value & GraphicsBit;
      chain_odd_even = value & ChainOddEvenBit;
      memory_map = (value >> MemoryMapShift) & 0x03;
      break;
    case gc::ColourDontCare: colour_dont_care = value & 0x0F; break;
    // All eight bits count, one per pixel: where a bit is clear, write modes 0, 2 and 3 put the
    // latch's pixel back instead of new data.
    case gc::BitMask: bit_mask = value; break;
    default: unmodelled_.Note("Graphics Controller register", index, "written"); break;
  }
}

}  // namespace pc::vga
