// kaax's options, each declared once with its help text, and the reading of the command line.
// An option that names a frame takes FRAME or FRAME:VALUE, FRAME counting retraces from 1.
#include "host/options.h"

#include "platform/pc/key_names.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <ostream>
#include <stdexcept>

namespace host {

namespace {

constexpr std::string_view ScreenshotExtension = ".png";

// Runs `parse` on an option's argument; a std::invalid_argument becomes the usage error that
// names the option and the argument as given.
template <typename Parse>
void ReadArgument(std::string_view option, const std::string& text, Parse parse) {
  try {
    parse(text);
  } catch (const std::invalid_argument& wrong) {
    throw CLI::ValidationError(fmt::format("{} \"{}\": {}", option, text, wrong.what()));
  }
}

uint64_t ReadFrame(const std::string& text) {
  const std::optional<uint64_t> frame = ParseFrameNumber(text);
  if (!frame) throw std::invalid_argument("FRAME is a whole number from 1 (frames count retraces since power-on)");
  return *frame;
}

ScreenshotRequest ReadScreenshot(const std::string& text) {
  FrameArgument argument = ParseFrameArgument(text, "FILE.png");
  std::filesystem::path file(argument.value);
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension != ScreenshotExtension) throw std::invalid_argument("screenshots are PNG files: FILE must end in .png");
  // Caught now rather than after a long run: a folder that is not there.
  const std::filesystem::path folder = file.parent_path();
  std::error_code ignored;
  if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
    throw std::invalid_argument(fmt::format("folder {} does not exist", folder.string()));
  }
  return ScreenshotRequest{argument.frame, std::move(file)};
}

KeyRequest ReadKey(const std::string& text) {
  FrameArgument argument = ParseFrameArgument(text, "KEY");
  const std::optional<pc::Key> key = pc::KeyNamed(argument.value);
  if (!key) throw std::invalid_argument(fmt::format("no key is called {}; KEY is one of {}", argument.value, pc::KeyNameSummary()));
  return KeyRequest{argument.frame, *key};
}

uint32_t ReadSeed(const std::string& text) {
  uint32_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (text.empty() || error != std::errc{} || stop != end) throw std::invalid_argument("N is a whole number from 0 to 4294967295");
  return seed;
}

const std::map<std::string, pc::CardKind> MachineNames = {
    {"vga", pc::CardKind::Vga},
    {"ega", pc::CardKind::Ega},
};

// The one table of kaax's options. Each entry parses its own argument, so a wrong one is
// reported with the option's name as the user wrote it.
void DeclareOptions(CLI::App& app, KaaxOptions& options) {
  app.add_flag("--headless", options.headless,
               "Run without a window, on the free-running virtual clock (as fast as the host allows)");
  app.add_option_function<std::string>(
         "--until",
         [&options](const std::string& text) {
           ReadArgument("--until", text, [&](const std::string& t) { options.until_frame = ReadFrame(t); });
         },
         "Stop the machine once frame FRAME has been composed; a program still running then ends "
         "with exit code 124")
      ->type_name("FRAME");
  app.add_option_function<std::vector<std::string>>(
         "--screenshot",
         [&options](const std::vector<std::string>& texts) {
           for (const std::string& text : texts) {
             ReadArgument("--screenshot", text,
                          [&](const std::string& t) { options.screenshots.push_back(ReadScreenshot(t)); });
           }
         },
         "Write frame FRAME as an 8-bit indexed PNG: the frame's colour indices and its 256 DAC "
         "colours (repeatable)")
      ->type_name("FRAME:FILE.png");
  app.add_option("--machine", options.machine,
                 "The machine's display card: vga (the default), or ega, a card without the VGA's "
                 "display-combination call")
      ->transform(CLI::CheckedTransformer(MachineNames, CLI::ignore_case).description(""))
      ->type_name("vga|ega");
  app.add_option_function<std::vector<std::string>>(
         "--key",
         [&options](const std::vector<std::string>& texts) {
           for (const std::string& text : texts) {
             ReadArgument("--key", text, [&](const std::string& t) { options.keys.push_back(ReadKey(t)); });
           }
         },
         "Press KEY at the start of retrace FRAME (repeatable). KEY is one of " + pc::KeyNameSummary() +
             "; a lock key toggles its lock and puts nothing in the keyboard buffer")
      ->type_name("FRAME:KEY");
  app.add_flag("--trace-leds", options.trace_leds,
               "Write each change of the keyboard's three LEDs, with its frame number, on standard error");
  app.add_option_function<std::string>(
         "--dump",
         [&options](const std::string& text) {
           ReadArgument("--dump", text, [&](const std::string& t) { options.dump = ParseDumpRequest(t); });
         },
         "After PASSES passes of the frame loop, write the four VGA planes, the DAC and the start "
         "address to FILE and press Space; the text screen follows when the program ends. The "
         "same bytes as KAAXCHK.COM writes on a real PC with the same --seed")
      ->type_name("PASSES:FILE");
  app.add_option_function<std::string>(
         "--seed",
         [&options](const std::string& text) {
           ReadArgument("--seed", text, [&](const std::string& t) { options.seed = ReadSeed(t); });
         },
         "Seed the program's random numbers with N instead of the time of day, for repeatable runs")
      ->type_name("N");
}

}  // namespace

std::optional<uint64_t> ParseFrameNumber(std::string_view text) {
  uint64_t frame = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, frame);
  if (text.empty() || error != std::errc{} || stop != end || frame == 0) return std::nullopt;
  return frame;
}

FrameArgument ParseFrameArgument(std::string_view text, std::string_view value_name) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon + 1 == text.size()) {
    throw std::invalid_argument(fmt::format("expected FRAME:{}", value_name));
  }
  const std::optional<uint64_t> frame = ParseFrameNumber(text.substr(0, colon));
  if (!frame) {
    throw std::invalid_argument(
        fmt::format("expected FRAME:{}, FRAME a whole number from 1 (frames count retraces since power-on)",
                    value_name));
  }
  return FrameArgument{*frame, std::string(text.substr(colon + 1))};
}

CommandLine ReadCommandLine(std::span<const std::string_view> args, std::ostream& out, std::ostream& err) {
  KaaxOptions options;
  CLI::App app("kaax: the intro on an emulated VGA PC of the DOS era, 70 frames a second.", "kaax");
  app.set_version_flag("--version", "kaax " KAAX_VERSION);
  app.footer(
      "Frames are numbered by the vertical retraces since power-on: frame N is the picture "
      "composed at the end of retrace N.\n"
      "Exit codes: the program's own; 1 when kaax could not do what it was asked; 2 for a wrong "
      "command line; 124 when --until stopped a running program.");
  DeclareOptions(app, options);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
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
  return CommandLine{std::move(options), 0};
}

}  // namespace host
