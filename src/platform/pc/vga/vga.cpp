// The card as the CPU meets it: the port map of 3B0h-3DFh, misc output, the memory window and
// the list of display observers. Not modelled: input status 0's switch sense, feature control.
#include "platform/pc/vga/vga.h"

#include <algorithm>

#include "platform/pc/unmodelled.h"

namespace pc::vga {

namespace {

// The CRTC and status ports of the addressing not in force (3Bxh with colour, 3Dxh with mono),
// which the card leaves alone.
bool IsOtherIoPort(uint16_t port, bool colour_io) {
  if (colour_io)
    return port == CrtcIndexMonoPort || port == CrtcDataMonoPort || port == InputStatus1MonoPort;
  return port == CrtcIndexColourPort || port == CrtcDataColourPort ||
         port == InputStatus1ColourPort;
}

}  // namespace

// The registers the display's timing comes from: the dot clock, the character clock's dots
// and the CRTC's totals, display end and retrace.
bool Vga::ChangesTiming(uint16_t port) const {
  constexpr uint32_t CrtcTimingRegisters = 1u << crtc::HorizontalTotal | 1u << crtc::VerticalTotal |
                                           1u << crtc::Overflow | 1u << crtc::VerticalRetraceStart |
                                           1u << crtc::VerticalRetraceEnd |
                                           1u << crtc::VerticalDisplayEnd;
  if (port == MiscOutputWritePort) return true;
  if (port == SequencerDataPort) return sequencer.index == seq::ClockingMode;
  if (port == (misc.colour_io() ? CrtcDataColourPort : CrtcDataMonoPort))
    return (CrtcTimingRegisters >> crtc.index) & 1;
  return false;
}

uint8_t NoteNoRegister(UnmodelledNotices& unmodelled, const char* unit, uint8_t index,
                       const char* access) {
  unmodelled.Note(unit, index, access);
  return OpenBus;
}

Vga::Vga(Scheduler& scheduler, UnmodelledNotices& unmodelled)
    : sequencer(unmodelled),
      graphics(unmodelled),
      crtc(unmodelled),
      attribute(unmodelled),
      clock_(scheduler.clock()),
      scheduler_(scheduler),
      unmodelled_(unmodelled) {
  window_ = WindowFromRegisters();
  RestartFrame();
}

Vga::~Vga() { scheduler_.Cancel(*this); }  // no event left for a card that is gone

// The CRTC and input status 1 answer at 3Dxh or 3Bxh, as misc output bit 0 selects; the
// other set of ports is open bus. A port of the range behind nothing of the card's is noted.
uint8_t Vga::ReadPort(uint16_t port) {
  switch (port) {
    case AttributeIndexPort: return attribute.ReadIndex();
    case AttributeReadPort: return attribute.ReadData();
    case InputStatus0Port:  // the switch sense and the retrace interrupt: always clear
      unmodelled_.Note("port", port, "read");
      return 0x00;
    case SequencerIndexPort: return sequencer.index;
    case SequencerDataPort: return sequencer.ReadData();
    case DacPelMaskPort: return dac.pel_mask;
    case DacReadIndexPort: return dac.ReadState();
    case DacWriteIndexPort: return dac.write_index;
    case DacDataPort: return dac.ReadData();
    case FeatureControlReadPort: return 0x00;
    case MiscOutputReadPort: return misc.value;
    case GraphicsIndexPort: return graphics.index;
    case GraphicsDataPort: return graphics.ReadData();
    case CrtcIndexColourPort: return misc.colour_io() ? crtc.index : OpenBus;
    case CrtcDataColourPort: return misc.colour_io() ? crtc.ReadData() : OpenBus;
    case InputStatus1ColourPort: return misc.colour_io() ? InputStatus1() : OpenBus;
    case CrtcIndexMonoPort: return misc.colour_io() ? OpenBus : crtc.index;
    case CrtcDataMonoPort: return misc.colour_io() ? OpenBus : crtc.ReadData();
    case InputStatus1MonoPort: return misc.colour_io() ? OpenBus : InputStatus1();
    default: unmodelled_.Note("port", port, "read"); return OpenBus;
  }
}

void Vga::WriteOtherPort(uint16_t port, uint8_t value) {
  if (port == (misc.colour_io() ? CrtcIndexColourPort : CrtcIndexMonoPort)) {
    crtc.index = value & 0x1F;
    return;
  }
  // Any of the rest may change what is on screen: the beam first shows what it has passed
  // as it was, and the display follows the timing the registers now give.
  CatchUpBeam();
  WriteRegister(port, value);
  window_ = WindowFromRegisters();
  if (ChangesTiming(port)) Retune();
  if (beam_on_) WatchRowsAhead();
}

void Vga::WriteRegister(uint16_t port, uint8_t value) {
  if (port == (misc.colour_io() ? CrtcDataColourPort : CrtcDataMonoPort))
    return crtc.WriteData(value);
  switch (port) {
    case SequencerDataPort: sequencer.WriteData(value); break;
    case GraphicsDataPort: graphics.WriteData(value); break;
    case AttributeIndexPort: attribute.Write(value); break;
    case MiscOutputWritePort: misc.Write(value); break;
    case DacPelMaskPort: dac.pel_mask = value; break;
    case DacReadIndexPort: dac.SetReadIndex(value); break;
    case DacWriteIndexPort: dac.SetWriteIndex(value); break;
    case DacDataPort:  // the rows below the beam show it
      dac.WriteData(value);
      ++dac_writes_;
      break;
    default:
      if (!IsOtherIoPort(port, misc.colour_io())) unmodelled_.Note("port", port, "written");
      break;
  }
}

void Vga::AddObserver(FrameObserver* observer) { observers_.push_back(observer); }

void Vga::RemoveObserver(FrameObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace pc::vga
