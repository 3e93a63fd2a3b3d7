// The buffer behind std::cout: each piece handed on to stdio's stdout at once, as libstdc++'s
// own synchronised buffer does, with the errno of the first failure kept.
#include "files/standard_output.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "files/output_file.h"

namespace files {

namespace {

std::atomic<int> first_error = 0;

void Keep(int error) {
  int none = 0;
  first_error.compare_exchange_strong(none, error != 0 ? error : EIO);
}

class KeepingBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    errno = 0;
    if (std::fputc(c, stdout) == EOF) {
      Keep(errno);
      return traits_type::eof();
    }
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    errno = 0;
    const size_t written = std::fwrite(text, 1, static_cast<size_t>(count), stdout);
    if (written != static_cast<size_t>(count)) Keep(errno);
    return static_cast<std::streamsize>(written);
  }
  int sync() override {
    errno = 0;
    if (std::fflush(stdout) == 0) return 0;
    Keep(errno);
    return -1;
  }
};

}  // namespace

void KeepStandardOutputErrors() {
  // Never destroyed: std::cout is flushed at exit, after every static of ours has gone.
  static KeepingBuffer* const buffer = new KeepingBuffer;
  std::cout.rdbuf(buffer);
}

int StandardOutputError() {
  errno = 0;
  if (std::fflush(stdout) != 0) Keep(errno);
  if (std::ferror(stdout)) Keep(0);
  return first_error.load();
}

std::string StandardOutputFailure(int error) { return WriteFailure("standard output", error); }

}  // namespace files
