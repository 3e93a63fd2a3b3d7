// The PC's 1 MiB real-mode address space and its map: conventional memory, the BIOS data
// area, the VGA's window, the text buffer and the video ROM.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/pc/vga/vga.h"

namespace pc {

constexpr uint32_t AddressSpaceSize = 0x100000;  // 20 address lines; addresses wrap past 1 MiB
constexpr uint32_t ConventionalMemoryEnd = 0xA0000;
constexpr uint32_t VideoRomStart = 0xC0000;  // read-only from here to the end
constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t TextBufferSegment = 0xB800;
constexpr uint16_t VideoRomSegment = 0xC000;

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((static_cast<uint32_t>(segment) << 4) + offset) & (AddressSpaceSize - 1);
}

class AddressSpace {
 public:
  explicit AddressSpace(vga::Vga& vga) : vga_(vga) {}

  // The CPU's view: the VGA answers inside the window its memory map selects; ROM ignores
  // writes; the adapter area outside the window reads FFh, as an empty bus does.
  [[gnu::always_inline]] uint8_t Read(uint32_t linear) {
    const vga::MemoryWindow window = vga_.window();
    if (linear - window.base < window.size) return vga_.ReadMemory(linear - window.base);
    if (linear < ConventionalMemoryEnd || linear >= VideoRomStart) return bytes_[linear];
    return vga::OpenBus;
  }
  [[gnu::always_inline]] void Write(uint32_t linear, uint8_t value) {
    const vga::MemoryWindow window = vga_.window();
    if (linear - window.base < window.size) return vga_.WriteMemory(linear - window.base, value);
    if (linear < ConventionalMemoryEnd) bytes_[linear] = value;
  }

  // Direct access for the firmware: RAM below A0000h and the ROM image.
  std::span<uint8_t> ram() { return {bytes_.data(), ConventionalMemoryEnd}; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  void LoadRom(uint32_t linear, std::span<const uint8_t> image);

 private:
  vga::Vga& vga_;
  std::array<uint8_t, AddressSpaceSize> bytes_{};
};

}  // namespace pc
