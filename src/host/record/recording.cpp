// Choosing the recording a --record FILE asks for, and starting it.
#include "host/record/recording.h"

#include <cstdlib>

#include "host/record/gif_recording.h"
#include "host/record/video_recording.h"

namespace host {

// Opens either kind before handing it over, so the caller never holds a recording that failed to
// open; on success `failure` is left untouched.
std::unique_ptr<Recording> OpenRecording(const RecordRequest& request, const pc::Clock& clock,
                                         pc::Picoseconds frame_ps, std::string& failure) {
  if (request.kind == RecordingKind::Gif) {
    auto gif = std::make_unique<GifRecording>(request.file, clock, frame_ps);
    if (std::optional<std::string> wrong = gif->Open()) {
      failure = std::move(*wrong);
      return nullptr;
    }
    return gif;
  }
  // Needs no clock, since ffmpeg is given one constant rate worked out from `frame_ps`.
  auto video = std::make_unique<VideoRecording>(request.file, frame_ps);
  // Only an unset PATH gets the fallback; an empty one is passed on, and FindProgram then looks in
  // the current folder.
  const char* path = std::getenv("PATH");
  if (std::optional<std::string> wrong = video->Open(path != nullptr ? path : "/usr/bin:/bin")) {
    failure = std::move(*wrong);
    return nullptr;
  }
  return video;
}

}  // namespace host
