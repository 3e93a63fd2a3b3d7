// kaax_rom_font FILE: writes the 256 8x8 glyphs that the emulated PC's video BIOS hands out for
// INT 10h AX=1130h BH=03h, so the check variant KAAXCHK.COM can draw with the same glyphs.
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/pc/machine.h"

namespace {
constexpr uint16_t GetFontInformation = 0x1130;
constexpr uint8_t Font8x8 = 0x03;
constexpr size_t GlyphBytes = 256 * 8;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kaax_rom_font FILE\n");
    return 2;
  }
  pc::Machine machine;
  platform::Registers regs{};
  regs.ax = GetFontInformation;
  regs.set_bh(Font8x8);
  machine.Interrupt(0x10, regs);
  std::vector<char> glyphs(GlyphBytes);
  for (size_t i = 0; i < GlyphBytes; ++i)
    glyphs[i] = static_cast<char>(machine.ReadByte(regs.es, static_cast<uint16_t>(regs.bp + i)));
  std::ofstream out(argv[1], std::ios::binary);
  out.write(glyphs.data(), static_cast<std::streamsize>(glyphs.size()));
  if (!out) {
    std::fprintf(stderr, "kaax_rom_font: %s cannot be written\n", argv[1]);
    return 1;
  }
  return 0;
}
