// Text put together in a buffer of fixed size before a program on a real PC writes it out: the
// check variant's timing figures and the test programs' results. What would not fit is dropped.
#pragma once

#include <cstdint>

namespace real_pc {

template <uint16_t Capacity>
struct TextBuffer {
  char text[Capacity];
  uint16_t length = 0;

  void Append(const char* s) {
    while (*s != '\0' && length < Capacity) text[length++] = *s++;
  }
  void AppendNumber(uint32_t value) {
    char digits[10];  // 4294967295
    uint8_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && length < Capacity) text[length++] = digits[--count];
  }
};

}  // namespace real_pc
