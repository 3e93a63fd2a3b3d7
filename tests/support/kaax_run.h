// kaax's whole host program run in-process on a program of the test's own, its standard output,
// standard error and exit code captured for the test to read.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/kaax.h"

namespace kaax_test {

struct KaaxRun {
  int exit_code;
  std::string out, err;
};

inline KaaxRun RunKaaxWith(const std::vector<std::string>& args, void (*program)()) {
  const std::vector<std::string_view> views(args.begin(), args.end());
  std::ostringstream out, err;
  const int exit_code = host::RunKaax(views, program, out, err);
  return KaaxRun{exit_code, out.str(), err.str()};
}

}  // namespace kaax_test
