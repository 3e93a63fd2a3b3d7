// kaax's entry: the intro on the emulated PC, as the command line asks.
#include <iostream>
#include <string_view>
#include <vector>

#include "files/standard_output.h"
#include "files/temporaries.h"
#include "host/kaax.h"
#include "show/intro.h"

int main(int argc, char** argv) {
  files::KeepStandardOutputErrors();
  files::ReportFileSizeLimitAsAnError();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return host::RunKaax(args, IntroMain, std::cout, std::cerr);
}
