// Screenshots: a composed frame as an exact PNG, 8-bit indexed where its colours fit, and the
// observer that writes the frames a run's --screenshot options ask for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/background_writes.h"
#include "host/options.h"
#include "host/run.h"
#include "images/colour.h"
#include "platform/pc/frame.h"

namespace host {

// The frame's own size and colour indices as they are, and the palette of its 256 DAC entries
// with each 6-bit component widened to 8 bits; a frame whose rows the beam showed with several
// palettes re-indexed into one of the colours it shows, or, past 256 of them, in truecolour
// (pc::ExactlyIndexed). Written as files::OutputFile writes an output: a failure leaves no
// half-written file. Gives nothing on success, else what went wrong, naming the file.
std::optional<std::string> WriteIndexedPng(const pc::Frame& frame,
                                           const std::filesystem::path& file);

// A DAC component (0..63) as an 8-bit one, as every picture kaax writes or shows takes it
// (images::WidenDacLevel, which kaaxtool's pictures use too).
constexpr uint8_t WidenDacComponent(uint8_t value) { return images::WidenDacLevel(value); }

// Writes each requested frame as it is composed. A file that cannot be written stops the
// machine at once (exit code 1), since the run exists for its captures. A FIFO, socket or
// device, which may keep its writer waiting for a reader, is written beside the run and
// waited for at its end, where a stop ends the wait. At the end it says what could not be
// written and which frames never came.
class Screenshots : public RunComponent {
 public:
  explicit Screenshots(std::vector<ScreenshotRequest> requests);

  bool WantsFrame(uint64_t number) const override;
  void OnFrame(const pc::Frame& frame) override;
  void AtEnd(pc::Machine& machine, RunReport& report) override;
  void OnFailure() override;

 private:
  std::vector<ScreenshotRequest> requests_;  // by frame; the written ones are before next_
  size_t next_ = 0;
  std::optional<std::string> failure_;
  files::BackgroundWrites waiting_;  // the screenshots into what may wait
};

}  // namespace host
