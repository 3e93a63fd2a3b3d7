// kaax's options, each declared once with its help text, and the reading of the command line.
// An option that names a frame takes FRAME or FRAME:VALUE, FRAME counting retraces from 1.
#include "host/options.h"

#include "platform/pc/key_names.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <ostream>
#include <stdexcept>

namespace host {

namespace {

// Turns the argument list into a KaaxOptions, or into an exit code when there is nothing to run.
// ReadCommandLine has DeclareCommandLine bind the options to fields of one KaaxOptions, directly
// or through lambdas that run during the parse. The small Read functions turn text into values and
// throw std::invalid_argument in words for the user; ReadArgument adds the option's name, and
// ReadCommandLine prints the result. What depends on two options together waits for ConflictIn,
// after the parse. Output files have their folders checked here, but no file is opened or created.
constexpr std::string_view ScreenshotExtension = ".png";

// Runs `parse` on an option's argument; a std::invalid_argument becomes the usage error that
// names the option and the argument as given.
template <typename Parse>
void ReadArgument(std::string_view option, const std::string& text, Parse parse) {
  try {
    parse(text);
  } catch (const std::invalid_argument& wrong) {
    // CLI::ValidationError is a CLI::ParseError, which ReadCommandLine catches; a bare
    // std::invalid_argument would slip past its handlers. For --seed x the text becomes: --seed
    // "x": N is a whole number from 0 to 4294967295.
    throw CLI::ValidationError(fmt::format("{} \"{}\": {}", option, text, wrong.what()));
  }
}

// Shares ParseFrameNumber with the FRAME:VALUE options, so --until accepts exactly the same
// numbers as they do: 0, an empty text, "+5" and "5 " are all refused.
uint64_t ReadFrame(const std::string& text) {
  const std::optional<uint64_t> frame = ParseFrameNumber(text);
  if (!frame)
    throw std::invalid_argument(
        "FRAME is a whole number from 1 (frames count retraces since power-on)");
  return *frame;
}

std::string LowerCase(std::string text) {
  // std::tolower is undefined for negative values, and a plain char may be negative for bytes
  // above 127, as in accented file names; hence the lambda's unsigned char parameter.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string LowerCaseExtension(const std::filesystem::path& file) {
  return LowerCase(file.extension().string());
}

// Caught now rather than after a long run: a folder that is not there, or that cannot be
// looked at (a link loop in its path, a folder we may not enter).
void RequireFolder(const std::filesystem::path& folder) {
  // Only --dir can bring an empty name here, since RequireFolderOf puts "." in its place first.
  // Without this test the message would speak of a folder with a blank name.
  if (folder.empty()) throw std::invalid_argument("an empty name is no folder");
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(folder, error);
  // Tested before `error`, because a missing folder may set the error code as well and would then
  // get the vaguer "cannot be reached". status follows symbolic links, so a link to a folder
  // passes.
  if (status.type() == std::filesystem::file_type::not_found) {
    throw std::invalid_argument(fmt::format("folder {} does not exist", folder.string()));
  }
  if (error)
    throw std::invalid_argument(
        fmt::format("folder {} cannot be reached: {}", folder.string(), error.message()));
  if (status.type() != std::filesystem::file_type::directory) {
    throw std::invalid_argument(fmt::format("{} is not a folder", folder.string()));
  }
}

// Every option that names an output file checks the file's folder, and that kaax may make a
// file in it.
void RequireFolderOf(const std::filesystem::path& file) {
  // A bare name such as "shot.png" has an empty parent path; it stands for the current folder,
  // which is then checked like any other.
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  RequireFolder(folder);
  // Making a file in a folder takes write and search permission on the folder, so both are asked
  // for. The test looks at the folder only, so a file that already exists in a read-only folder is
  // refused too.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    throw std::invalid_argument(
        fmt::format("folder {} is not writable: {}", folder.string(), std::strerror(errno)));
  }
}

