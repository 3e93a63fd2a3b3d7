// Screenshots as 8-bit palette PNGs, through the indexed-PNG writer kaaxtool uses too, and the
// observer that takes the frames of a run's --screenshot options.
#include "host/screenshot.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "images/indexed_png.h"
#include "platform/pc/machine.h"

namespace host {

std::optional<std::string> WriteIndexedPng(const pc::Frame& frame,
                                           const std::filesystem::path& file) {
  if (frame.width == 0 || frame.height == 0) {
    return fmt::format("cannot write {}: frame {} is empty ({}x{}): the display shows no lines",
                       file.string(), frame.number, frame.width, frame.height);
  }
  std::array<images::Rgb, 256> palette;
  for (size_t i = 0; i < palette.size(); ++i) {
    const pc::DacColour& colour = frame.palette[i];
    palette[i] = {WidenDacComponent(colour.red), WidenDacComponent(colour.green),
                  WidenDacComponent(colour.blue)};
  }
  return images::WriteIndexedPng(file, frame.width, frame.height, frame.pixels, palette);
}

Screenshots::Screenshots(std::vector<ScreenshotRequest> requests) : requests_(std::move(requests)) {
  std::stable_sort(
      requests_.begin(), requests_.end(),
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
  // A screenshot asked for and never taken is an output that could not be written.
  for (size_t i = next_; i < requests_.size(); ++i) {
    report.FellShort(
        fmt::format("no screenshot {}: the run ended before frame {}, after {} retraces",
                    requests_[i].file.string(), requests_[i].frame, report.frame_count()));
  }
}

}  // namespace host
