// Every output of kaax and kaaxtool, written as a careful Unix tool writes it: a file whole or
// not at all, renamed into place beside what its links lead to; a device or descriptor as it is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "files/destination.h"

namespace files {

// One output, written in pieces. Every call gives 0 or the errno of the step that failed; after
// a failure the output is spoilt and each later call gives that errno again. An output neither
// committed nor abandoned is abandoned when it goes.
class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The output `path` names (destination.h). A file's readers see its old bytes or all of the
  // new ones: the new ones wait in a temporary file beside it until Commit. EEXIST: no free
  // temporary name was found beside it.
  int Open(const std::filesystem::path& path);
  // An open descriptor of this process, written as it is and left open (a tool's "-").
  int OpenDescriptor(int descriptor);

  // All of `bytes`, through short writes and interruptions.
  int Write(std::span<const uint8_t> bytes);
  // Puts the file in place: the temporary file renamed over the name, with the mode, owner and
  // group of the file it replaces where this process may give them. A straight-through output
  // is closed; a descriptor is left open.
  int Commit();
  // Leaves no trace of a file that was to be made: the temporary file is removed and an
  // existing file stays as it was. What went straight through stays written.
  void Abandon();

  bool is_open() const { return descriptor_ >= 0; }
  // Where another program (ffmpeg) writes the bytes by name while this output is open: the
  // temporary file, which Commit puts in place, or the device or descriptor as it was named.
  const std::filesystem::path& name_to_write() const {
    return temporary_.empty() ? destination_.path : temporary_;
  }

 private:
  int Fail(int error);
  void Close();

  Destination destination_;
  std::filesystem::path temporary_;  // empty when the bytes go straight through
  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  int error_ = 0;
};

// `bytes` as the whole of the output `path` names: Open, Write and Commit, or nothing left of
// the attempt when one of them fails. Gives 0 or the errno.
int WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// What a failed write says: "cannot write NAME: " and the reason `error` stands for.
std::string WriteFailure(const std::filesystem::path& name, int error);

}  // namespace files
