// Benchmarks of the emulated VGA's beam: pixels written while a frame is being composed, to
// the page on display (each write first asks the beam to catch up) and to a hidden page, and
// frames whose rows the DAC's changes give palettes of their own.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "display/display.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

// An observer that wants every frame, so the beam composes each display period.
class EveryFrame : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
};

// A machine in the unchained layout, page 0 on display and the clock 100 lines into a
// display period, which the beam composes when some observer wants frames; the clock stands
// still while the pixels go out.
struct BeamMachine {
  explicit BeamMachine(bool beam_on) : binding(machine) {
    InitUnchained();
    if (beam_on) machine.vga.AddObserver(&every_frame);
    ShowPage(0);
    while (platform::InPort(0x3DA) & 0x01) {}
    machine.WaitFor(100 * machine.vga.timing().line_ps);
  }
  ~BeamMachine() { machine.vga.RemoveObserver(&every_frame); }  // removing none is no harm
  pc::Machine machine;
  pc::ContractBinding binding;
  EveryFrame every_frame;
};

// The pixels walk a 256 x 128 block of the draw page, as BM_PutPixel's do.
void PutPixels(benchmark::State& state, uint16_t page, bool beam_on) {
  BeamMachine pc(beam_on);
  SetDrawPage(page);
  uint16_t n = 0;
  for (auto _ : state) {
    PutPixel(static_cast<int16_t>(n & 0xFF), static_cast<int16_t>(n >> 9), static_cast<uint8_t>(n));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PutPixelBeamOff(benchmark::State& state) { PutPixels(state, 0, false); }
BENCHMARK(BM_PutPixelBeamOff);

void BM_PutPixelHiddenPageBeamOn(benchmark::State& state) { PutPixels(state, 1, true); }
BENCHMARK(BM_PutPixelHiddenPageBeamOn);

void BM_PutPixelShownPageBeamOn(benchmark::State& state) { PutPixels(state, 0, true); }
BENCHMARK(BM_PutPixelShownPageBeamOn);

// Whole frames with the beam on, the program setting one DAC entry every `state.range(0)` rows
// of the display period (0: never), as a colour bar down the screen does: what the frames'
// palettes cost beside the frames of one.
void BM_FrameWithDacChanges(benchmark::State& state) {
  BeamMachine pc(true);
  const auto rows_apart = static_cast<uint32_t>(state.range(0));
  const pc::Picoseconds row = 2 * pc.machine.vga.timing().line_ps;  // a row is two scan lines
  constexpr uint32_t Rows = 200;
  uint8_t level = 0;
  for (auto _ : state) {
    while (!(platform::InPort(0x3DA) & 0x01)) {}  // to the display period's end
    while (platform::InPort(0x3DA) & 0x01) {}     // and the next one's start
    for (uint32_t at = 0; rows_apart != 0 && at + rows_apart < Rows; at += rows_apart) {
      pc.machine.WaitFor(rows_apart * row);
      platform::OutPort(0x3C8, 1);
      for (int component = 0; component < 3; ++component) platform::OutPort(0x3C9, level);
      level = static_cast<uint8_t>((level + 1) & 0x3F);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameWithDacChanges)->Arg(0)->Arg(100)->Arg(1);

}  // namespace
