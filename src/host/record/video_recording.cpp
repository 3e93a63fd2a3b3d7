// Video recording through the ffmpeg program: raw RGB frames on its standard input, the
// display's exact rate, the canvas's 5:6 pixels so players show 4:3. ffmpeg runs in a process
// group of its own, so a terminal's Ctrl+C reaches kaax alone, which then finishes the file.
#include "host/record/video_recording.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "host/screenshot.h"
#include "platform/pc/machine.h"

extern char** environ;

namespace host {

namespace {

constexpr uint64_t LargestDenominator = 65535;
// A frame's picoseconds are rounded from a line's, which the dot clock does not divide: a few
// parts in a billion.
constexpr long double CloseEnough = 1e-8L;
constexpr size_t BytesPerPixel = 3;
constexpr size_t MessageLinesShown = 5;  // of ffmpeg's own, when it fails
constexpr off_t MessageTailBytes = 4096;

// The encoder settings for each kind of file: quality a viewer cannot tell from the frames,
// at a speed that keeps up with the window.
std::vector<std::string> EncoderArguments(const std::string& extension) {
  if (extension == ".mp4") {
    return {"-c:v",     "libx264", "-preset",   "veryfast",   "-crf", "16",
            "-pix_fmt", "yuv420p", "-movflags", "+faststart", "-f",   "mp4"};
  }
  if (extension == ".webm") {
    return {"-c:v", "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8",  "-crf",
            "24",   "-b:v",       "0",         "-pix_fmt", "yuv420p",   "-f", "webm"};
  }
  return {"-c:v", "apng", "-plays", "0", "-f", "apng"};
}

std::string LowerExtension(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

FrameRate FrameRateOf(pc::Picoseconds frame_ps) {
  // Continued fraction of PicosecondsPerSecond / frame_ps, stopped at the first convergent
  // closer than the picosecond clock itself resolves a frame, or before the denominator grows
  // past what APNG can hold. The first gives back the dot clock's own fraction.
  uint64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  uint64_t num = pc::PicosecondsPerSecond, den = frame_ps == 0 ? 1 : frame_ps;
  const long double exact = static_cast<long double>(num) / static_cast<long double>(den);
  while (den != 0) {
    const uint64_t a = num / den;
    const uint64_t p2 = a * p1 + p0, q2 = a * q1 + q0;
    if (q2 > LargestDenominator) break;
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
    if (std::fabs(static_cast<long double>(p1) / q1 - exact) < exact * CloseEnough) break;
    const uint64_t rest = num % den;
    num = den;
    den = rest;
  }
  return FrameRate{p1, q1};
}

std::optional<std::filesystem::path> FindProgram(std::string_view name,
                                                 std::string_view search_path) {
  size_t start = 0;
  while (start <= search_path.size()) {
    const size_t end = std::min(search_path.find(':', start), search_path.size());
    const std::string_view folder = search_path.substr(start, end - start);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? "." : folder) / name;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(candidate, ignored) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

VideoRecording::VideoRecording(std::filesystem::path file, pc::Picoseconds frame_ps)
    : file_(std::move(file)), frame_ps_(frame_ps) {}

VideoRecording::~VideoRecording() {
  Stop();
  if (messages_ >= 0) ::close(messages_);
}

std::optional<std::string> VideoRecording::Open(std::string_view search_path) {
  const std::string extension = LowerExtension(file_);
  const std::optional<std::filesystem::path> ffmpeg = FindProgram("ffmpeg", search_path);
  if (!ffmpeg) {
    return fmt::format(
        "cannot record {}: {} recordings are made by the ffmpeg program, which is not "
        "installed (apt-get install ffmpeg); a .gif recording needs nothing more",
        file_.string(), extension);
  }
  // A file that is refused (write-protected, a folder) is refused before ffmpeg starts; what
  // ffmpeg writes waits beside the name, so a failed recording leaves the old file as it was.
  if (const int error = output_.Open(file_))
    return fmt::format("cannot record {}: {}", file_.string(), files::FailureReason(error));
  const FrameRate rate = FrameRateOf(frame_ps_);
  std::vector<std::string> args = {
      ffmpeg->string(),
      "-hide_banner",
      "-loglevel",
      "error",
      "-nostdin",
      "-xerror",
      "-y",
      "-f",
      "rawvideo",
      "-pixel_format",
      "rgb24",
      "-video_size",
      fmt::format("{}x{}", CanvasWidth, CanvasHeight),
      "-framerate",
      fmt::format("{}/{}", rate.numerator, rate.denominator),
      "-i",
      "pipe:0",
      "-vf",
      fmt::format("setsar={}/{}", CanvasPixelAspectWidth, CanvasPixelAspectHeight)};
  const std::vector<std::string> encoder = EncoderArguments(extension);
  args.insert(args.end(), encoder.begin(), encoder.end());
  // Through the file protocol, so a name with a colon is no protocol of ffmpeg's and one
  // starting with a dash no option.
  args.push_back("file:" + output_.name_to_write().string());

  // ffmpeg's messages go to a file in memory, shown only when it fails.
  messages_ = ::memfd_create("kaax-ffmpeg-messages", MFD_CLOEXEC);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0)
    return fmt::format("cannot record {}: {}", file_.string(), std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  if (messages_ >= 0) posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
  // A process group of its own: the terminal's SIGINT is for kaax, which ends the recording
  // the ordinary way; ffmpeg sees the end of its input and finishes the file.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned =
      posix_spawn(&ffmpeg_, ffmpeg->c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    ffmpeg_ = -1;
    return fmt::format("cannot record {}: cannot start {}: {}", file_.string(), ffmpeg->string(),
                       std::strerror(spawned));
  }
  pipe_ = fds[1];
  // A write after ffmpeg has gone must fail with EPIPE rather than end kaax.
  ::signal(SIGPIPE, SIG_IGN);
  return std::nullopt;
}

void VideoRecording::OnFrame(const pc::Frame& frame) {
  if (pipe_ < 0 || failure_) return;
  fitter_.Fit(frame, canvas_);
  // Each of the frame's palettes as bytes, and each canvas row through its frame row's.
  colours_.resize(frame.palette_count());
  for (size_t n = 0; n < colours_.size(); ++n) {
    const pc::Palette& palette = frame.palette_number(n);
    for (size_t i = 0; i < palette.size(); ++i) {
      colours_[n][i] = {WidenDacComponent(palette[i].red), WidenDacComponent(palette[i].green),
                        WidenDacComponent(palette[i].blue)};
    }
  }
  rgb_.resize(canvas_.size() * BytesPerPixel);
  uint8_t* out = rgb_.data();
  const uint8_t* index = canvas_.data();
  for (uint32_t y = 0; y < CanvasHeight; ++y) {
    const ColourBytes& colours =
        colours_[frame.one_palette() ? 0 : frame.palette_number_of(fitter_.FrameRowOf(y))];
    for (uint32_t x = 0; x < CanvasWidth; ++x) {
      std::memcpy(out, colours[*index++].data(), BytesPerPixel);
      out += BytesPerPixel;
    }
  }
  size_t done = 0;
  while (done < rgb_.size()) {
    const ssize_t written = ::write(pipe_, rgb_.data() + done, rgb_.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      failure_ = fmt::format("cannot record {}: ffmpeg stopped taking frames ({})", file_.string(),
                             written < 0 ? std::strerror(errno) : "no progress");
      throw pc::MachineStopped{ExitHostFailure};
    }
  }
  ++frames_;
}

int VideoRecording::Stop() {
  if (pipe_ >= 0) {
    ::close(pipe_);
    pipe_ = -1;
  }
  if (ffmpeg_ < 0) return -1;
  int status = 0;
  while (::waitpid(ffmpeg_, &status, 0) < 0 && errno == EINTR) {}
  ffmpeg_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> VideoRecording::Finish() {
  const int status = Stop();
  if (!failure_ && frames_ == 0)
    failure_ =
        fmt::format("cannot record {}: the run ended before its first frame", file_.string());
  if (!failure_ && status != 0) {
    failure_ =
        fmt::format("cannot record {}: ffmpeg failed (exit status {})", file_.string(), status);
  }
  // Whatever went wrong, ffmpeg's own last words say why when it failed.
  if (failure_ && status != 0) {
    const std::string messages = LastMessages();
    *failure_ += messages.empty() ? "; ffmpeg said nothing" : "; its last words:\n" + messages;
  }
  if (!failure_) {
    if (const int error = output_.Commit())
      failure_ = fmt::format("cannot record {}: {}", file_.string(), files::FailureReason(error));
  }
  if (failure_) output_.Abandon();
  return failure_;
}

std::string VideoRecording::LastMessages() const {
  if (messages_ < 0) return {};
  const off_t size = ::lseek(messages_, 0, SEEK_END);
  if (size <= 0) return {};
  const off_t start = std::max<off_t>(0, size - MessageTailBytes);
  std::string tail(static_cast<size_t>(size - start), '\0');
  const ssize_t read = ::pread(messages_, tail.data(), tail.size(), start);
  tail.resize(read > 0 ? static_cast<size_t>(read) : 0);
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r')) tail.pop_back();
  // The last few lines, each set off as ffmpeg's.
  std::vector<std::string_view> lines;
  size_t end = tail.size();
  while (end > 0 && lines.size() < MessageLinesShown) {
    const size_t begin = tail.rfind('\n', end - 1);
    const size_t first = begin == std::string::npos ? 0 : begin + 1;
    lines.emplace_back(tail.data() + first, end - first);
    if (begin == std::string::npos) break;
    end = begin;
  }
  std::string shown;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    shown += fmt::format("{}  ffmpeg: {}", shown.empty() ? "" : "\n", *line);
  }
  return shown;
}

void VideoRecording::Abandon() {
  Stop();
  output_.Abandon();
}

}  // namespace host
