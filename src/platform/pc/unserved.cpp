// The notice of an unserved BIOS call: the interrupt and the registers that pick the function,
// put together in a fixed buffer, then one look-up in the machine's notices.
#include "platform/pc/unserved.h"

#include <algorithm>
#include <cstdio>

namespace pc {

void NoteUnserved(UnmodelledNotices& notices, uint8_t interrupt,
                  std::initializer_list<FunctionRegister> registers) {
  char kind[64];
  int length = std::snprintf(kind, sizeof kind, "INT %02Xh", interrupt);
  for (const FunctionRegister& r : registers) {
    if (length >= static_cast<int>(sizeof kind)) break;
    const bool word = r.name.size() == 2 && r.name[1] == 'X';
    length += std::snprintf(kind + length, sizeof kind - static_cast<size_t>(length),
                            word ? " %.*s=%04Xh" : " %.*s=%02Xh", static_cast<int>(r.name.size()),
                            r.name.data(), unsigned{r.value});
  }
  notices.Note(std::string_view(kind, std::min(static_cast<size_t>(length), sizeof kind - 1)));
}

}  // namespace pc
