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

namespace kaax_test {

// A folder of its own under the test's temporary directory, removed afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / "kaax-dos-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // `name` may hold / for a file in a subfolder; `mode` is the file's permission bits.
  void Write(const std::string& name, std::string_view bytes, mode_t mode = 0644) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ::chmod(file.c_str(), mode);
  }
  void MakeFolder(const std::string& name) const {
    std::filesystem::create_directories(path_ / name);
  }

 private:
  std::filesystem::path path_;
};

inline pc::MachineOptions InDirectory(const std::filesystem::path& directory) {
  pc::MachineOptions options;
  options.current_directory = directory;
  return options;
}

// A machine at a scratch directory; the directory is made before the machine.
class DosFilesTest : public ::testing::Test {
 protected:
  ScratchDirectory files;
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
