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

#include "frontend/scaling.h"
#include "host/exit_codes.h"
#include "host/intro_folder.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace host {

// One --screenshot FRAME:FILE.png.
struct ScreenshotRequest {
  uint64_t frame;
  std::filesystem::path file;
};

// One --record FILE: what the run's frames become.
enum class RecordingKind {
  Gif,    // through giflib, every second frame
  Video,  // .mp4, .webm or .apng through the ffmpeg program, every frame
};
struct RecordRequest {
  std::filesystem::path file;
  RecordingKind kind;
};

// How the window fits the frame into its picture area.
using WindowScaling = frontend::Scaling;
enum class PictureAspect {
  FourThree,  // the 4:3 of a VGA monitor: a 320x200 pixel is 1.2 times as tall as wide
  Square,     // every frame pixel square: 320x200 as 16:10
};

// One --dump PASSES:FILE: the display dump after PASSES passes of the frame loop (dump.h).
struct DumpRequest {
  uint32_t passes;
  std::filesystem::path file;
};

// The window's options.
struct WindowOptions {
  WindowScaling scale = WindowScaling::Sharp;
  PictureAspect aspect = PictureAspect::FourThree;
  bool fullscreen = false;
  bool leds = true;                                // the strip with the keyboard's three LEDs
  std::optional<std::filesystem::path> frame_log;  // when each frame was composed and shown
};

// One --key FRAME:KEY.
struct KeyRequest {
  uint64_t frame;
  pc::Key key;
};

struct KaaxOptions {
  // The machine as the options build it (--machine, --seed, --cycles); the frontend adds its
  // clock and the streams. The program's work runs at DOSBox's default speed unless told.
  pc::MachineOptions machine = [] {
    pc::MachineOptions defaults;
    defaults.cycles = pc::DefaultCycles;
    return defaults;
  }();
  bool headless = false;
  std::optional<std::filesystem::path> intro_folder;  // --dir: where the intro runs
  std::optional<uint64_t> until_frame;                // stop once this frame has been composed
  std::vector<ScreenshotRequest> screenshots;         // in command-line order
  std::vector<KeyRequest> keys;     // pressed at the start of their frame's retrace
  bool trace_leds = false;          // each LED change on standard error
  bool trace_unmodelled = false;    // what the machine does not model, on standard error
  std::optional<DumpRequest> dump;  // display memory after a pass count (dump.h)
  std::optional<std::filesystem::path> pass_sums;  // hashes of it after every pass up to the dump
  std::optional<std::filesystem::path> timing;     // the frame loop's missed retraces (--timing)
  std::optional<RecordRequest> record;             // the run's frames into a GIF or a video
  WindowOptions window;                            // a headless run takes no notice of them
  // The folder chosen for the intro and where kaax looked: RunKaax sets it from intro_folder.
  IntroFolderSearch intro_search;
};

// What the command line asks for: a run with `options`, or nothing more to do (help or
// version printed, or a usage error reported) and kaax ends with `exit_code`.
struct CommandLine {
  std::optional<KaaxOptions> options;
  int exit_code = 0;
};

// `args` are the arguments after the program's name. Help and version go to `out`, usage
// errors to `err` as one line naming the option and what is wrong with it.
CommandLine ReadCommandLine(std::span<const std::string_view> args, std::ostream& out,
                            std::ostream& err);

// The long name of every option kaax declares ("--headless", ...), --help and --version among
// them, in --help's order: what the help, the manual page and the README are held to.
std::vector<std::string> DeclaredOptionNames();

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
