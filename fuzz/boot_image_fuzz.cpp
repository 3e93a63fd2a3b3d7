// Any bytes as the start of a boot floppy for kaaxtool's image reader, which `boot-image --from`
// runs on a file of the user's: it refuses or takes the image apart, and an image written from
// what it took apart reads back and writes again as the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "boot_image.h"
#include "fuzz_support.h"
#include "pcx.h"
#include "platform/real_pc/boot/boot_layout.h"

// The input is the image's first bytes, the rest of the floppy zeros: the reader looks at the
// sectors that hold the system and the files, which is where a damaged image differs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(boot_layout::ImageBytes, 0);
  std::copy_n(data, std::min<size_t>(size, image.size()), image.begin());
  kaaxtool::BootImageContents contents;
  try {
    contents = kaaxtool::ReadBootImage(image, "kaax.img");
  } catch (const kaaxtool::InputError&) {
    return 0;
  }
  kaax_fuzz::Expect(contents.used_bytes <= image.size(), "the image uses more than the floppy");

  std::vector<uint8_t> written;
  try {
    written = kaaxtool::WriteBootImage(contents.system, contents.files, contents.command_tail,
                                       "kaax.img");
  } catch (const kaaxtool::InputError&) {
    return 0;  // a name or a size that the writer checks and the reader takes as it stands
  }
  kaaxtool::BootImageContents again;
  try {
    again = kaaxtool::ReadBootImage(written, "rewritten");
  } catch (const kaaxtool::InputError& error) {
    kaax_fuzz::Finding(std::string("the reader refuses an image the writer wrote: ") +
                       error.what());
  }
  kaax_fuzz::Expect(kaaxtool::WriteBootImage(again.system, again.files, again.command_tail,
                                             "rewritten") == written,
                    "an image written, read and written again is another image");
  return 0;
}
