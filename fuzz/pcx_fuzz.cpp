// Any bytes as a PCX for kaaxtool's decoder, which must agree with the intro's loader: where
// kaaxtool accepts a file, the loader draws on a fresh emulated PC exactly the pixels and
// loads exactly the palette that kaaxtool says it will.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "display/display.h"
#include "fuzz_support.h"
#include "pcx.h"
#include "picture/picture.h"

namespace {

constexpr size_t MaxPixels = size_t{1} << 20;  // enough for any screen; keeps each run quick
constexpr uint32_t ScreenWidth = 320;
constexpr uint32_t ScreenHeight = 200;

void LoadAtTheCorner() {
  kaax_fuzz::SetUnchainedLayout();
  SetDrawPage(0);
  LoadPicture("kaax.dat", 0, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  kaaxtool::LoadedPicture loaded;
  try {
    loaded = kaaxtool::DecodeAsLoader(bytes, "kaax.dat", MaxPixels);
  } catch (const kaaxtool::InputError&) {
    return 0;  // refused: the loader's side of such files is the picture target's
  }
  const kaaxtool::IndexedPicture& picture = loaded.picture;
  kaax_fuzz::Expect(picture.pixels.size() == static_cast<size_t>(picture.width) * picture.height,
                    "the decoded pixels do not fill the picture");
  kaax_fuzz::Expect(loaded.pixels_decoded <= picture.pixels.size(),
                    "more pixels decoded than the picture has");

  kaax_fuzz::WriteInput("kaax.dat", bytes);
  pc::Machine machine(kaax_fuzz::QuietMachine());
  kaax_fuzz::Expect(pc::RunProgram(machine, LoadAtTheCorner) == 0,
                    "the loader ended a file kaaxtool accepts");

  const pc::vga::Planes& planes = machine.vga.planes;
  for (uint32_t y = 0; y < ScreenHeight; ++y) {
    for (uint32_t x = 0; x < ScreenWidth; ++x) {
      const uint8_t drawn = planes.Byte(x & 3, RowBytes * y + (x >> 2));
      const uint8_t decoded = x < picture.width && y < picture.height
                                  ? picture.pixels[static_cast<size_t>(y) * picture.width + x]
                                  : 0;
      if (drawn != decoded) {
        kaax_fuzz::Finding("kaaxtool and the loader disagree on pixel (" + std::to_string(x) +
                           ", " + std::to_string(y) + ")");
      }
    }
  }
  if (loaded.palette_loaded) {
    for (size_t i = 0; i < picture.palette.size(); ++i) {
      const pc::DacColour& colour = machine.vga.dac.colours[i];
      const kaaxtool::Rgb& shown = picture.palette[i];
      kaax_fuzz::Expect(kaaxtool::WidenDacLevel(colour.red) == shown.red &&
                            kaaxtool::WidenDacLevel(colour.green) == shown.green &&
                            kaaxtool::WidenDacLevel(colour.blue) == shown.blue,
                        "kaaxtool and the loader disagree on the palette");
    }
  }
  return 0;
}
