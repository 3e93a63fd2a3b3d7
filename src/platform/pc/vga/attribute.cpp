// The attribute controller (3C0h write, 3C1h read): the 16 palette registers, mode control,
// overscan, colour plane enable, pel panning and colour select. The flip-flop is in vga.h.
#include "platform/pc/vga/vga.h"

namespace pc::vga {

namespace {
// The bits each register holds: 6 of each palette register; mode control all but bit 4
// (bits 1, 5 read back only); overscan whole; plane enable, panning, colour select 4 each.
constexpr RegisterBytes<attr::RegisterCount>::Table Writable = [] {
  RegisterBytes<attr::RegisterCount>::Table bits{};
  for (uint8_t i = 0; i < attr::PaletteCount; ++i) bits[i] = 0x3F;
  bits[attr::ModeControl] = 0xEF;
  bits[attr::OverscanColour] = 0xFF;
  bits[attr::ColourPlaneEnable] = bits[attr::HorizontalPelPanning] = 0x0F;
  bits[attr::ColourSelect] = 0x0F;
  return bits;
}();
constexpr RegisterBytes<attr::RegisterCount>::Table PowerOn = [] {
  RegisterBytes<attr::RegisterCount>::Table bytes{};
  bytes[attr::ColourPlaneEnable] = 0x0F;  // all four planes
  return bytes;
}();
}  // namespace

AttributeController::AttributeController(UnmodelledNotices& unmodelled)
    : IndexedUnit(unmodelled, "Attribute Controller register", Writable, PowerOn) {}

}  // namespace pc::vga
