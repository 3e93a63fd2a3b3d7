// Benchmarks of fitting a phone photo to the show's frame: a 4000 x 3000 picture scaled by
// cover and by contain, and the whole conversion into kaax.dat after it.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "converters.h"
#include "picture_fit.h"

namespace {

// Pixels are appended row by row, four bytes each, so the order of the loops and of the values in
// the braces is the image's layout.
kaaxtool::RgbaImage Photo(uint32_t width, uint32_t height) {
  kaaxtool::RgbaImage image{width, height, {}};
  image.rgba.reserve(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Multiplying before dividing keeps the ramp: x = 2000 of 4000 gives 510000 / 4000 = 127,
      // where x / width first would always give 0.
      image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(x * 255 / width),
                                           static_cast<uint8_t>(y * 255 / height),
                                           static_cast<uint8_t>((x ^ y) & 0xFF), 255});
    }
  }
  return image;
}

// Built on the first call and kept, so later calls from either benchmark share one 48,000,000-byte
// image, const because both read it.
const kaaxtool::RgbaImage& PhonePhoto() {
  static const kaaxtool::RgbaImage photo = Photo(4000, 3000);
  return photo;
}

void BM_FitPhoneCoverOrContain(benchmark::State& state) {
  // Argument 0 picks Cover and 1 Contain, matching the label below.
  const kaaxtool::FitChoice choice{state.range(0) ? kaaxtool::Fit::Contain : kaaxtool::Fit::Cover,
                                   {0, 0, 0}};
  for (auto _ : state) benchmark::DoNotOptimize(kaaxtool::FittedToFrame(PhonePhoto(), choice));
  state.SetLabel(state.range(0) ? "contain" : "cover");
}
BENCHMARK(BM_FitPhoneCoverOrContain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Uses the photo and Cover fit of the Arg(0) run above, so the two times compare directly.
void BM_PhonePhotoIntoKaaxDat(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kaaxtool::IntroPictureFromImage(PhonePhoto(), "photo.jpg", {kaaxtool::Fit::Cover, {}}));
  }
}
BENCHMARK(BM_PhonePhotoIntoKaaxDat)->Unit(benchmark::kMillisecond);

}  // namespace
