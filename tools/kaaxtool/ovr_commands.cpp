// `kaaxtool ovr encode IN.txt OUT.ovr` and `kaaxtool ovr decode IN.ovr`: the scroller file
// from UTF-8 text and back, with every problem of the input named by line and column.
#include "ovr_commands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "command_files.h"
#include "converters.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "pcx_commands.h"

namespace kaaxtool {

namespace {

// Moves scroller text between files or standard streams and the codec. AddOvrCommands registers
// the group; each Add function binds its options to a shared argument struct, and the callback
// CLI11 runs after parsing passes that struct to Encode or Decode. Both take the whole input,
// convert it in memory and write only once the result is accepted. Problems go to stderr, and a
// refused conversion ends in CLI::RuntimeError(1), which carries the exit code.
struct EncodeArguments {
  std::string input, output;
  uint32_t seed = ovr::DefaultSeed;
  bool show_every_line = false;
};

struct DecodeArguments {
  std::string input;
  // Left unset when -o is not given; Decode then prints the text to standard output.
  std::optional<std::string> output;
  bool lenient = false;
};

// Prints each line of `report` as "kaaxtool COMMAND: line".
void Report(std::string_view command, std::string_view report) {
  // Without a newline, find gives npos and min turns it into the end of the text. The second min
  // keeps remove_prefix within bounds: "a\nb" drops 2 characters, then 1 rather than 2. An empty
  // report prints nothing.
  while (!report.empty()) {
    const size_t end = std::min(report.find('\n'), report.size());
    fmt::print(stderr, "kaaxtool {}: {}\n", command, report.substr(0, end));
    report.remove_prefix(std::min(end + 1, report.size()));
  }
}

void Encode(const EncodeArguments& args) {
  InputFile file(args.input);
  file.RefuseAsOutput(args.output);
  const std::span<const uint8_t> input = file.Whole(MaxTextFileBytes, "a text");
  const Converted converted =
      EncodeScroller({reinterpret_cast<const char*>(input.data()), input.size()}, args.input,
                     args.seed, args.show_every_line);
  if (!converted.ok()) {
    // The error may hold several lines, and Report puts the command's name before each. Since they
    // are printed here, the exception carries an exit code and no message, unlike an InputError.
    Report("ovr encode", converted.error);
    throw CLI::RuntimeError(1);
  }
  WriteOutput(args.output, converted.bytes);
}

void Decode(const DecodeArguments& args) {
  InputFile file(args.input);
  // No -o counts as the standard stream here, so the check gets a name in either case.
  file.RefuseAsOutput(args.output.value_or(StandardStream));
  const ovr::Decoded decoded = ovr::DecodeFile(file.Whole(MaxTextFileBytes, "a scroller file"));
  // Problems do not stop the decoder: the lines are there as well, and --lenient only decides
  // whether they are still written after the warnings.
  if (!decoded.problems.empty()) {
    for (const std::string& line :
         ovr::ReportLines(args.lenient ? "warning: " : "", args.input, decoded.problems)) {
      fmt::print(stderr, "kaaxtool ovr decode: {}\n", line);
    }
    // Thrown before any text is put together, so a refused file gives no partial output.
    if (!args.lenient) throw CLI::RuntimeError(1);
  }
  std::string text;
  // The last line gets its line end too. EncodeText counts no extra line for a final one, so
  // "A\nB\n" is two lines again when encoded.
  for (const std::string& line : decoded.lines) text += line + '\n';
  if (args.output) {
    WriteOutput(*args.output, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  } else {
    // The text is an argument and not the format string, because braces are printable ASCII and
    // may occur in a line.
    fmt::print("{}", text);
  }
}

void AddEncodeCommand(CLI::App& group) {
  // CLI11 keeps references to these fields and fills them during parsing, after this function has
  // returned. The copy of the pointer in the callback keeps the struct alive until then.
  auto args = std::make_shared<EncodeArguments>();
  CLI::App* command =
      group.add_subcommand("encode", "Write the scroller file the intro reads from a UTF-8 text.");
  command->footer(
      "One scroller line per text line, read as kaax.ovr. Each line is scrambled under a key of "
      "its own and each character written as "
      "one of the bytes that give it; none is a byte that would end a line or the file for the "
      "intro. Refused, with every problem named by line and column: text that is not UTF-8, a "
      "character other than the space, printable ASCII and \u00E4 \u00F6 \u00FC \u00C4 \u00D6 "
      "\u00DC "
      "\u00DF, a line of more than 40 characters, more than 199 lines. The show starts with its "
      "own "
      "credit line, then shows the text's lines in order, and never the file's last: "
      "--show-every-line adds an empty line to take that place. OUT is written only when "
      "the whole file is ready; - is standard output, as IN is standard input.");
  command->add_option("IN.txt", args->input, "the UTF-8 text to encode")->required();
  command->add_option("OUT.ovr", args->output, "the scroller file to write")->required();
  command
      ->add_option(
          "--seed", args->seed,
          "start of the choice of keys and bytes; the same text and seed give the same file")
      ->capture_default_str();
  command->add_flag("--show-every-line", args->show_every_line,
                    "end the file with one more line, empty: the intro's text band never shows "
                    "the last line of its file, so without it the text's last line is never seen "
                    "(a text of 198 lines at most)");
  command->callback([args] { RunReportingInputErrors("ovr encode", [&] { Encode(*args); }); });
}

void AddDecodeCommand(CLI::App& group) {
  auto args = std::make_shared<DecodeArguments>();
  CLI::App* command =
      group.add_subcommand("decode", "Show the lines the intro reads from a scroller file.");
  command->footer(
      "As UTF-8, one per line: at most 199, each as the intro keeps it (40 characters at most). "
      "Anything the encoder never writes - a "
      "key outside the format, a byte that decodes to no character, a line the intro cuts, lines "
      "past the 199th, data after a Ctrl-Z - is named by line and column and refuses the file, "
      "unless --lenient is given.");
  command->add_option("IN.ovr", args->input, "the scroller file to read (kaax.ovr, for instance)")
      ->required();
  command->add_option("-o,--output", args->output,
                      "write the text to this file instead of standard output");
  command->add_flag(
      "--lenient", args->lenient,
      "decode whatever the intro would make of the file, naming its problems as warnings");
  command->callback([args] { RunReportingInputErrors("ovr decode", [&] { Decode(*args); }); });
}

}  // namespace

void AddOvrCommands(CLI::App& app) {
  CLI::App* group =
      app.add_subcommand("ovr", "Make and inspect the scrambled scroller file (kaax.ovr).");
  // Exactly one of encode and decode must follow; `ovr` alone is a parse error.
  group->require_subcommand(1);
  AddEncodeCommand(*group);
  AddDecodeCommand(*group);
}

}  // namespace kaaxtool
