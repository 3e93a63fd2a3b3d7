// The whole of kaax behind one call, so that tests run it in-process with a program of their own.
#pragma once

#include <iosfwd>
#include <span>
#include <string_view>

namespace host {

// Reads the command line `args` (the arguments after the program's name) and runs `program`
// as they ask. Console lines and help go to `out`, kaax's messages to `err`. Returns the exit
// code: the program's own, or one of kaax's (see options.h).
int RunKaax(std::span<const std::string_view> args, void (*program)(), std::ostream& out,
            std::ostream& err);

}  // namespace host
