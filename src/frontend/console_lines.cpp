// Lines out of an unbuffered stream: every character comes through overflow, and a '\n' ends
// the line that gathered before it.
#include "frontend/console_lines.h"

#include <utility>

namespace frontend {

LineStream::LineStream(std::function<void(const std::string&)> line)
    : std::ostream(nullptr), buffer_(std::move(line)) {
  rdbuf(&buffer_);
}

void LineStream::Finish() {
  flush();
  buffer_.Finish();
}

void LineStream::Buffer::Finish() {
  if (pending_.empty()) return;
  line_(std::exchange(pending_, {}));
}

LineStream::Buffer::int_type LineStream::Buffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  if (c == '\n') {
    line_(std::exchange(pending_, {}));
  } else {
    pending_.push_back(c);
  }
  return ch;
}

}  // namespace frontend
