// The VGA's I/O port numbers, the one list the machine, the real-PC checks and the tests share.
// Freestanding (only <cstdint>), so the 16-bit programs built for a real PC include it as well.
#pragma once

#include <cstdint>

namespace pc::vga {

// Inline, so that the machine names them as pc::vga's own and a check or a test's program takes
// them alone with `using namespace pc::vga::ports`.
inline namespace ports {

constexpr uint16_t AttributeIndexPort = 0x3C0;   // index and data, alternately (flip-flop)
constexpr uint16_t AttributeReadPort = 0x3C1;    // data of the selected attribute register
constexpr uint16_t MiscOutputWritePort = 0x3C2;  // write: misc output; read: input status 0
constexpr uint16_t InputStatus0Port = 0x3C2;
constexpr uint16_t SequencerIndexPort = 0x3C4;
constexpr uint16_t SequencerDataPort = 0x3C5;
constexpr uint16_t DacPelMaskPort = 0x3C6;
constexpr uint16_t DacReadIndexPort = 0x3C7;  // write: read index; read: DAC state
constexpr uint16_t DacWriteIndexPort = 0x3C8;
constexpr uint16_t DacDataPort = 0x3C9;
constexpr uint16_t FeatureControlReadPort = 0x3CA;
constexpr uint16_t MiscOutputReadPort = 0x3CC;
constexpr uint16_t GraphicsIndexPort = 0x3CE;
constexpr uint16_t GraphicsDataPort = 0x3CF;
constexpr uint16_t CrtcIndexColourPort = 0x3D4;  // 3B4h when misc output bit 0 is clear
constexpr uint16_t CrtcDataColourPort = 0x3D5;
constexpr uint16_t InputStatus1ColourPort = 0x3DA;
constexpr uint16_t CrtcIndexMonoPort = 0x3B4;
constexpr uint16_t CrtcDataMonoPort = 0x3B5;
constexpr uint16_t InputStatus1MonoPort = 0x3BA;

}  // namespace ports

}  // namespace pc::vga
