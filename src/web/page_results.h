// What the page's last screenshot or conversion left in the WebAssembly's memory for kaax.js
// to copy out: the bytes and kaaxtool's report on them, or the message of a refused input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct PageResult {
  std::vector<uint8_t> bytes;
  std::string message;  // why the input was refused; empty when it was not
  std::string report;   // kaaxtool's notes and summary on a file it made, a line each
};

inline PageResult& LastResult() {
  static PageResult result;
  return result;
}

}  // namespace web
