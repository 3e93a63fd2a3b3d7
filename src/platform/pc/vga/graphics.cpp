// The graphics controller's registers (3CEh index, 3CFh data): set/reset, colour compare,
// rotate and logical operation, read map, the graphics mode, memory map and bit mask.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
// The bits each register holds: the plane sets of 00h-02h and 07h, rotate and operation,
// the read map, the graphics mode (write mode, read mode, host odd/even, shift mode), the
// miscellaneous register (graphics, chain odd/even, memory map) and the whole bit mask.
constexpr RegisterBytes<gc::RegisterCount>::Table Writable = {0x0F, 0x0F, 0x0F, 0x1F, 0x03,
                                                              0x7B, 0x0F, 0x0F, 0xFF};
// Every plane cared for, every bit of a write let through.
constexpr RegisterBytes<gc::RegisterCount>::Table PowerOn = {0, 0, 0, 0, 0, 0, 0, 0x0F, 0xFF};
}  // namespace

GraphicsController::GraphicsController(UnmodelledNotices& unmodelled)
    : IndexedUnit(unmodelled, "Graphics Controller register", Writable, PowerOn) {}

// The write path follows the registers it depends on as they are written.
void GraphicsController::WriteOtherData(uint8_t value) {
  WriteAt(index, value);
  if (write_mode() == 1) {
    write_path_ = WritePath::LatchCopy;
  } else if (write_mode() == 0 && enable_set_reset() == 0 && regs[gc::DataRotate] == 0 &&
             bit_mask() == 0xFF) {
    write_path_ = WritePath::PassThrough;  // no rotation, Replace, no set/reset, all bits
  } else {
    write_path_ = WritePath::Pipeline;
  }
}

}  // namespace pc::vga
