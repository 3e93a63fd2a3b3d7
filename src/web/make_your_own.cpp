// The page's "make your own": kaaxtool's converters, the band's order of lines, the release's
// description and the boot floppy's writer, their bytes or their message left for kaax.js to
// take (kaax_result_data, kaax_result_size, kaax_result_message, kaax_result_report).
#include <emscripten.h>

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "boot_image.h"
#include "converters.h"
#include "counted.h"
#include "input_limits.h"
#include "pcx.h"
#include "release_notes.h"
#include "show_order.h"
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

// The page's fit choices, as kaax_make.js passes them; 0 is none.
constexpr int FitCover = 1, FitContain = 2;

kaaxtool::FitChoice FitChosen(int fit, uint32_t background) {
  kaaxtool::FitChoice choice;
  choice.fit = fit == FitCover     ? kaaxtool::Fit::Cover
               : fit == FitContain ? kaaxtool::Fit::Contain
                                   : kaaxtool::Fit::None;
  choice.background = {static_cast<uint8_t>(background >> 16),
                       static_cast<uint8_t>(background >> 8), static_cast<uint8_t>(background)};
  return choice;
}

// What the page says of the scroller file it made: the visitor's lines, and the empty one that
// lets the band reach the last of them.
std::string EveryLineReport(const std::vector<uint8_t>& scroller) {
  const size_t lines = kaaxtool::ShownLines(scroller).size() - 1;  // less the credit line
  return "kaax.ovr: " + kaaxtool::Counted(lines, "line") +
         " of yours, then an empty one that ends the file: the intro never shows its file's "
         "last line, so this way every line of yours is shown";
}

std::span<const uint8_t> Bytes(const uint8_t* data, uint32_t size) { return {data, size}; }

}  // namespace

extern "C" {

// The visitor's picture, decoded by the browser to `width` x `height` RGBA pixels, into
// kaax.dat as `kaaxtool pcx --fit FIT --background #RRGGBB` makes it (`fit` 0 none, 1 cover,
// 2 contain; `background` 0xRRGGBB). Gives 1 with the file's bytes, 0 with kaaxtool's message.
EMSCRIPTEN_KEEPALIVE int kaax_convert_picture(const uint8_t* rgba, uint32_t width, uint32_t height,
                                              const char* name, int fit, uint32_t background) {
  return Converting(name, "kaax.dat", [&] {
    kaaxtool::RgbaImage image{width, height, {}};
    image.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    return kaaxtool::IntroPictureFromImage(image, name, FitChosen(fit, background));
  });
}

// Before the browser draws a decoded picture out to its pixels: gives 1 when kaaxtool takes a
// picture of `width` x `height`, else 0 with kaaxtool's message as the result.
EMSCRIPTEN_KEEPALIVE int kaax_check_picture_size(uint32_t width, uint32_t height,
                                                 const char* name) {
  return KeepResult(Refused(kaaxtool::PixelCountProblem(name, width, height)), "kaax.dat");
}

// The visitor's text (`size` bytes of UTF-8) into kaax.ovr as `kaaxtool ovr encode
// --show-every-line` makes it, so that the band shows every line of it; the report says so.
EMSCRIPTEN_KEEPALIVE int kaax_convert_text(const uint8_t* text, uint32_t size, const char* name) {
  const int made = Converting(name, "kaax.ovr", [&] {
    return kaaxtool::ScrollerFromText(std::string_view(reinterpret_cast<const char*>(text), size),
                                      name, true);
  });
  if (made == 1) web::LastResult().report = EveryLineReport(web::LastResult().bytes);
  return made;
}

// The lines the show's band shows for a scroller file, in its order, as UTF-8 text with a line
// feed after each: the result's bytes.
EMSCRIPTEN_KEEPALIVE void kaax_show_order(const uint8_t* scroller, uint32_t size) {
  std::string lines;
  for (const std::string& line : kaaxtool::ShownLines(Bytes(scroller, size))) lines += line + "\n";
  web::LastResult() = {{lines.begin(), lines.end()}, {}, {}};
}

// FILE_ID.DIZ of a DOS release, as `kaaxtool release` writes it: the result's bytes.
EMSCRIPTEN_KEEPALIVE void kaax_release_description() {
  web::LastResult() = {kaaxtool::ReleaseDescription(), {}, {}};
}

// The boot floppy of the show's two files on the system of the site's kaax.img, as `kaaxtool
// boot-image --from kaax.img` writes it. Gives 1 with the image's bytes, 0 with the message.
EMSCRIPTEN_KEEPALIVE int kaax_boot_floppy(const uint8_t* image, uint32_t image_size,
                                          const uint8_t* picture, uint32_t picture_size,
                                          const uint8_t* scroller, uint32_t scroller_size) {
  try {
    const kaaxtool::BootImageContents site =
        kaaxtool::ReadBootImage(Bytes(image, image_size), "kaax.img");
    const kaaxtool::BootFile files[] = {
        {"KAAX.DAT", {picture, picture + picture_size}},
        {"KAAX.OVR", {scroller, scroller + scroller_size}},
    };
    web::LastResult() = {kaaxtool::WriteBootImage(site.system, files, "", "kaax.img"), {}, {}};
    return 1;
  } catch (const kaaxtool::InputError& refused) {
    web::LastResult() = {{}, refused.what(), {}};
  } catch (const std::bad_alloc&) {
    web::LastResult() = {{}, "kaax.img: too large to make in this browser's memory", {}};
  }
  return 0;
}

// The most of a text file kaaxtool reads; the page reads a byte more, for its message.
EMSCRIPTEN_KEEPALIVE uint32_t kaax_max_text_bytes() {
  return static_cast<uint32_t>(kaaxtool::MaxTextFileBytes);
}

}  // extern "C"
