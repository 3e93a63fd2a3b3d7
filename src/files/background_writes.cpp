// The worker of the background outputs: one thread, started with the first output, taking the
// queue in order and ending when it is asked to finish and the queue is empty.
#include "files/background_writes.h"

#include <cerrno>
#include <utility>

namespace files {

BackgroundWrites::~BackgroundWrites() {
  Cancel();
  Finish();
}

void BackgroundWrites::Add(std::filesystem::path path, std::vector<uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  if (cancelled_) {
    results_.push_back(Result{std::move(path), EINTR});
    return;
  }
  jobs_.push_back(Job{std::move(path), std::move(bytes)});
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
  more_.notify_one();
}

std::vector<BackgroundWrites::Result> BackgroundWrites::Finish() {
  {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    more_.notify_one();
  }
  if (worker_.joinable()) worker_.join();
  std::lock_guard lock(mutex_);
  finishing_ = false;
  return std::exchange(results_, {});
}

void BackgroundWrites::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  if (current_ != nullptr) current_->Cancel();
  for (Job& job : jobs_) results_.push_back(Result{std::move(job.path), EINTR});
  jobs_.clear();
  more_.notify_one();
}

void BackgroundWrites::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    more_.wait(lock, [this] { return !jobs_.empty() || finishing_ || cancelled_; });
    if (jobs_.empty()) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    OutputFile output;
    current_ = &output;
    lock.unlock();
    int error = output.Open(job.path);
    if (error == 0) error = output.Write(job.bytes);
    if (error == 0) error = output.Commit();
    lock.lock();
    current_ = nullptr;
    results_.push_back(Result{std::move(job.path), error});
  }
}

}  // namespace files
