// Benchmarks of kaaxtool's picture side: quantising the default scene and a grainy picture of
// many colours, with and without dithering, and writing and decoding a full-screen PCX.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pcx.h"
#include "picture_colours.h"
#include "picture_scene.h"
#include "quantise.h"

namespace {

// Smooth fields of colour with grain on top: tens of thousands of 6-bit colours.
kaaxtool::RgbPicture Grainy(uint32_t width, uint32_t height) {
  kaaxtool::RgbPicture picture;
  picture.width = width;
  picture.height = height;
  // A fixed seed gives every run the same picture, so timings can be compared.
  uint32_t state = 7;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top five bits, 0 to 31, are taken because the low bits of such a generator repeat
      // after short cycles. The first step from seed 7 gives 1025555898, so the first grain is 7
      // and the first pixel is (7, 14, 71).
      const auto grain = static_cast<int>(state >> 27);
      // The mask lets bright red and green wrap to dark: at x = 319 of 320 the ramp is 254, and a
      // grain of 31 makes 285, stored as 29. Blue peaks at 126 + 64 + 31 = 221 and does not wrap.
      picture.pixels.push_back(
          {static_cast<uint8_t>((x * 255 / width + grain) & 0xFF),
           static_cast<uint8_t>((y * 255 / height + grain * 2) & 0xFF),
           static_cast<uint8_t>(((x + y) * 127 / (width + height) + 64 + grain) & 0xFF)});
    }
  }
  return picture;
}

void BM_QuantiseDefaultScene(benchmark::State& state) {
  // Drawn before the loop, so that only the quantising is timed; BM_DrawDuskScene times the
  // drawing.
  const kaaxtool::RgbPicture scene = kaaxtool::DrawDuskScene();
  kaaxtool::QuantiseOptions options;
  options.fixed = kaaxtool::ShowFixedEntries();
  options.dither = state.range(0) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(kaaxtool::Quantise(scene, options));
}
BENCHMARK(BM_QuantiseDefaultScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_QuantiseGrainy(benchmark::State& state) {
  const auto width = static_cast<uint32_t>(state.range(0));
  // Height follows from width at 8:5, so 320 gives 200 rows and 640 gives 400.
  const kaaxtool::RgbPicture picture = Grainy(width, width * 5 / 8);
  kaaxtool::QuantiseOptions options;
  options.dither = state.range(1) != 0;
  for (auto _ : state) benchmark::DoNotOptimize(kaaxtool::Quantise(picture, options));
  // Items are pixels, 64000 per iteration at width 320, which makes the rates of the two sizes
  // comparable.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(picture.pixels.size()));
}
BENCHMARK(BM_QuantiseGrainy)
    ->Args({320, 0})
    ->Args({320, 1})
    ->Args({640, 0})
    ->Unit(benchmark::kMillisecond);

void BM_DrawDuskScene(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kaaxtool::DrawDuskScene());
}
BENCHMARK(BM_DrawDuskScene)->Unit(benchmark::kMillisecond);

void BM_EncodeAndDecodePcx(benchmark::State& state) {
  const kaaxtool::IndexedPicture picture = kaaxtool::DefaultPicture();
  for (auto _ : state) {
    // Encoding and decoding share one timing, including the allocation of the file's bytes;
    // nothing goes to disk.
    const std::vector<uint8_t> file = kaaxtool::EncodePcx(picture);
    benchmark::DoNotOptimize(kaaxtool::DecodeAsLoader(file, "kaax.dat"));
  }
  // A pixel counts once per round trip, although it is both encoded and decoded.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(picture.pixels.size()));
}
BENCHMARK(BM_EncodeAndDecodePcx)->Unit(benchmark::kMicrosecond);

}  // namespace
