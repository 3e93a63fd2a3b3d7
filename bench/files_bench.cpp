// The output writer's cost by where its bytes go: a file renamed into place, and a pipe,
// written a pipe's worth at a time after a poll so that a stop is seen while it waits.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/output_file.h"

namespace {

const std::vector<uint8_t> OneMiB(size_t{1} << 20, 0x5A);

void BM_OutputFileIntoANewFile(benchmark::State& state) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("kaax-bench-" + std::to_string(getpid()));
  for (auto _ : state) {
    if (files::WriteFile(file, OneMiB) != 0) state.SkipWithError("cannot write");
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OneMiB.size()));
}
BENCHMARK(BM_OutputFileIntoANewFile)->Unit(benchmark::kMillisecond);

// Through /dev/fd/N to a pipe that a thread empties, as a FIFO's reader would.
void BM_OutputFileIntoAPipe(benchmark::State& state) {
  int ends[2];
  if (pipe(ends) != 0) return state.SkipWithError("no pipe");
  std::thread reader([read_end = ends[0]] {
    std::vector<char> buffer(size_t{64} << 10);
    while (::read(read_end, buffer.data(), buffer.size()) > 0) {}
  });
  const std::string name = "/dev/fd/" + std::to_string(ends[1]);
  for (auto _ : state) {
    if (files::WriteFile(name, OneMiB) != 0) state.SkipWithError("cannot write");
  }
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OneMiB.size()));
}
BENCHMARK(BM_OutputFileIntoAPipe)->Unit(benchmark::kMillisecond);

}  // namespace
