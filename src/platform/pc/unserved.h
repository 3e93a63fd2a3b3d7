// The firmware's notice of a BIOS call it does not serve, named as the BIOS's manual names it:
// the interrupt, then the registers that pick the function ("INT 10h AX=1130h BH=07h").
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/pc/unmodelled.h"

namespace pc {

// A register that picks a function or sub-function, and its value: AX-style names (ending in
// X) show four hexadecimal digits, the byte registers two.
struct FunctionRegister {
  std::string_view name;
  uint16_t value;
};

// Notes "INT 16h AH=10h", "INT 10h AH=00h AL=12h", "INT 10h AX=1130h BH=07h": the function
// in AH, or in AX where AL picks the sub-function, then what picks further, in that order.
// Said once a kind, as every notice; formatting takes no allocation.
void NoteUnserved(UnmodelledNotices& notices, uint8_t interrupt,
                  std::initializer_list<FunctionRegister> registers);

}  // namespace pc
