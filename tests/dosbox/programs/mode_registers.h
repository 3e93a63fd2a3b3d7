// The VGA's registers as the video BIOS's mode set leaves them, read back through the ports as
// any program reads them: the probe's MODES.TXT on a real PC, and the same reading in-process.
#pragma once

#include <cstdint>

#include "platform/pc/vga/ports.h"
#include "platform/platform.h"
#include "platform/real_pc/text_buffer.h"

namespace mode_registers {

constexpr uint8_t VideoBios = 0x10;
constexpr uint8_t SetMode = 0x00;  // INT 10h AH=00h: set the video mode in AL
// The ports are the machine's: each index port has its data port next up; the attribute
// controller takes index and data at one port, by a flip-flop that a read of input status 1
// sends back to the index, and is read at the port beside it.
using namespace pc::vga::ports;
constexpr uint8_t PaletteAddressSource = 0x20;  // attribute index bit 5: keep the screen on

constexpr uint8_t SequencerCount = 5;   // reset, clocking, map mask, character map, memory mode
constexpr uint8_t CrtcCount = 25;       // 00h-18h
constexpr uint8_t GraphicsCount = 9;    // 00h-08h
constexpr uint8_t AttributeCount = 21;  // 00h-14h
constexpr uint16_t DacEntries = 256;

// "MODE NAME:" opening one line of the results.
template <uint16_t Capacity>
void Heading(real_pc::TextBuffer<Capacity>& out, const char* mode_name, const char* name) {
  out.Append(mode_name);
  out.Append(" ");
  out.Append(name);
  out.Append(":");
}

template <uint16_t Capacity>
void Value(real_pc::TextBuffer<Capacity>& out, uint8_t value) {
  out.Append(" ");
  out.AppendNumber(value);
}

// The registers behind an index port, read at the data port beside it.
template <uint16_t Capacity>
void IndexedRegisters(real_pc::TextBuffer<Capacity>& out, const char* mode_name, const char* name,
                      uint16_t index_port, uint8_t count) {
  Heading(out, mode_name, name);
  for (uint8_t i = 0; i < count; ++i) {
    platform::OutPort(index_port, i);
    Value(out, platform::InPort(static_cast<uint16_t>(index_port + 1)));
  }
  out.Append("\r\n");
}

// One mode's lines, each "MODE NAME: v v ...": MODE as "03" or "13", the registers in index
// order, the DAC as 256 red, green, blue triples.
template <uint16_t Capacity>
void AppendModeRegisters(real_pc::TextBuffer<Capacity>& out, uint8_t mode, const char* mode_name) {
  platform::Registers regs{};
  regs.set_ah(SetMode);
  regs.set_al(mode);
  platform::Interrupt(VideoBios, regs);

  Heading(out, mode_name, "misc");
  Value(out, platform::InPort(MiscOutputReadPort));
  out.Append("\r\n");
  IndexedRegisters(out, mode_name, "sequencer", SequencerIndexPort, SequencerCount);
  IndexedRegisters(out, mode_name, "crtc", CrtcIndexColourPort, CrtcCount);
  IndexedRegisters(out, mode_name, "graphics", GraphicsIndexPort, GraphicsCount);
  Heading(out, mode_name, "attribute");
  for (uint8_t i = 0; i < AttributeCount; ++i) {
    platform::InPort(InputStatus1ColourPort);
    platform::OutPort(AttributeIndexPort, static_cast<uint8_t>(i | PaletteAddressSource));
    Value(out, platform::InPort(AttributeReadPort));
  }
  platform::InPort(InputStatus1ColourPort);
  out.Append("\r\n");
  Heading(out, mode_name, "dac");
  platform::OutPort(DacReadIndexPort, 0);
  for (uint16_t i = 0; i < DacEntries * 3; ++i) Value(out, platform::InPort(DacDataPort));
  out.Append("\r\n");
}

// Mode 13h set from text mode, then 03h from 13h: each mode from the other one, as a program
// meets them. Ends in text mode.
template <uint16_t Capacity>
void AppendModeSets(real_pc::TextBuffer<Capacity>& out) {
  AppendModeRegisters(out, 0x13, "13");
  AppendModeRegisters(out, 0x03, "03");
}

}  // namespace mode_registers