// A file name, not only an ending: ".png" alone names no picture.
void RequireFileName(const std::filesystem::path& file, std::string_view extension) {
  const std::string name = file.filename().string();
  // Only lengths are compared; the caller has checked the ending itself. With ".png" (4
  // characters), "a.png" has 5 and passes, while ".png" has 4 and is refused. With an empty
  // extension only a path without a file name, such as "logs/", is refused.
  if (name.empty() || name.size() <= extension.size()) {
    throw std::invalid_argument(fmt::format("FILE needs a name before {}", extension));
  }
}

ScreenshotRequest ReadScreenshot(const std::string& text) {
  FrameArgument argument = ParseFrameArgument(text, "FILE.png");
  std::filesystem::path file(argument.value);
  // The whole file name is tested, not its extension(), because std::filesystem gives ".png" alone
  // no extension. So ".png" passes here, as "shots/" does by its empty name, and RequireFileName
  // below answers both with the message that fits: a name is missing.
  if (!file.filename().empty() &&
      !LowerCase(file.filename().string()).ends_with(ScreenshotExtension)) {
    throw std::invalid_argument("screenshots are PNG files: FILE must end in .png");
  }
  RequireFileName(file, ScreenshotExtension);
  RequireFolderOf(file);
  return ScreenshotRequest{argument.frame, std::move(file)};
}

RecordRequest ReadRecord(const std::string& text) {
  std::filesystem::path file(text);
  const std::string extension = LowerCaseExtension(file);
  RecordingKind kind = RecordingKind::Video;
  // The ending alone picks the recorder, in any letter case: "Run.GIF" becomes Gif, "run.webm"
  // stays Video. A name that is only ".gif" has no extension for std::filesystem and ends in the
  // error below, so RequireFileName is not needed here.
  if (extension == ".gif") {
    kind = RecordingKind::Gif;
  } else if (extension != ".mp4" && extension != ".webm" && extension != ".apng") {
    throw std::invalid_argument("FILE must end in .gif, .mp4, .webm or .apng");
  }
  RequireFolderOf(file);
  return RecordRequest{std::move(file), kind};
}

// All the text after the first colon is taken as the key's name. A wrong frame is reported before
// a wrong key, since ParseFrameArgument throws first.
KeyRequest ReadKey(const std::string& text) {
  FrameArgument argument = ParseFrameArgument(text, "KEY");
  const std::optional<pc::Key> key = pc::KeyNamed(argument.value);
  if (!key)
    throw std::invalid_argument(
        fmt::format("no key is called {}; KEY is one of {}", argument.value, pc::KeyNameSummary()));
  return KeyRequest{argument.frame, *key};
}

uint32_t ReadSeed(const std::string& text) {
  uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  // from_chars stops at the first character that is no digit and calls that a success, so "12ab"
  // is caught only by stop != end. "-1" fails as no number for an unsigned type, and 4294967296 as
  // out of range.
  if (text.empty() || error != std::errc{} || stop != end)
    throw std::invalid_argument("N is a whole number from 0 to 4294967295");
  return seed;
}

// --cycles: DOSBox's count of instructions a millisecond, or none for the program's work in no
// time at all.
uint32_t ReadCycles(const std::string& text) {
  // Matched exactly, unlike the names that ReadChoice reads: "None" goes on to the number parser
  // and is refused.
  if (text == "none") return pc::NoCpuTime;
  uint32_t cycles = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, cycles);
  // 0 parses as a number, so it needs a test of its own; the upper limit too is tighter than what
  // the uint32_t would hold.
  if (text.empty() || error != std::errc{} || stop != end || cycles == 0 || cycles > pc::MaxCycles)
    throw std::invalid_argument(
        fmt::format("N is a whole number from 1 to {}, or none", pc::MaxCycles));
  return cycles;
}

