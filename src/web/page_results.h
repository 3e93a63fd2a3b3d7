// What the page's last screenshot or conversion left in the WebAssembly's memory for kaax.js
// to copy out: the bytes, or the message of a refused input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace web {

struct PageResult {
  std::vector<uint8_t> bytes;
  std::string message;
};

inline PageResult& LastResult() {
  static PageResult result;
  return result;
}

}  // namespace web
