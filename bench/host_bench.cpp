// Benchmarks of kaax's headless runs: frames per second of a program that only waits for the
// retrace, and the cost of one screenshot of each frame size.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/kaax.h"
#include "host/screenshot.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t InputStatus1 = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;
constexpr uint64_t FramesPerRun = 700;  // ten seconds of the 70 Hz display

// Mode 13h, then a page flip's wait for each retrace, forever.
void WaitForRetracesInMode13h() {
  platform::Registers regs{};
  regs.ax = 0x0013;
  platform::Interrupt(0x10, regs);
  for (;;) {
    while (platform::InPort(InputStatus1) & VerticalRetrace) {}
    while (!(platform::InPort(InputStatus1) & VerticalRetrace)) {}
  }
}

void BM_HeadlessRunFrames(benchmark::State& state) {
  const std::string until = std::to_string(FramesPerRun);
  const std::vector<std::string_view> args = {"--headless", "--until", until};
  for (auto _ : state) {
    std::ostringstream out, err;
    benchmark::DoNotOptimize(host::RunKaax(args, WaitForRetracesInMode13h, out, err));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FramesPerRun));  // frames
}
BENCHMARK(BM_HeadlessRunFrames)->Unit(benchmark::kMillisecond);

void BM_WriteIndexedPng(benchmark::State& state) {
  pc::Frame frame;
  frame.width = static_cast<uint16_t>(state.range(0));
  frame.height = static_cast<uint16_t>(state.range(1));
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x)
      frame.pixels.push_back(static_cast<uint8_t>((x / 8) ^ (y * 3)));
  }
  for (int i = 0; i < 256; ++i)
    frame.palette[i] = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2), 0};
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kaax-bench-" + std::to_string(getpid()) + ".png");
  for (auto _ : state) {
    if (host::WriteIndexedPng(frame, file)) state.SkipWithError("cannot write the screenshot");
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_WriteIndexedPng)->Args({320, 200})->Args({720, 400})->Unit(benchmark::kMillisecond);

}  // namespace
