// Every output of kaax and kaaxtool, written as a careful Unix tool writes it: a file whole or
// not at all, renamed into place beside what its links lead to; a device or descriptor as it is.
#pragma once

#include <atomic>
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

  // All of `bytes`, through short writes and interruptions. Into a FIFO, pipe, socket or
  // terminal, as that takes them: waiting for room, and for a FIFO's reader at Open, looks at
  // the stop check (SetStopCheck) and at Cancel every few milliseconds and gives EINTR for them.
  int Write(std::span<const uint8_t> bytes);
  // Puts the file in place: the temporary file renamed over the name, with the mode, owner and
  // group of the file it replaces where this process may give them. A straight-through output
  // is closed; a descriptor is left open.
  int Commit();
  // Leaves no trace of a file that was to be made: the temporary file is removed and an
  // existing file stays as it was. What went straight through stays written.
  void Abandon();
  // Makes a wait of this output's, now or to come, give up with EINTR; from any thread.
  void Cancel();

  bool is_open() const { return descriptor_ >= 0; }
  // Where another program (ffmpeg) writes the bytes by name while this output is open: the
  // temporary file, which Commit puts in place, or the device or descriptor as it was named.
  const std::filesystem::path& name_to_write() const {
    return temporary_.empty() ? destination_.path : temporary_;
  }

 private:
  int Fail(int error);
  void Close();
  int OpenStraightThrough();
  // Notes whether writes to the open descriptor may wait (a FIFO, pipe, socket or terminal).
  int WatchIfItWaits();
  // One step of a wait for `descriptor` to take bytes (-1: for a FIFO's reader): 0 when it is
  // time to try again, EINTR when a stop was asked for or the output cancelled.
  int Wait(int descriptor) const;

  Destination destination_;
  std::filesystem::path temporary_;  // empty when the bytes go straight through
  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  bool waits_ = false;     // writes may wait: each first polls, looking at the stop check
  bool blocking_ = false;  // the descriptor blocks (a shell's): a pipe's worth at a time
  std::atomic<bool> cancelled_ = false;
  int error_ = 0;
};

// What every waiting output asks, process-wide, to learn that the process is to stop: a signal
// handler's flag, say. Until one is set (or with nullptr) outputs wait as a redirection waits.
void SetStopCheck(bool (*check)());

// `bytes` as the whole of the output `path` names: Open, Write and Commit, or nothing left of
// the attempt when one of them fails. Gives 0 or the errno.
int WriteFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// What a failed write says: "cannot write NAME: " and the reason `error` stands for.
std::string WriteFailure(const std::filesystem::path& name, int error);
// The reason alone, as WriteFailure gives it: strerror's, or ours for EEXIST and EINTR.
std::string FailureReason(int error);

}  // namespace files
