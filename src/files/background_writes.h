// Outputs written on a thread of their own, one after another in the order they were handed
// over, so one that waits (a FIFO nobody reads yet, a pipe that is full) never holds up a run.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "files/output_file.h"

namespace files {

class BackgroundWrites {
 public:
  struct Result {
    std::filesystem::path path;
    int error;  // 0, or the errno the output gave (EINTR: stopped or cancelled first)
  };

  BackgroundWrites() = default;
  ~BackgroundWrites();  // cancels what is left
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // `bytes` as the whole of the output `path` names, as WriteFile writes it, after those
  // handed over before.
  void Add(std::filesystem::path path, std::vector<uint8_t> bytes);
  // Waits until every output handed over is written or has failed (a stop ends a wait, as
  // OutputFile's do); gives each one's result, in order.
  std::vector<Result> Finish();
  // Gives up what is being written and drops the rest, each as EINTR; does not wait.
  void Cancel();

 private:
  struct Job {
    std::filesystem::path path;
    std::vector<uint8_t> bytes;
  };
  void Work();

  std::mutex mutex_;
  std::condition_variable more_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  OutputFile* current_ = nullptr;  // the output the worker writes, for Cancel
  bool finishing_ = false;
  bool cancelled_ = false;
  std::thread worker_;
};

}  // namespace files
