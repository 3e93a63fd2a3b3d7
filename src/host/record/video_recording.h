// The video recording: every composed frame on the 640x400 canvas, as RGB through a pipe into
// the ffmpeg program, at the display's own frame rate; MP4, WebM or APNG by the file's name.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "host/record/canvas.h"
#include "host/record/recording.h"

namespace host {

// A frame rate as the fraction ffmpeg takes.
struct FrameRate {
  uint64_t numerator, denominator;
};
// The frames per second of a display whose frame lasts `frame_ps`: the simplest fraction within
// ten parts in a billion, its denominator at most 65535 (APNG keeps its delays as 16-bit
// fractions). 70 Hz VGA: 125875/1796, the 25.175 MHz dot clock over 800 dots by 449 lines.
FrameRate FrameRateOf(pc::Picoseconds frame_ps);

// The first executable called `name` in the folders of `search_path` (as $PATH lists them).
std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 std::string_view search_path);

class VideoRecording : public Recording {
 public:
  VideoRecording(std::filesystem::path file, pc::Picoseconds frame_ps);
  ~VideoRecording() override;
  // Opens the output as files::OutputFile does, then starts ffmpeg, found in `search_path`, on
  // the temporary file beside the name (or the device as it is); gives what went wrong if it
  // cannot, before any frame.
  std::optional<std::string> Open(std::string_view search_path);

  bool WantsFrame(uint64_t /*number*/) const override { return true; }
  void OnFrame(const pc::Frame& frame) override;
  std::optional<std::string> Finish() override;
  void Abandon() override;

 private:
  // Closes the pipe and waits for ffmpeg; gives its exit status (-1 when it did not exit).
  int Stop();
  // The last lines ffmpeg wrote on its standard error, for the message that it failed.
  std::string LastMessages() const;

  std::filesystem::path file_;
  files::OutputFile output_;  // ffmpeg writes it by name; in place once ffmpeg ends well
  pc::Picoseconds frame_ps_;
  pid_t ffmpeg_ = -1;
  int pipe_ = -1;
  int messages_ = -1;  // a file of ffmpeg's messages, unnamed, kept until the recording ends
  CanvasFitter fitter_;
  std::vector<uint8_t> canvas_;
  using ColourBytes = std::array<std::array<uint8_t, 3>, 256>;  // a palette as red, green, blue
  std::vector<ColourBytes> colours_;                            // the frame's palettes
  std::vector<uint8_t> rgb_;
  uint64_t frames_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace host
