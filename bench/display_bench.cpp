// Benchmarks of the display layer: a pixel through the contract, the latch copy of one bob's
// rectangle (as a raw loop and as Blit, plain and masked) and one composed 320x200 frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

// A machine in the unchained layout, bound to the contract for the benchmark's run.
struct UnchainedMachine {
  UnchainedMachine() : binding(machine) { InitUnchained(); }
  pc::Machine machine;
  pc::ContractBinding binding;
};

// The pixels walk a 256 x 128 block, so the loop's own arithmetic stays a mask and a shift.
void BM_PutPixel(benchmark::State& state) {
  UnchainedMachine pc;
  uint16_t n = 0;
  for (auto _ : state) {
    PutPixel(static_cast<int16_t>(n & 0xFF), static_cast<int16_t>(n >> 9), static_cast<uint8_t>(n));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutPixel);

void BM_GetPixel(benchmark::State& state) {
  UnchainedMachine pc;
  uint16_t n = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        GetPixel(static_cast<int16_t>(n & 0xFF), static_cast<int16_t>(n >> 9)));
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPixel);

// The inner loop of a bob's save or restore, written out: 9 bytes by 20 rows, each a read that
// loads the latches and a write that stores them in write mode 1.
void BM_LatchCopyLoop9x20(benchmark::State& state) {
  UnchainedMachine pc;
  platform::OutPortWord(GraphicsIndex,
                        static_cast<uint16_t>(GraphicsMode | ((0x40 | WriteMode1) << 8)));
  platform::OutPortWord(SequencerIndex, static_cast<uint16_t>(MapMask | (AllPlanes << 8)));
  const uint16_t src = VideoSegment + 3 * PageSegments, dst = VideoSegment;
  for (auto _ : state) {
    uint16_t s = 100 / 4, d = 80 * 50 + 160 / 4;
    for (int row = 0; row < 20; ++row) {
      for (int column = 0; column < 9; ++column) {
        platform::PokeByte(dst, d++, platform::PeekByte(src, s++));
      }
      s = static_cast<uint16_t>(s + 71);
      d = static_cast<uint16_t>(d + 71);
    }
  }
  state.SetItemsProcessed(state.iterations() * 180);
}
BENCHMARK(BM_LatchCopyLoop9x20);

void BM_BlitPlain36x20(benchmark::State& state) {
  UnchainedMachine pc;
  for (auto _ : state) Blit(0, 160, 50, 3, 100, 0, 36, 20, nullptr);
  state.SetItemsProcessed(state.iterations() * 180);
}
BENCHMARK(BM_BlitPlain36x20);

void BM_BlitMasked36x20(benchmark::State& state) {
  UnchainedMachine pc;
  std::vector<uint8_t> mask(90);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i * 37);
  for (auto _ : state) Blit(2, 72, 0, 0, 160, 50, 36, 20, mask.data());
  state.SetItemsProcessed(state.iterations() * 180);
}
BENCHMARK(BM_BlitMasked36x20);

void BM_ComposeFrame(benchmark::State& state) {
  UnchainedMachine pc;
  for (int16_t y = 0; y < 200; ++y) {
    for (int16_t x = 0; x < 320; ++x) PutPixel(x, y, static_cast<uint8_t>(x ^ y));
  }
  pc::Frame frame;
  for (auto _ : state) {
    pc.machine.vga.Compose(frame);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(BM_ComposeFrame);

}  // namespace
