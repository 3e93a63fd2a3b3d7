// kaax's command line: the options a run takes, declared with their help text in options.cpp,
// and the reading of the command line into them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/dump.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video_bios.h"

namespace host {

// Exit codes of kaax itself; any other code is the program's own.
constexpr int ExitHostFailure = 1;       // kaax could not do what it was asked (a capture unwritten)
constexpr int ExitUsage = 2;             // the command line was wrong, or there is no display for a window
constexpr int ExitStoppedByUntil = 124;  // --until ended a program that was still running

// One --screenshot FRAME:FILE.png.
struct ScreenshotRequest {
  uint64_t frame;
  std::filesystem::path file;
};

// One --record FILE: what the run's frames become.
enum class RecordingKind {
  Gif,     // through giflib, every second frame
  Video,   // .mp4, .webm or .apng through the ffmpeg program, every frame
};
struct RecordRequest {
  std::filesystem::path file;
  RecordingKind kind;
};

// How the window fits the frame into its picture area.
enum class WindowScaling {
  Sharp,     // whole multiples of the frame's pixels, then a smooth last step to the area
  Nearest,   // straight to the area, each window pixel from its nearest frame pixel
};
enum class PictureAspect {
  FourThree,   // the 4:3 of a VGA monitor: a 320x200 pixel is 1.2 times as tall as wide
  Square,      // every frame pixel square: 320x200 as 16:10
};

// One --key FRAME:KEY.
struct KeyRequest {
  uint64_t frame;
  pc::Key key;
};

struct KaaxOptions {
  bool headless = false;
  std::optional<uint64_t> until_frame;         // stop once this frame has been composed
  std::vector<ScreenshotRequest> screenshots;  // in command-line order
  pc::CardKind machine = pc::CardKind::Vga;
  std::vector<KeyRequest> keys;                // pressed at the start of their frame's retrace
  bool trace_leds = false;                     // each LED change on standard error
  std::optional<uint32_t> seed;                // replaces the time-of-day random seed
  std::optional<DumpRequest> dump;             // display memory after a pass count (dump.h)
  std::optional<RecordRequest> record;         // the run's frames into a GIF or a video
  // The window's options; a headless run takes no notice of them.
  WindowScaling scale = WindowScaling::Sharp;
  PictureAspect aspect = PictureAspect::FourThree;
  bool fullscreen = false;
  bool leds = true;                            // the strip with the keyboard's three LEDs
  std::optional<std::filesystem::path> frame_log;   // when each frame was composed and shown
};

// What the command line asks for: a run with `options`, or nothing more to do (help or
// version printed, or a usage error reported) and kaax ends with `exit_code`.
struct CommandLine {
  std::optional<KaaxOptions> options;
  int exit_code = 0;
};

// `args` are the arguments after the program's name. Help and version go to `out`, usage
// errors to `err` as one line naming the option and what is wrong with it.
CommandLine ReadCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

// The FRAME of the FRAME:... arguments: a whole number from 1 (frames count retraces since
// power-on, so there is no frame 0). Gives nothing for anything else.
std::optional<uint64_t> ParseFrameNumber(std::string_view text);

// A FRAME:VALUE argument split at its first colon, for every option that names a frame.
struct FrameArgument {
  uint64_t frame;
  std::string value;
};
// Throws std::invalid_argument saying what is wrong, in words meant for the user.
FrameArgument ParseFrameArgument(std::string_view text, std::string_view value_name);

}  // namespace host
