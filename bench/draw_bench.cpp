// Benchmarks of the draw layer: a text band line of 40 characters, and the show's picture
// (318x186 pixels, run-length coded) loaded from its file onto a page.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "draw/draw.h"
#include "picture/picture.h"
#include "platform/pc/machine.h"

namespace {

void BM_DrawText40(benchmark::State& state) {
  pc::Machine machine;
  pc::ContractBinding binding(machine);
  InitUnchained();
  FontPtr = platform::FarPtr{0, 0};
  const char line[] = "Greetings to everyone who codes at night";  // 40 characters
  static_assert(sizeof line - 1 == 40);
  for (auto _ : state) {
    DrawText(2, 1, 180, NoBackground, line, 40);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 40);
}
BENCHMARK(BM_DrawText40);

// A picture of the show's size with rows of short runs and single pixels, as a photo-like
// picture codes: about 1.4 bytes of data per pixel.
std::vector<uint8_t> ShowSizedPicture() {
  constexpr uint16_t width = 318, height = 186;
  std::vector<uint8_t> bytes(128, 0);
  bytes[0] = 10;
  bytes[1] = 5;
  bytes[2] = 1;
  bytes[3] = 8;
  bytes[8] = static_cast<uint8_t>(width - 1);
  bytes[9] = static_cast<uint8_t>((width - 1) >> 8);
  bytes[10] = static_cast<uint8_t>(height - 1);
  bytes[11] = static_cast<uint8_t>((height - 1) >> 8);
  bytes[65] = 1;
  bytes[66] = static_cast<uint8_t>(width);
  bytes[67] = static_cast<uint8_t>(width >> 8);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width;) {
      seed = seed * 1103515245u + 12345u;
      const auto colour = static_cast<uint8_t>(seed >> 16);
      const int run = std::min<int>(static_cast<int>((seed >> 8) & 3) + 1, width - x);
      if (run > 1 || colour >= 0xC0) {
        bytes.push_back(static_cast<uint8_t>(0xC0 | run));
      }
      bytes.push_back(colour);
      x += run;
    }
  }
  bytes.push_back(12);
  for (int i = 0; i < 768; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

void BM_LoadPicture(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("kaax_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  {
    const auto bytes = ShowSizedPicture();
    std::ofstream out(folder / "kaax.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  pc::MachineOptions options;
  options.current_directory = folder;
  // Each load takes a palette table from the never-freed heap: a fresh machine now and then.
  constexpr int loads_per_machine = 256;
  std::unique_ptr<pc::Machine> machine;
  std::unique_ptr<pc::ContractBinding> binding;
  int loads = loads_per_machine;
  for (auto _ : state) {
    if (loads == loads_per_machine) {
      state.PauseTiming();
      binding.reset();
      machine = std::make_unique<pc::Machine>(options);
      binding = std::make_unique<pc::ContractBinding>(*machine);
      InitUnchained();
      loads = 0;
      state.ResumeTiming();
    }
    LoadPicture("kaax.dat", 1, 14);
    ++loads;
  }
  binding.reset();
  machine.reset();
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * 318 * 186);
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);

}  // namespace
