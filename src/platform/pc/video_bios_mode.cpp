// The video BIOS's power-on and mode set: the mode's register tables into the card in a VGA
// BIOS's order, display memory cleared, the text font loaded, the mode kept in the data area.
#include "platform/pc/video_bios.h"

#include "platform/pc/bios_data.h"
#include "platform/pc/fonts.h"
#include "platform/pc/machine.h"
#include "platform/pc/video_rom.h"

namespace pc {

namespace {

constexpr uint8_t KeepMemory = 0x80;  // AL bit 7 of a mode set
constexpr uint8_t ModeNumberBits = 0x7F;
constexpr uint8_t VideoControlMemoryKept = 0x80;
constexpr uint8_t VideoControlPowerOn = 0x60;  // 256 KiB on the card, no cursor emulation off
constexpr uint8_t PageCount = 8;

constexpr uint8_t SequencerSynchronousReset = 0x01;
constexpr uint8_t CrtcProtectBit = 0x80;  // CRTC 11h bit 7 guards 00h-07h
constexpr uint32_t TextGlyphStride = 32;  // bytes per character in plane 2

}  // namespace

void VideoBios::PowerOn() {
  machine_.memory.LoadRom(VideoRomStart, BuildVideoRomImage());
  SetDataByte(machine_, bios_data::VideoControl, VideoControlPowerOn);
  SetMode(0x03);  // as a PC boots to the DOS prompt
}

void VideoBios::SetMode(uint8_t mode_and_flags) {
  const auto mode_number = static_cast<uint8_t>(mode_and_flags & ModeNumberBits);
  const ModeParameters* parameters = FindModeParameters(mode_number);
  if (parameters == nullptr) return NoteUnserved({{"AH", 0x00}, {"AL", mode_number}});
  const bool keep_memory = mode_and_flags & KeepMemory;

  machine_.vga.FinishFrame();
  LoadRegisters(*parameters);
  if (!keep_memory) ClearDisplayMemory(parameters->text);
  if (parameters->text) LoadTextFont();
  RecordMode(*parameters, keep_memory);

  // Screen on: the attribute controller hands the palette back to the display.
  machine_.vga.attribute.expecting_index = true;
  machine_.vga.WritePort(vga::AttributeIndexPort, vga::attr::PaletteAddressSource);
  machine_.vga.RestartFrame();
}

uint8_t VideoBios::mode() const { return DataByte(machine_, bios_data::VideoMode); }

// In the order a VGA BIOS programs the card: sequencer held in reset while the clock changes,
// CRTC unlocked first, attribute controller with the palette address source clear (the screen
// shows the border until the set is done), graphics controller, then the DAC.
void VideoBios::LoadRegisters(const ModeParameters& p) {
  vga::Vga& vga = machine_.vga;
  auto out = [&vga](uint16_t port, uint8_t value) { vga.WritePort(port, value); };

  out(vga::SequencerIndexPort, vga::seq::Reset);
  out(vga::SequencerDataPort, SequencerSynchronousReset);
  out(vga::MiscOutputWritePort, p.misc_output);
  for (uint8_t i = 1; i < p.sequencer.size(); ++i) {
    out(vga::SequencerIndexPort, i);
    out(vga::SequencerDataPort, p.sequencer[i]);
  }
  out(vga::SequencerIndexPort, vga::seq::Reset);
  out(vga::SequencerDataPort, p.sequencer[vga::seq::Reset]);

  out(vga::CrtcIndexColourPort, vga::crtc::VerticalRetraceEnd);
  out(vga::CrtcDataColourPort,
      static_cast<uint8_t>(vga.ReadPort(vga::CrtcDataColourPort) & ~CrtcProtectBit));
  for (uint8_t i = 0; i < p.crtc.size(); ++i) {
    out(vga::CrtcIndexColourPort, i);
    out(vga::CrtcDataColourPort, p.crtc[i]);
  }

  vga.attribute.expecting_index = true;  // what the BIOS's read of 3DAh does
  for (uint8_t i = 0; i < p.attribute.size(); ++i) {
    out(vga::AttributeIndexPort, i);
    out(vga::AttributeIndexPort, p.attribute[i]);
  }

  for (uint8_t i = 0; i < p.graphics.size(); ++i) {
    out(vga::GraphicsIndexPort, i);
    out(vga::GraphicsDataPort, p.graphics[i]);
  }

  out(vga::DacPelMaskPort, 0xFF);
  out(vga::DacWriteIndexPort, 0);
  for (const DacColour& colour : DefaultDacColours(p.palette)) {
    out(vga::DacDataPort, colour.red);
    out(vga::DacDataPort, colour.green);
    out(vga::DacDataPort, colour.blue);
  }
}

// Text: every character cell a blank in light grey on black (planes 0 and 1), planes 2 and 3
// cleared before the font goes in. Graphics: all four planes 0.
void VideoBios::ClearDisplayMemory(bool text) {
  vga::Planes& planes = machine_.vga.planes;
  planes.Fill(0);
  if (text) {
    planes.FillPlane(0, BlankCharacter);
    planes.FillPlane(1, DefaultAttribute);
  }
}

// Character map 0 of plane 2: 32 bytes per code, the glyph's 16 rows first.
void VideoBios::LoadTextFont() {
  vga::Planes& planes = machine_.vga.planes;
  for (size_t code = 0; code < fonts::GlyphCount; ++code) {
    const auto& glyph = fonts::Font8x16[code];
    const auto at = static_cast<uint32_t>(code * TextGlyphStride);
    for (uint32_t row = 0; row < TextGlyphStride; ++row) {
      planes.SetByte(2, at + row, row < glyph.size() ? glyph[row] : 0);
    }
  }
}

void VideoBios::RecordMode(const ModeParameters& p, bool memory_kept) {
  SetDataByte(machine_, bios_data::VideoMode, p.mode);
  SetDataWord(machine_, bios_data::Columns, p.columns);
  SetDataWord(machine_, bios_data::PageSize, p.page_size);
  SetDataWord(machine_, bios_data::PageStart, 0);
  for (uint8_t page = 0; page < PageCount; ++page) {
    SetDataWord(machine_, static_cast<uint16_t>(bios_data::CursorPositions + 2 * page), 0);
  }
  SetDataWord(machine_, bios_data::CursorShape, p.cursor_shape);
  SetDataByte(machine_, bios_data::ActivePage, 0);
  SetDataWord(machine_, bios_data::CrtcPort, vga::CrtcIndexColourPort);
  SetDataByte(machine_, bios_data::ModeSelect, p.mode_select);
  SetDataByte(machine_, bios_data::LastRow, static_cast<uint8_t>(p.rows - 1));
  SetDataWord(machine_, bios_data::CharacterHeight, p.character_height);
  const auto control =
      static_cast<uint8_t>(DataByte(machine_, bios_data::VideoControl) & ~VideoControlMemoryKept);
  SetDataByte(machine_, bios_data::VideoControl,
              static_cast<uint8_t>(control | (memory_kept ? VideoControlMemoryKept : 0)));
}

// AL the mode with bit 7 as the last set left it, AH the columns, BH the active page.
void VideoBios::ReportMode(platform::Registers& regs) {
  const auto memory_kept =
      static_cast<uint8_t>(DataByte(machine_, bios_data::VideoControl) & VideoControlMemoryKept);
  regs.set_al(static_cast<uint8_t>(mode() | memory_kept));
  regs.set_ah(static_cast<uint8_t>(DataWord(machine_, bios_data::Columns)));
  regs.set_bh(DataByte(machine_, bios_data::ActivePage));
}

}  // namespace pc
