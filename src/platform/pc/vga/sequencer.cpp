// The sequencer's registers (3C4h index, 3C5h data): resets, clocking mode with the screen-off
// bit, the map mask, the character maps and the memory mode with chain 4 and odd/even.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
// The bits each register holds: 00h both resets; 01h all (bits 1, 2, 4, 6, 7 read back only);
// 02h the four planes; 03h fonts A and B; 04h extended memory, odd/even off, chain 4.
constexpr RegisterBytes<seq::RegisterCount>::Table Writable = {0x03, 0xFF, 0x0F, 0x3F, 0x0E};
// Resets inactive, all planes enabled, extended memory.
constexpr RegisterBytes<seq::RegisterCount>::Table PowerOn = {0x03, 0x00, 0x0F, 0x00, 0x02};
}  // namespace

Sequencer::Sequencer(UnmodelledNotices& unmodelled)
    : IndexedUnit(unmodelled, "Sequencer register", Writable, PowerOn) {}

}  // namespace pc::vga
