// The GIF recording: every second composed frame through giflib on the 640x400 canvas, with
// delays in hundredths of a second that add up to the run's real time.
#pragma once

#include <gif_lib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "host/record/canvas.h"
#include "host/record/recording.h"

namespace host {

// GIF delays for frames that start at given machine times: each delay is the rounded time to
// the next start minus what the delays so far add up to, so rounding never drifts; viewers
// slow down delays under 2 cs, so none is shorter and the next ones give the time back.
class GifDelays {
 public:
  static constexpr uint16_t ShortestCs = 2;
  explicit GifDelays(pc::Picoseconds start) : start_(start) {}
  // The delay of the frame that ends at `end`.
  uint16_t Until(pc::Picoseconds end);

 private:
  pc::Picoseconds start_;
  uint64_t written_cs_ = 0;
};

class GifRecording : public Recording {
 public:
  static constexpr uint64_t FrameStep = 2;  // every second frame: about 35 a second

  GifRecording(std::filesystem::path file, const pc::Clock& clock, pc::Picoseconds frame_ps);
  ~GifRecording() override;
  // Opens the output, as files::OutputFile does: a file is made beside the name and takes its
  // place at Finish. Gives what went wrong, with its reason, if it cannot.
  std::optional<std::string> Open();

  // Frames 1, 3, 5, ...
  bool WantsFrame(uint64_t number) const override { return number % FrameStep == 1; }
  void OnFrame(const pc::Frame& frame) override;
  std::optional<std::string> Finish() override;
  void Abandon() override;

 private:
  struct Held {  // the last frame taken, written once its delay is known
    std::vector<uint8_t> canvas;
    std::array<pc::DacColour, 256> palette;
    pc::Picoseconds start;
  };
  void Write(const Held& held, uint16_t delay_cs);
  // giflib's output function: the bytes to the output, or 0 with the errno kept.
  static int WriteToOutput(GifFileType* gif, const GifByteType* bytes, int count);
  // What giflib's last error stands for: the write's own reason when a write failed.
  std::string GifFailure(int error) const;
  void Fail(std::string what);
  void Close();

  std::filesystem::path file_;
  files::OutputFile output_;
  int write_error_ = 0;
  const pc::Clock& clock_;
  pc::Picoseconds frame_ps_;
  GifFileType* gif_ = nullptr;
  CanvasFitter fitter_;
  std::optional<Held> held_;
  Held spare_;           // the buffers of the frame before, reused
  pc::Frame reindexed_;  // a frame of several palettes in one (pc::InOnePalette)
  std::optional<GifDelays> delays_;
  std::vector<uint8_t> shown_;  // the canvas as a viewer has it after the frames written
  std::array<pc::DacColour, 256> shown_palette_{};
  std::array<pc::DacColour, 256> global_palette_{};
  bool first_written_ = false;
  std::optional<std::string> failure_;
};

}  // namespace host
