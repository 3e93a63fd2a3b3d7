// The page's "make your own": kaaxtool's converters behind two calls, their bytes or their
// message left for kaax.js to take (kaax_result_data, kaax_result_size, kaax_result_message).
#include <emscripten.h>

#include <cstdint>
#include <string_view>
#include <utility>

#include "converters.h"
#include "web/page_results.h"

namespace {
int KeepResult(kaaxtool::Converted converted) {
  const bool ok = converted.ok();
  web::LastResult() = {std::move(converted.bytes), std::move(converted.error)};
  return ok ? 1 : 0;
}
}  // namespace

extern "C" {

// The visitor's picture, decoded by the browser to `width` x `height` RGBA pixels, into
// kaax.dat as `kaaxtool pcx` makes it. Gives 1 with the file's bytes, 0 with kaaxtool's message.
EMSCRIPTEN_KEEPALIVE int kaax_convert_picture(const uint8_t* rgba, uint32_t width, uint32_t height,
                                              const char* name) {
  kaaxtool::RgbaImage image{width, height, {}};
  image.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
  return KeepResult(kaaxtool::IntroPictureFromImage(image, name));
}

// The visitor's text (`size` bytes of UTF-8) into kaax.ovr as `kaaxtool ovr encode` makes it.
EMSCRIPTEN_KEEPALIVE int kaax_convert_text(const uint8_t* text, uint32_t size, const char* name) {
  return KeepResult(kaaxtool::ScrollerFromText(
      std::string_view(reinterpret_cast<const char*>(text), size), name));
}

}  // extern "C"
