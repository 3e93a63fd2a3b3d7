// The once-per-kind notices of what the machine does not model, and the names of their kinds.
// A kind is kept as said; a kind said before costs a look-up and no allocation.
#include "platform/pc/unmodelled.h"

#include <charconv>
#include <ostream>

namespace pc {

void UnmodelledNotices::Note(std::string_view kind) {
  if (seen_.find(kind) != seen_.end()) return;
  seen_.emplace(kind);
  if (output_ != nullptr) *output_ << "kaax: not modelled: " << kind << '\n';
}

void UnmodelledNotices::Note(std::string_view what, uint32_t number, std::string_view after) {
  // Hexadecimal as the manuals write it: upper case, two digits at least, h after ("07h",
  // "3C3h", "1A00h"). Built in a string kept for it, whose room stays from one kind to the next.
  char digits[8];
  const char* const end = std::to_chars(digits, digits + sizeof digits, number, 16).ptr;
  kind_.assign(what);
  kind_ += ' ';
  if (end - digits < 2) kind_ += '0';
  for (const char* digit = digits; digit != end; ++digit) {
    kind_ += (*digit >= 'a') ? static_cast<char>(*digit - 'a' + 'A') : *digit;
  }
  kind_ += 'h';
  if (!after.empty()) {
    kind_ += ' ';
    kind_ += after;
  }
  Note(kind_);
}

}  // namespace pc
