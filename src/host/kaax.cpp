// kaax from command line to exit code: the options, then the frontend they choose.
#include "host/kaax.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <ostream>
#include <string>

#include "files/standard_output.h"
#include "host/headless.h"
#include "host/intro_folder.h"
#include "host/options.h"
#include "host/window/window.h"

namespace host {

namespace {

int RunAsAsked(std::span<const std::string_view> args, void (*program)(), std::ostream& out,
               std::ostream& err) {
  const CommandLine command_line = ReadCommandLine(args, out, err);
  if (!command_line.options) return command_line.exit_code;
  KaaxOptions options = *command_line.options;
  options.intro_search = SearchIntroFolder(options.intro_folder, ".");
  options.machine.current_directory = options.intro_search.folder;
  if (!options.headless) return RunWindowed(options, program, out, err);
  // The progress line and the warnings are for a person watching a terminal, not for a log or
  // a test's stream.
  const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  return RunHeadless(options, program, out, err,
                     terminal ? ErrorOutput::Terminal : ErrorOutput::Log);
}

// Output that could not be written is an output lost: said on standard error with its reason,
// when that still takes it, and exit code 1, as the standard tools do. Standard output's buffer
// keeps the reason (files/standard_output.h); another stream's is no file's, an I/O error.
int WithOutputChecked(int exit_code, std::ostream& out, std::ostream& err) {
  out.flush();
  if (!out) {
    const int error = files::StandardOutputError();
    err << "kaax: " << files::StandardOutputFailure(error != 0 ? error : EIO) << '\n';
    err.flush();
    return ExitHostFailure;
  }
  err.flush();
  return err ? exit_code : ExitHostFailure;
}

}  // namespace

int RunKaax(std::span<const std::string_view> args, void (*program)(), std::ostream& out,
            std::ostream& err) {
  return WithOutputChecked(RunAsAsked(args, program, out, err), out, err);
}

}  // namespace host
