// Any bytes as the JPEG, GIF, BMP, WebP or PNG picture that `kaaxtool pcx` reads: it either
// gives an upright picture whose pixels fill its size, or refuses with InputError.
#include <cstddef>
#include <cstdint>
#include <span>

#include "command_files.h"
#include "fuzz_support.h"
#include "picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kaax_fuzz::WriteInput("input.picture", std::span<const uint8_t>(data, size));
  try {
    kaaxtool::InputFile file((kaax_fuzz::Folder() / "input.picture").string());
    const kaaxtool::PngImage picture = kaaxtool::DecodePicture(file);
    kaax_fuzz::Expect(
        picture.rgba.rgba.size() == size_t{picture.rgba.width} * picture.rgba.height * 4,
        "the decoded pixels do not fill the picture");
    kaax_fuzz::Expect(picture.rgba.width > 0 && picture.rgba.height > 0, "a picture of no pixels");
  } catch (const kaaxtool::InputError&) {
    // The refusal the readers promise for bad input.
  }
  return 0;
}
