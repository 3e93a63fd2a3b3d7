// The once-per-kind notices of what the machine does not model.
#include "platform/pc/unmodelled.h"

#include <cstdio>
#include <ostream>

namespace pc {

void UnmodelledNotices::Note(std::string_view kind) {
  if (seen_.find(kind) != seen_.end()) return;
  seen_.emplace(kind);
  if (output_ != nullptr) *output_ << "kaax: not modelled: " << kind << '\n';
}

void UnmodelledNotices::Note(std::string_view what, uint32_t number, std::string_view after) {
  // Hexadecimal as the manuals write it: two digits for a byte, four for a word, h after.
  char hex[16];
  std::snprintf(hex, sizeof hex, number > 0xFF ? "%04Xh" : "%02Xh", number);
  std::string kind(what);
  kind += ' ';
  kind += hex;
  if (!after.empty()) {
    kind += ' ';
    kind += after;
  }
  Note(kind);
}

}  // namespace pc
