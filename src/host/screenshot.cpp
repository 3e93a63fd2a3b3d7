// Screenshots as 8-bit palette PNGs, through the indexed-PNG writer kaaxtool uses too (or
// truecolour, for a frame of more than 256 colours), and the observer that takes the frames of
// a run's --screenshot options.
#include "host/screenshot.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fmt/format.h>

#include "files/destination.h"
#include "files/output_file.h"
#include "images/indexed_png.h"
#include "platform/pc/frame_colours.h"
#include "platform/pc/machine.h"

namespace host {

namespace {

// The frame's PNG, or nothing with `failure` saying why, naming `file`.
std::optional<std::vector<uint8_t>> EncodeFrame(const pc::Frame& frame,
                                                const std::filesystem::path& file,
                                                std::string& failure) {
  if (frame.width == 0 || frame.height == 0) {
    failure = fmt::format("cannot write {}: frame {} is empty ({}x{}): the display shows no lines",
                          file.string(), frame.number, frame.width, frame.height);
    return std::nullopt;
  }
  // One palette, or several that fit one table of 256, keep the frame's indices; more colours
  // than that are written as they show.
  pc::Frame reindexed;
  std::string encoding;
  std::vector<uint8_t> png;
  if (const pc::Frame* indexed = pc::ExactlyIndexed(frame, reindexed)) {
    std::array<images::Rgb, 256> palette;
    for (size_t i = 0; i < palette.size(); ++i) {
      const pc::DacColour& colour = indexed->palette[i];
      palette[i] = {WidenDacComponent(colour.red), WidenDacComponent(colour.green),
                    WidenDacComponent(colour.blue)};
    }
    png = images::EncodeIndexedPng(indexed->width, indexed->height, indexed->pixels, palette,
                                   encoding);
  } else {
    std::vector<uint8_t> rgb;
    pc::FrameRgb(frame, rgb);
    png = images::EncodeRgbPng(frame.width, frame.height, rgb, encoding);
  }
  if (!encoding.empty()) {
    failure = fmt::format("cannot write {}: {}", file.string(), encoding);
    return std::nullopt;
  }
  return png;
}

// A file is written at once; a FIFO, socket or device may keep a writer waiting for its reader,
// so it is written beside the run. A descriptor of ours (/dev/stdout) is written in its place
// among the program's own lines, as before.
bool MayWait(const std::filesystem::path& file) {
  files::Destination destination;
  if (files::FindDestination(file, destination) != 0) return false;  // Open will say why
  return destination.kind == files::DestinationKind::StraightThrough;
}

}  // namespace

std::optional<std::string> WriteIndexedPng(const pc::Frame& frame,
                                           const std::filesystem::path& file) {
  std::string failure;
  const std::optional<std::vector<uint8_t>> png = EncodeFrame(frame, file, failure);
  if (!png) return failure;
  if (const int error = files::WriteFile(file, *png)) return files::WriteFailure(file, error);
  return std::nullopt;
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
    if (MayWait(request.file)) {
      std::string failure;
      std::optional<std::vector<uint8_t>> png = EncodeFrame(frame, request.file, failure);
      if (png) {
        waiting_.Add(request.file, std::move(*png));
        continue;
      }
      failure_ = failure;
    } else {
      failure_ = WriteIndexedPng(frame, request.file);
    }
    if (failure_) throw pc::MachineStopped{ExitHostFailure};
  }
}

void Screenshots::AtEnd(pc::Machine& /*machine*/, RunReport& report) {
  if (failure_) {
    waiting_.Cancel();
    report.Fail(*failure_);
    return;
  }
  // What waits for a reader is waited for now; a stop ends the wait.
  for (const files::BackgroundWrites::Result& result : waiting_.Finish()) {
    if (result.error == EINTR) {
      report.FellShort(
          fmt::format("no screenshot {}: the run was stopped before it could be "
                      "written",
                      result.path.string()));
    } else if (result.error != 0) {
      report.Fail(files::WriteFailure(result.path, result.error));
      return;
    }
  }
  // A failed write stopped the run with its own request counted as taken.
  // A screenshot asked for and never taken is an output that could not be written.
  for (size_t i = next_; i < requests_.size(); ++i) {
    report.FellShort(
        fmt::format("no screenshot {}: the run ended before frame {}, after {} retraces",
                    requests_[i].file.string(), requests_[i].frame, report.frame_count()));
  }
}

void Screenshots::OnFailure() { waiting_.Cancel(); }

}  // namespace host
