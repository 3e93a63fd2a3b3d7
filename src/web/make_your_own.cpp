// The page's "make your own": kaaxtool's converters behind two calls, their bytes or their
// message left for kaax.js to take (kaax_result_data, kaax_result_size, kaax_result_message).
#include <emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "converters.h"
#include "input_limits.h"
#include "web/page_results.h"

namespace {

kaaxtool::Converted Refused(std::string error) {
  kaaxtool::Converted refused;
  refused.error = std::move(error);
  return refused;
}

// Keeps the bytes with kaaxtool's notes and summary as its commands print them ("note: ..." and
// "OUT: ..."), or its message.
int KeepResult(kaaxtool::Converted converted, std::string_view output_name) {
  const bool ok = converted.ok();
  std::string report;
  for (const std::string& note : converted.notes) report += "note: " + note + "\n";
  if (!converted.summary.empty()) report += std::string(output_name) + ": " + converted.summary;
  web::LastResult() = {std::move(converted.bytes), std::move(converted.error), std::move(report)};
  return ok ? 1 : 0;
}

// A conversion that outgrows the memory the browser gives the page is refused like any other.
template <typename Convert>
int Converting(std::string_view name, std::string_view output_name, Convert convert) {
  try {
    return KeepResult(convert(), output_name);
  } catch (const std::bad_alloc&) {
    return KeepResult(
        Refused(std::string(name) + ": too large to convert in this browser's memory"),
        output_name);
  }
}

}  // namespace

extern "C" {

// The visitor's picture, decoded by the browser to `width` x `height` RGBA pixels, into
// kaax.dat as `kaaxtool pcx` makes it. Gives 1 with the file's bytes, 0 with kaaxtool's message.
EMSCRIPTEN_KEEPALIVE int kaax_convert_picture(const uint8_t* rgba, uint32_t width, uint32_t height,
                                              const char* name) {
  return Converting(name, "kaax.dat", [&] {
    kaaxtool::RgbaImage image{width, height, {}};
    image.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return kaaxtool::IntroPictureFromImage(image, name);
  });
}

// Before the browser draws a decoded picture out to its pixels: gives 1 when kaaxtool takes a
// picture of `width` x `height`, else 0 with kaaxtool's message as the result.
EMSCRIPTEN_KEEPALIVE int kaax_check_picture_size(uint32_t width, uint32_t height,
                                                 const char* name) {
  return KeepResult(Refused(kaaxtool::PixelCountProblem(name, width, height)), "kaax.dat");
}

// The visitor's text (`size` bytes of UTF-8) into kaax.ovr as `kaaxtool ovr encode` makes it.
EMSCRIPTEN_KEEPALIVE int kaax_convert_text(const uint8_t* text, uint32_t size, const char* name) {
  return Converting(name, "kaax.ovr", [&] {
    return kaaxtool::ScrollerFromText(std::string_view(reinterpret_cast<const char*>(text), size),
                                      name);
  });
}

// The most of a text file kaaxtool reads; the page reads a byte more, for its message.
EMSCRIPTEN_KEEPALIVE uint32_t kaax_max_text_bytes() {
  return static_cast<uint32_t>(kaaxtool::MaxTextFileBytes);
}

}  // extern "C"
