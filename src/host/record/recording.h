// Recordings of a run: the observer that turns composed frames into a GIF (giflib) or a video
// (the ffmpeg program), both on one 640x400 canvas shown at 4:3, and the choice between them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/options.h"
#include "platform/pc/clock.h"
#include "platform/pc/frame.h"

namespace host {

// Takes the frames it wants as they are composed. A file that cannot be written stops the
// machine at once (exit code 1), as a screenshot does, and Finish then tells why.
class Recording : public pc::FrameObserver {
 public:
  // After the run: writes what is still held back and closes the file; gives what went wrong,
  // naming the file, if anything did (and then leaves no file behind).
  virtual std::optional<std::string> Finish() = 0;
  // After a run that failed: stops and removes the file.
  virtual void Abandon() = 0;
};

// The recording that `request` asks for, timed by the machine's `clock` and the display's
// frame period `frame_ps`; or nothing, with `failure` saying why (no ffmpeg, no file).
std::unique_ptr<Recording> OpenRecording(const RecordRequest& request, const pc::Clock& clock,
                                         pc::Picoseconds frame_ps, std::string& failure);

}  // namespace host
