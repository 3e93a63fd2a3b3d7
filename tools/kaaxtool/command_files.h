// The files kaaxtool's commands name: an input read no further than the command needs and
// never past a size cap, refused as its own output; and the outputs, "-" for standard output.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "input_limits.h"

namespace kaaxtool {

// An input's name for standard input, an output's for standard output.
constexpr char StandardStream[] = "-";

// An input named on the command line, opened at once. Its bytes are read as they are asked for.
class InputFile {
 public:
  // InputError naming the file when it is missing, a folder or cannot be read.
  explicit InputFile(const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The name messages give it: as given, "standard input" for "-".
  const std::string& name() const { return name_; }

  // The first `count` bytes, or the whole of a shorter file.
  std::span<const uint8_t> Start(size_t count);
  // The whole file. InputError naming the cap, and the file as `kind` ("a picture file"), when
  // it holds more than `cap` bytes; a file known to be larger is not read at all.
  std::span<const uint8_t> Whole(size_t cap, std::string_view kind);

  // InputError when `output` ("-": standard output) is this very file, by whatever name or
  // link: the command would replace what it reads.
  void RefuseAsOutput(const std::string& output) const;

 private:
  bool ReadUpTo(size_t total);  // false once the file has ended

  std::string name_;
  int descriptor_ = -1;
  bool owns_descriptor_ = false;
  struct stat about_ {};
  std::vector<uint8_t> bytes_;
  bool ended_ = false;
};

// Writes `bytes` as the whole of the output `name` ("-": standard output), the way
// files::OutputFile writes an output. InputError with the reason when it cannot.
void WriteOutput(const std::string& name, std::span<const uint8_t> bytes);

// How a command's report names its output: "standard output" for "-".
std::string OutputName(const std::string& name);

// Where a command reports what it wrote: standard output, or standard error when standard
// output carries the file itself ("-", /dev/stdout, or the file it is redirected to).
std::FILE* ReportStream(const std::string& output);

}  // namespace kaaxtool
