// The video BIOS (INT 10h) of the emulated card: mode sets, cursor, scrolling, teletype,
// colour registers, the 8x8 font pointer, refresh control and the display-combination code.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pc {

class Machine;

enum class CardKind {
  Vga,   // answers the display-combination call (AX=1A00h) with AL=1Ah, BL=08h
  Ega,   // a card without that call: AL comes back unchanged
};

class VideoBios {
 public:
  VideoBios(Machine& machine, CardKind card);

  // Power-on: the ROM image (fonts) in place, the card in text mode 3.
  void PowerOn();
  // INT 10h with the caller's registers.
  void Handle(platform::Registers& regs);

  // The services the DOS console is built from, also reachable through Handle.
  void SetMode(uint8_t mode);                        // AH=00h
  void SetCursor(uint8_t row, uint8_t column);       // AH=02h, page 0
  void Teletype(uint8_t character);                  // AH=0Eh, page 0
  uint8_t mode() const;                              // from the BIOS data area

 private:
  Machine& machine_;
  CardKind card_;
};

}  // namespace pc
