// An output stream that hands each line written to it to a callback, for the console lines and
// the run-time's reports that kaax writes to its standard streams and a frontend shows or logs.
#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>

namespace frontend {

class LineStream : public std::ostream {
 public:
  // `line` gets every line without its '\n', as soon as the '\n' is written.
  explicit LineStream(std::function<void(const std::string&)> line);
  // A last line that never got its '\n', handed over as a line of its own.
  void Finish();

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::function<void(const std::string&)> line) : line_(std::move(line)) {}
    void Finish();

   protected:
    int_type overflow(int_type ch) override;

   private:
    std::function<void(const std::string&)> line_;
    std::string pending_;
  };
  Buffer buffer_;
};

}  // namespace frontend
