// Benchmarks of the show: the bob work of one frame-loop pass (six MoveBob on the hidden page),
// a whole pass with its light tick and page flip, and the program from the VGA check to the
// farewell on the virtual clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/show/test_picture.h"
#include "bobs/bobs.h"
#include "display/display.h"
#include "lights/lights.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "show/intro.h"
#include "show/show.h"

namespace {

pc::MachineOptions OptionsAt(uint32_t cycles) {
  pc::MachineOptions options;
  options.cycles = cycles;
  return options;
}

// A machine in the unchained layout with six bobs standing on pages 0 and 1 as the show sets
// them up, with fixed start rows and speeds.
struct BobStage {
  explicit BobStage(uint32_t cycles = pc::NoCpuTime)
      : machine(OptionsAt(cycles)), binding(machine) {
    InitUnchained();
    const int blocks[] = {1, 2, 2, 0, 3, 4};
    const int16_t rows[] = {30, 75, 120, 161, 50, 100};
    BobImage* images[6];
    for (int i = 0; i < 6; ++i) {
      images[i] = i == 2 ? images[1]
                         : BuildImage(ArtTable[blocks[i]].bytes, ArtRows, 2,
                                      static_cast<int16_t>(i * 30), 'A', 60);
      const int n = i + 1;
      Bob* bob = CreateBob(images[i], 3, static_cast<int16_t>(n % 3 * 100),
                           static_cast<int16_t>(60 + n / 3 * 30));
      const auto x = static_cast<int16_t>(53 * i + 6);
      const auto dy = static_cast<int16_t>(2 * (1 + i % 4));
      PlaceBob(*bob, x, rows[i], x, static_cast<int16_t>(rows[i] - dy / 2));
      Motions[i] = BobMotion{bob, {0, 0}, {dy, dy}};
    }
  }
  void MoveAll(uint8_t page) {
    for (BobMotion& motion : Motions) {
      const uint8_t edges = MoveBob(*motion.bob, page, motion.dx[page], motion.dy[page]);
      if (edges & (TopEdge | BottomEdge)) motion.dy[page] = static_cast<int16_t>(-motion.dy[page]);
    }
  }
  pc::Machine machine;
  pc::ContractBinding binding;
};

void BM_PassBobMoves(benchmark::State& state) {
  BobStage stage;
  uint8_t page = 1;
  for (auto _ : state) {
    stage.MoveAll(page);
    page ^= 1;
  }
  state.SetItemsProcessed(state.iterations());  // passes
}
BENCHMARK(BM_PassBobMoves);

// The same with the CPU's time charged at DOSBox's default speed, the clock moving through the
// card's events as the copies go.
void BM_PassBobMovesAtDefaultCycles(benchmark::State& state) {
  BobStage stage(pc::DefaultCycles);
  uint8_t page = 1;
  for (auto _ : state) {
    stage.MoveAll(page);
    page ^= 1;
  }
  state.SetItemsProcessed(state.iterations());  // passes
}
BENCHMARK(BM_PassBobMovesAtDefaultCycles);

// A pass without a text change: draw page, light tick, the flip's wait for the retrace on the
// virtual clock, the six moves.
void BM_PassWithFlip(benchmark::State& state) {
  BobStage stage;
  LedTimer = 0;
  LedStep = 0;
  uint8_t page = 1;
  for (auto _ : state) {
    SetDrawPage(page);
    ChaseLights();
    ShowPage(static_cast<uint16_t>(1 - page));
    stage.MoveAll(page);
    page ^= 1;
  }
  state.SetItemsProcessed(state.iterations());  // passes
}
BENCHMARK(BM_PassWithFlip);

// The whole program in a folder holding the test picture and no scroller file; a key typed at
// frame 1000 (about 700 passes into the show) ends it.
void BM_WholeRunToFarewell(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kaax_show_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::vector<uint8_t> picture = kaax_test::TestPictureFile();
  std::ofstream(folder / "kaax.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(picture.data()),
             static_cast<std::streamsize>(picture.size()));
  constexpr uint64_t KeyFrame = 1000;
  uint64_t frames = 0;
  for (auto _ : state) {
    pc::MachineOptions options;
    options.current_directory = folder;
    options.seed = 1;
    pc::Machine machine(options);
    machine.keyboard.PressAt(KeyFrame, pc::Key{0x01, 0x1B});
    benchmark::DoNotOptimize(pc::RunProgram(machine, IntroMain));
    frames += machine.frame_count();
  }
  std::filesystem::remove_all(folder);
  state.counters["frames"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(static_cast<int64_t>(frames));  // frames
}
BENCHMARK(BM_WholeRunToFarewell)->Unit(benchmark::kMillisecond);

}  // namespace