// The keys of these three maps must be in lower case, because ReadChoice lowers the user's text
// before it looks it up; a key with a capital letter could never be found.
const std::map<std::string, pc::CardKind> MachineNames = {
    {"vga", pc::CardKind::Vga},
    {"ega", pc::CardKind::Ega},
};
const std::map<std::string, WindowScaling> ScalingNames = {
    {"sharp", WindowScaling::Sharp},
    {"nearest", WindowScaling::Nearest},
};
const std::map<std::string, PictureAspect> AspectNames = {
    {"4:3", PictureAspect::FourThree},
    {"square", PictureAspect::Square},
};

// One of a few names, in any case; anything else is answered with the names there are.
template <typename Value>
Value ReadChoice(const std::map<std::string, Value>& names, const std::string& text) {
  const auto found = names.find(LowerCase(text));
  if (found != names.end()) return found->second;
  std::string choices;
  // A std::map runs in key order, not in the order written above, so a wrong --machine is answered
  // with "choose ega or vga". A name added to a map appears in the message by itself.
  for (const auto& [name, value] : names) choices += (choices.empty() ? "" : " or ") + name;
  throw std::invalid_argument(fmt::format("choose {}", choices));
}

std::filesystem::path ReadFolder(const std::string& text) {
  // The folder is checked but returned as typed: a relative path stays relative to the current
  // folder.
  RequireFolder(text);
  return text;
}

DumpRequest ReadDump(const std::string& text) {
  const size_t colon = text.find(':');
  // Refuses "5", ":file" and "5:" alike with the expected form, so the number parser below has at
  // least one character to read and the file name is never empty.
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    throw std::invalid_argument("expected PASSES:FILE");
  uint32_t passes = 0;
  // Parsing ends at the colon: "100:out.bin" gives 100 passes and the file "out.bin", while
  // "1x0:out.bin" stops early and is refused. Unlike a frame number, 0 passes is valid.
  const char* end = text.data() + colon;
  const auto [stop, error] = std::from_chars(text.data(), end, passes);
  if (error != std::errc{} || stop != end)
    throw std::invalid_argument("PASSES is a whole number of frame-loop passes from 0");
  DumpRequest request{passes, text.substr(colon + 1)};
  RequireFolderOf(request.file);
  return request;
}

// Reads the FILE of --timing as well as that of --pass-sums. Neither asks for a certain ending, so
// only the folder is checked.
std::filesystem::path ReadPassSums(const std::string& text) {
  std::filesystem::path file(text);
  RequireFolderOf(file);
  return file;
}

// An option with one argument, read by `read` into the options; a wrong argument is reported
// with the option's name as declared.
template <typename Read>
CLI::Option* AddReadOption(CLI::App& app, const std::string& name, const std::string& value_name,
                           const std::string& help, Read read) {
  // The lambda holds its own copies of `name` and `read`, because CLI11 calls it during the parse,
  // long after this function has returned. The option is returned so that the caller can add to
  // it, as --pass-sums does with needs().
  return app
      .add_option_function<std::string>(
          name, [name, read](const std::string& text) { ReadArgument(name, text, read); }, help)
      ->type_name(value_name);
}

// The same for an option that may be given again and again.
template <typename Read>
CLI::Option* AddRepeatedOption(CLI::App& app, const std::string& name,
                               const std::string& value_name, const std::string& help, Read read) {
  return app
      .add_option_function<std::vector<std::string>>(
          name,
          [name, read](const std::vector<std::string>& texts) {
            // CLI11 hands over all the option's arguments in one vector, so they are read in
            // command-line order, and the first wrong one ends the parse with its own text in the
            // message.
            for (const std::string& text : texts) ReadArgument(name, text, read);
          },
          help)
      ->type_name(value_name);
}

