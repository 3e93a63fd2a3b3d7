// Benchmarks of the frontends' picture scaler on the show's own frames (ten seconds of it, from
// the slide-in's end): the window's default area, and a browser canvas, sharp and nearest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/scaler.h"
#include "show_frames.h"

namespace {

const std::vector<pc::Frame>& ShowFrameList() {
  static const std::vector<pc::Frame> frames = bench::ComposeShowFrames(KAAX_DATA_FOLDER);
  return frames;  // the build's own kaax.dat and kaax.ovr
}

// Arguments: area width, height, and 0 for sharp, 1 for nearest.
void BM_ScaleShowFrames(benchmark::State& state) {
  const std::vector<pc::Frame>& frames = ShowFrameList();
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const auto scaling = state.range(2) == 0 ? frontend::Scaling::Sharp : frontend::Scaling::Nearest;
  std::vector<uint32_t> area(static_cast<size_t>(width) * height);
  frontend::PictureScaler scaler;
  size_t next = 0;
  // What a display takes of each draw: the rectangles, and the share of the area they cover.
  double rects = 0, covered = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        scaler.Draw(frames[next], scaling, width, height, area.data(), width, false));
    next = (next + 1) % frames.size();
    rects += static_cast<double>(scaler.changed().size());
    for (const frontend::AreaRect& rect : scaler.changed())
      covered += static_cast<double>(rect.w) * rect.h;
  }
  const auto draws = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));  // frames
  state.counters["rects"] = rects / draws;
  state.counters["area_share"] = covered / (draws * width * height);
  // What the show changes from frame to frame: the frames whose palette differs from the last
  // one's, and the frame rows whose pixels do, a frame.
  double palettes = 0, rows = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    palettes += std::memcmp(frames[i].palette.data(), frames[i - 1].palette.data(),
                            sizeof frames[i].palette) != 0
                    ? 1
                    : 0;
    for (int y = 0; y < frames[i].height; ++y) {
      const auto row = [&](const pc::Frame& f) { return f.pixels.begin() + y * f.width; };
      rows +=
          std::equal(row(frames[i]), row(frames[i]) + frames[i].width, row(frames[i - 1])) ? 0 : 1;
    }
  }
  state.counters["new_palettes"] = palettes / static_cast<double>(frames.size() - 1);
  state.counters["changed_rows"] = rows / static_cast<double>(frames.size() - 1);
}
// The window's default on a 1024x768 screen, a full-HD window, a canvas at a whole factor, and
// the page's own canvas in a 1024x768 browser window.
BENCHMARK(BM_ScaleShowFrames)
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->Args({1440, 1080, 0})
    ->Args({960, 720, 0})
    ->Args({977, 732, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
