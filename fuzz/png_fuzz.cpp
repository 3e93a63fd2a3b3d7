// Any bytes as the PNG that kaaxtool reads: it either gives a picture whose sizes and pixel
// counts agree, or refuses with InputError; nothing else may come out of it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_support.h"
#include "png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kaax_fuzz::WriteInput("input.png", std::span<const uint8_t>(data, size));
  try {
    const kaaxtool::PngInput input = kaaxtool::ReadPng(kaax_fuzz::Folder() / "input.png");
    const size_t pixels = static_cast<size_t>(input.rgb.width) * input.rgb.height;
    kaax_fuzz::Expect(input.rgb.pixels.size() == pixels,
                      "the true-colour picture's pixels do not fill it");
    if (input.indexed) {
      kaax_fuzz::Expect(
          input.indexed->width == input.rgb.width && input.indexed->height == input.rgb.height,
          "the indexed and true-colour pictures differ in size");
      kaax_fuzz::Expect(input.indexed->pixels.size() == pixels,
                        "the indexed picture's pixels do not fill it");
    }
  } catch (const kaaxtool::InputError&) {
    // The refusal the reader promises for bad input.
  }
  return 0;
}