// The one table of kaax's options, each with its help text and the reading of its argument.
void DeclareOptions(CLI::App& app, KaaxOptions& options) {
  // The lambdas below keep references to `options` and `window` and run only when the app parses.
  // Both lead to the caller's KaaxOptions, which has to stay alive and in place until then.
  WindowOptions& window = options.window;
  app.add_flag(
      "--headless", options.headless,
      "Run without a window, on the free-running virtual clock (as fast as the host allows)");
  AddReadOption(
      app, "--dir", "DIR",
      "Run the intro in folder DIR: it reads its kaax.dat and kaax.ovr there. Without --dir, "
      "the current folder when it holds either file, else the installed data folder",
      [&options](const std::string& t) { options.intro_folder = ReadFolder(t); });
  AddReadOption(
      app, "--until", "FRAME",
      "Stop the machine once frame FRAME has been composed; a program still running then ends "
      "with exit code 124",
      [&options](const std::string& t) { options.until_frame = ReadFrame(t); });
  // Each argument is checked by itself as it is added; two requests that name the same file are
  // found later, by ConflictIn.
  AddRepeatedOption(
      app, "--screenshot", "FRAME:FILE.png",
      "Write frame FRAME as an exact PNG: 8-bit indexed, the frame's colour indices and its 256 "
      "DAC colours; a frame whose rows the DAC's changes showed in several palettes goes in one "
      "table of the colours it shows, or in truecolour past 256 (repeatable)",
      [&options](const std::string& t) { options.screenshots.push_back(ReadScreenshot(t)); });
  AddReadOption(
      app, "--machine", "vga|ega",
      "The machine's display card: vga (the default), or ega, a card without the VGA's "
      "display-combination call",
      [&options](const std::string& t) { options.machine.card = ReadChoice(MachineNames, t); });
  AddRepeatedOption(app, "--key", "FRAME:KEY",
                    "Press KEY at the start of retrace FRAME (repeatable). KEY is one of " +
                        pc::KeyNameSummary() +
                        "; a lock key toggles its lock and puts nothing in the keyboard buffer",
                    [&options](const std::string& t) { options.keys.push_back(ReadKey(t)); });
  app.add_flag(
      "--trace-leds", options.trace_leds,
      "Write each change of the keyboard's three LEDs, with its frame number, on standard error");
  app.add_flag(
      "--trace-unmodelled", options.trace_unmodelled,
      "Say on standard error, once for each, every port, register, BIOS function or interrupt "
      "that the program uses and the emulated PC does not model");
  // The pointer is kept for needs(dump) on the next option: CLI11 then refuses --pass-sums without
  // --dump. It checks this once all arguments are read, so the two may come in either order.
  CLI::Option* dump = AddReadOption(
      app, "--dump", "PASSES:FILE",
      "After PASSES passes of the frame loop, write the four VGA planes, the DAC and the start "
      "address to FILE and press Space; the text screen follows when the program ends. The "
      "same bytes as KAAXCHK.COM writes on a real PC with the same --seed",
      [&options](const std::string& t) { options.dump = ReadDump(t); });
  AddReadOption(
      app, "--pass-sums", "FILE",
      "With --dump, write to FILE one line after each frame-loop pass, from 0 passes to the "
      "dump's: "
      "the pass count and hashes of each plane, of the DAC and the start address, as KAAXCHK.COM "
      "PASSES SEED FILE SUMS writes them",
      [&options](const std::string& t) { options.pass_sums = ReadPassSums(t); })
      ->needs(dump);
  AddReadOption(
      app, "--timing", "FILE",
      "At the end, write to FILE the frame loop's passes, those that missed a retrace and the "
      "retraces they let go by, for the text changes and the others, as KAAXCHK.COM writes "
      "KAAXTIME.TXT on a real PC; also said as one line on standard error",
      [&options](const std::string& t) { options.timing = ReadPassSums(t); });
  AddReadOption(
      app, "--seed", "N",
      "Seed the program's random numbers with N instead of the time of day, for repeatable runs",
      [&options](const std::string& t) { options.machine.seed = ReadSeed(t); });
  // When the option is absent the field keeps pc::DefaultCycles from KaaxOptions' own initializer,
  // the same constant that the help text prints, so the two cannot drift apart.
  AddReadOption(
      app, "--cycles", "N|none",
      fmt::format("Run the program's own work at N instructions of KAAX.COM a millisecond, as "
                  "DOSBox's cycles=fixed N (default {}, DOSBox's own), or none: only its waits "
                  "take time",
                  pc::DefaultCycles),
      [&options](const std::string& t) { options.machine.cycles = ReadCycles(t); });
  AddReadOption(
      app, "--record", "FILE",
      "Record the run into FILE: .gif at about 35 frames a second (giflib), or .mp4, .webm or "
      ".apng at the display's exact 70.086 (the ffmpeg program, when installed)",
      [&options](const std::string& t) { options.record = ReadRecord(t); });
  AddReadOption(
      app, "--scale", "sharp|nearest",
      "How the window scales the picture: sharp (the default: whole multiples of a pixel, "
      "then smoothed to the window) or nearest (each window pixel from its nearest pixel)",
      [&window](const std::string& t) { window.scale = ReadChoice(ScalingNames, t); });
  AddReadOption(
      app, "--aspect", "4:3|square",
      "The window's picture shape: 4:3 (the default, as a VGA monitor shows both 320x200 and "
      "720x400) or square (every pixel square)",
      [&window](const std::string& t) { window.aspect = ReadChoice(AspectNames, t); });
  app.add_flag("--fullscreen", window.fullscreen,
               "Start the window full screen (Alt+Enter toggles it)");
  // A plain flag stores true when it is given, but `leds` means that the strip is shown and starts
  // as true, so a callback has to clear it.
  app.add_flag_callback(
      "--no-leds", [&window] { window.leds = false; },
      "Hide the strip beside the picture that shows the keyboard's Num, Caps and Scroll Lock "
      "lights");
  AddReadOption(
      app, "--frame-log", "FILE",
      "Write one line per composed frame to FILE when the window closes: its number, when it "
      "was composed and when the window showed it, in microseconds since the start",
      [&window](const std::string& t) {
        // The empty extension makes this refuse only a path that ends without a file name. Both
        // checks come before the assignment, so frame_log is set only to a path that passed them.
        RequireFileName(t, "");
        RequireFolderOf(t);
        window.frame_log = t;
      });
}

