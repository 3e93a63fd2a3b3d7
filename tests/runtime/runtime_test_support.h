// What the DOS service tests share: a machine whose current directory is a fresh folder of
// the test's own files, and a way to run a piece of a program and see how it ended.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "machine_fixture.h"
#include "platform/pc/machine.h"
#include "test_files.h"

namespace kaax_test {

inline pc::MachineOptions InDirectory(const std::filesystem::path& directory) {
  pc::MachineOptions options;
  options.current_directory = directory;
  return options;
}

// A machine at a scratch directory; the directory is made before the machine.
class DosFilesTest : public ::testing::Test {
 protected:
  TemporaryFolder files;
  pc::Machine machine{InDirectory(files.path())};
  pc::ContractBinding binding{machine};
};

// Runs `body` as part of a program: how it ended when it called Exit or hit a run-time
// error, nothing when it returned.
inline std::optional<pc::ProgramEnded> EndOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const pc::ProgramEnded& ended) {
    return ended;
  }
  return std::nullopt;
}

// The same, with what it wrote on standard error.
struct Ending {
  std::optional<pc::ProgramEnded> ended;
  std::string error_output;
};
inline Ending EndingOf(const std::function<void()>& body) {
  ::testing::internal::CaptureStderr();
  Ending ending;
  ending.ended = EndOf(body);
  ending.error_output = ::testing::internal::GetCapturedStderr();
  return ending;
}

}  // namespace kaax_test
