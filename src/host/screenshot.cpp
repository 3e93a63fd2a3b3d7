// Screenshots as 8-bit palette PNGs through lodepng, written beside their final name and renamed,
// and the observer that takes the frames of a run's --screenshot options.
#include "host/screenshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>

#include <fmt/format.h>
#include <lodepng.h>

#include "files/atomic_write.h"
#include "platform/pc/machine.h"

namespace host {

namespace {

constexpr unsigned PaletteBitDepth = 8;
constexpr unsigned char Opaque = 255;

}  // namespace

std::optional<std::string> WriteIndexedPng(const pc::Frame& frame, const std::filesystem::path& file) {
  const std::string name = file.string();
  if (frame.width == 0 || frame.height == 0) {
    return fmt::format("cannot write {}: frame {} is empty ({}x{}): the display shows no lines", name,
                       frame.number, frame.width, frame.height);
  }
  lodepng::State state;
  state.encoder.auto_convert = 0;   // keep the indices and the palette exactly as they are
  for (LodePNGColorMode* mode : {&state.info_raw, &state.info_png.color}) {
    mode->colortype = LCT_PALETTE;
    mode->bitdepth = PaletteBitDepth;
    for (const pc::DacColour& colour : frame.palette) {
      lodepng_palette_add(mode, WidenDacComponent(colour.red), WidenDacComponent(colour.green),
                          WidenDacComponent(colour.blue), Opaque);
    }
  }
  std::vector<unsigned char> png;
  if (const unsigned error = lodepng::encode(png, frame.pixels, frame.width, frame.height, state)) {
    return fmt::format("cannot write {}: PNG encoding failed: {}", name, lodepng_error_text(error));
  }

  if (const int error = files::WriteFileAtomically(file, png)) {
    return fmt::format("cannot write {}: {}", name, std::strerror(error));
  }
  return std::nullopt;
}

Screenshots::Screenshots(std::vector<ScreenshotRequest> requests) : requests_(std::move(requests)) {
  std::stable_sort(requests_.begin(), requests_.end(),
                   [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.frame < b.frame; });
}

bool Screenshots::WantsFrame(uint64_t number) const {
  return next_ < requests_.size() && requests_[next_].frame == number;
}

void Screenshots::OnFrame(const pc::Frame& frame) {
  while (next_ < requests_.size() && requests_[next_].frame == frame.number) {
    const ScreenshotRequest& request = requests_[next_++];
    failure_ = WriteIndexedPng(frame, request.file);
    if (failure_) throw pc::MachineStopped{ExitHostFailure};
  }
}

void Screenshots::AtEnd(pc::Machine& /*machine*/, RunReport& report) {
  if (failure_) {
    report.Fail(*failure_);
    return;
  }
  // A failed write stopped the run with its own request counted as taken.
  for (size_t i = next_; i < requests_.size(); ++i) {
    report.Say(fmt::format("no screenshot {}: the run ended before frame {}, after {} retraces",
                           requests_[i].file.string(), requests_[i].frame, report.frame_count()));
  }
}

}  // namespace host