// The whole command line: the options, --version and the help's name, summary and footer.
void DeclareCommandLine(CLI::App& app, KaaxOptions& options) {
  // Set by hand because the arguments reach the parser without the program's name, from which
  // CLI11 could otherwise take it.
  app.name("kaax");
  app.description("kaax: the intro on an emulated VGA PC of the DOS era, 70 frames a second.");
  // KAAX_VERSION must be a string literal: the compiler joins it to the text before it.
  app.set_version_flag("--version", "kaax " KAAX_VERSION);
  app.footer(
      "Frames are numbered by the vertical retraces since power-on: frame N is the picture "
      "the display shows after retrace N, line by line as the beam passes.\n"
      "Keys in the window: those of a US PC keyboard reach the program; Alt+Enter toggles full "
      "screen and Ctrl+F5 writes the frame on show as kaax-frame-N.png in the current folder.\n"
      "Exit codes: the program's own; 0 when the window is closed; 1 when a screenshot, recording "
      "or dump could not be written; 2 for a wrong command line or no display; 124 when --until "
      "stopped a running program; 129, 130 and 143 after SIGHUP (the terminal closed), Ctrl+C "
      "and SIGTERM.");
  DeclareOptions(app, options);
}

// What the options ask for together that cannot be done, found before the run.
std::optional<std::string> ConflictIn(const KaaxOptions& options) {
  // The other window options are merely ignored by a headless run. This one promises a file that
  // would never be written, so it is an error.
  if (options.headless && options.window.frame_log) {
    return "--frame-log: a headless run has no window whose frames could be logged";
  }
  // Two screenshots into one file: the second would replace the first.
  for (size_t i = 0; i < options.screenshots.size(); ++i) {
    // Starting at i + 1 compares each pair once and no request with itself: three screenshots give
    // the pairs 0-1, 0-2 and 1-2. Only files are compared, so one frame may go into two files.
    for (size_t j = i + 1; j < options.screenshots.size(); ++j) {
      const ScreenshotRequest& first = options.screenshots[i];
      const ScreenshotRequest& second = options.screenshots[j];
      std::error_code ignored;
      // Neither file need exist yet, so the full canonical path may not be had; weakly_canonical
      // resolves the part that exists and keeps the rest. With a folder "shots", "shots/a.png" and
      // "shots/../shots/a.png" come out equal.
      if (std::filesystem::weakly_canonical(first.file, ignored) ==
          std::filesystem::weakly_canonical(second.file, ignored)) {
        return fmt::format("--screenshot: frames {} and {} both name {}; give each its own file",
                           first.frame, second.frame, second.file.string());
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<uint64_t> ParseFrameNumber(std::string_view text) {
  uint64_t frame = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, frame);
  // The whole text must be digits: "57" gives 57, "57x" stops before the end, and
  // 18446744073709551616 is out of range for 64 bits. Signs and spaces are refused by from_chars.
  if (text.empty() || error != std::errc{} || stop != end || frame == 0) return std::nullopt;
  return frame;
}

FrameArgument ParseFrameArgument(std::string_view text, std::string_view value_name) {
  const size_t colon = text.find(':');
  // An empty value, as in "57:", is refused here. An empty frame, as in ":a.png", gets past this
  // test and fails in ParseFrameNumber, with the longer message about FRAME.
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    throw std::invalid_argument(fmt::format("expected FRAME:{}", value_name));
  }
  const std::optional<uint64_t> frame = ParseFrameNumber(text.substr(0, colon));
  if (!frame) {
    throw std::invalid_argument(fmt::format(
        "expected FRAME:{}, FRAME a whole number from 1 (frames count retraces since power-on)",
        value_name));
  }
  // Only the first colon splits, so the value may hold more of them: "57:a:b.png" gives frame 57
  // and "a:b.png".
  return FrameArgument{*frame, std::string(text.substr(colon + 1))};
}

std::vector<std::string> DeclaredOptionNames() {
  // Only a target for the declarations to bind to. Nothing is parsed here, so no reading lambda
  // runs and no folder is looked at.
  KaaxOptions unused;
  CLI::App app;
  DeclareCommandLine(app, unused);
  std::vector<std::string> names;
  // CLI11 lists options in the order they were added: --help from the app's constructor, then
  // --version, then the table in DeclareOptions.
  for (const CLI::Option* option : app.get_options()) {
    // get_lnames gives the long names without their dashes, and short forms such as -h are not
    // among them.
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

CommandLine ReadCommandLine(std::span<const std::string_view> args, std::ostream& out,
                            std::ostream& err) {
  // Declared before `app` so that it outlives the app, whose lambdas refer to it.
  KaaxOptions options;
  CLI::App app;
  DeclareCommandLine(app, options);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    // Options are filled in as the parse goes, so a throw can leave them half set; the handlers
    // below therefore return no options at all. CLI11 derives its help and version exceptions from
    // ParseError, so their handlers must stand before the general one, or --help would be reported
    // as a usage error.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return CommandLine{std::nullopt, 0};
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return CommandLine{std::nullopt, 0};
  } catch (const CLI::ParseError& wrong) {
    err << "kaax: " << wrong.what() << "\nRun kaax --help for the options.\n";
    return CommandLine{std::nullopt, ExitUsage};
  }
  // Has to wait for the parse to finish, as options come in any order: --frame-log may stand
  // before --headless.
  if (const std::optional<std::string> conflict = ConflictIn(options)) {
    err << "kaax: " << *conflict << "\nRun kaax --help for the options.\n";
    return CommandLine{std::nullopt, ExitUsage};
  }
  return CommandLine{std::move(options), 0};
}

}  // namespace host
