// Any bytes as kaax.dat, loaded the way the show loads its picture, on a fresh emulated PC.
// Checks what the loader promises whatever the file holds: it ends well, draws only inside
// the page it was given, loads exactly the file's palette or none, and leaves the file alone.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "display/display.h"
#include "fuzz_support.h"
#include "picture/picture.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t PictureX = 1;  // the show's place for its picture
constexpr uint16_t PictureY = 14;
constexpr size_t PlaneBytes = 65536;

bool loader_returned = false;

void LoadTheShowsPicture() {
  loader_returned = false;
  kaax_fuzz::SetUnchainedLayout();
  SetDrawPage(0);
  LoadPicture("kaax.dat", PictureX, PictureY);
  loader_returned = true;
}

// The palette the loader must have set: the file's last 768 bytes shifted to 6 bits, when a
// header of an 8-bit PCX, the marker 12 and a whole palette block are there; else none.
bool CarriesPalette(std::span<const uint8_t> file) {
  return file.size() >= PcxHeaderBytes && file.size() >= PcxPaletteBytes &&
         file[0] == PcxManufacturer && file[3] == PcxBitsPerPixel &&
         file[file.size() - PcxPaletteBytes] == PcxPaletteMarker;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  kaax_fuzz::WriteInput("kaax.dat", file);

  pc::Machine machine(kaax_fuzz::QuietMachine());
  const int exit_code = pc::RunProgram(machine, LoadTheShowsPicture);

  // An 8-bit PCX too short for its palette block is run-time error 100; anything else returns.
  const bool too_short = size >= PcxHeaderBytes && size < PcxPaletteBytes &&
                         data[0] == PcxManufacturer && data[3] == PcxBitsPerPixel;
  kaax_fuzz::Expect(exit_code == (too_short ? platform::ErrorDiskRead : 0),
                    "the loader ended with the wrong code");
  kaax_fuzz::Expect(loader_returned == !too_short,
                    "the loader returned when it should have ended, or the reverse");

  // Only page 0 may change, the rows below its screen too: no other page.
  for (int p = 0; p < 4; ++p) {
    bool untouched = true;
    for (size_t offset = PageBytes; offset < PlaneBytes; ++offset) {
      untouched &= machine.vga.planes.Byte(p, static_cast<uint32_t>(offset)) == 0;
    }
    kaax_fuzz::Expect(untouched, "a pixel landed outside page 0");
  }

  if (loader_returned) {
    static const std::array<pc::DacColour, 256> mode_set_colours = [] {
      pc::Machine fresh(kaax_fuzz::QuietMachine());
      pc::ContractBinding binding(fresh);
      InitUnchained();
      return fresh.vga.dac.colours;
    }();
    const auto& colours = machine.vga.dac.colours;
    for (size_t i = 0; i < colours.size(); ++i) {
      pc::DacColour want = mode_set_colours[i];
      if (CarriesPalette(file)) {
        const uint8_t* entry = &data[size - PcxPaletteBytes + 1 + 3 * i];
        want = {static_cast<uint8_t>(entry[0] >> 2), static_cast<uint8_t>(entry[1] >> 2),
                static_cast<uint8_t>(entry[2] >> 2)};
      }
      kaax_fuzz::Expect(colours[i].red == want.red && colours[i].green == want.green &&
                            colours[i].blue == want.blue,
                        "the colour registers are not the file's palette, nor left alone");
    }
  }

  const std::vector<uint8_t> after = kaax_fuzz::ReadBack("kaax.dat");
  kaax_fuzz::Expect(std::equal(after.begin(), after.end(), file.begin(), file.end()),
                    "kaax.dat changed");
  return 0;
}
