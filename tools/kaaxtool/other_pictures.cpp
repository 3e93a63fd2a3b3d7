// WebP through libwebp, Google's own decoder (an animation's first frame, as for a GIF); GIF (the
// first frame, its transparent colour left transparent) and BMP (uncompressed or bit fields; not
// run-length compressed) through stb_image, built here with those two formats alone.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstdlib>
#include <memory>
#include <string_view>

#include "input_limits.h"
#include "picture_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_GIF
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace kaaxtool {

namespace {

constexpr int RgbaChannels = 4;
// A BMP's info header: the compression word, which stb_image reads only as none or bit fields.
constexpr size_t BmpCompressionOffset = 30;
constexpr uint8_t BmpRle8 = 1, BmpRle4 = 2;

struct FreeStb {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
struct FreeWebp {
  void operator()(uint8_t* pixels) const { WebPFree(pixels); }
};
struct FreeAnimation {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

RgbaImage Taken(const uint8_t* pixels, uint32_t width, uint32_t height) {
  return {width, height, {pixels, pixels + size_t{width} * height * RgbaChannels}};
}

}  // namespace

RgbaImage DecodeWebp(std::span<const uint8_t> bytes, const std::string& name) {
  WebPBitstreamFeatures features{};
  if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK)
    throw InputError(name + ": not a readable WebP file");
  const auto width = static_cast<uint32_t>(features.width);
  const auto height = static_cast<uint32_t>(features.height);
  if (std::string problem = PixelCountProblem(name, width, height); !problem.empty())
    throw InputError(problem);
  if (features.has_animation) {
    // The first frame as it stands on the animation's canvas, not premultiplied.
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw std::bad_alloc();
    options.color_mode = MODE_RGBA;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, FreeAnimation> decoder(
        WebPAnimDecoderNew(&data, &options));
    WebPAnimInfo info{};
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info) ||
        !WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp))
      throw InputError(name + ": not a readable WebP file");
    return Taken(frame, info.canvas_width, info.canvas_height);
  }
  int w = 0, h = 0;
  const std::unique_ptr<uint8_t, FreeWebp> pixels(
      WebPDecodeRGBA(bytes.data(), bytes.size(), &w, &h));
  if (!pixels) throw InputError(name + ": not a readable WebP file");
  return Taken(pixels.get(), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

RgbaImage DecodeGifOrBmp(std::span<const uint8_t> bytes, const std::string& name,
                         const char* kind) {
  if (bytes.size() > static_cast<size_t>(INT32_MAX))
    throw InputError(LargerThanCap(name, INT32_MAX, "a picture file"));
  const auto size = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  const std::string unreadable = name + ": not a readable " + kind + " file";
  if (std::string_view(kind) == "BMP" && bytes.size() > BmpCompressionOffset + 3 &&
      (bytes[BmpCompressionOffset] == BmpRle8 || bytes[BmpCompressionOffset] == BmpRle4) &&
      bytes[BmpCompressionOffset + 1] == 0 && bytes[BmpCompressionOffset + 2] == 0 &&
      bytes[BmpCompressionOffset + 3] == 0)
    throw InputError(name +
                     ": a run-length compressed BMP, which kaaxtool does not read; save it "
                     "uncompressed, or as a PNG");
  if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels))
    throw InputError(unreadable + ": " + stbi_failure_reason());
  // stb_image takes a BMP header that claims no rows (or no columns) and gives no pixels.
  if (w <= 0 || h <= 0) throw InputError(unreadable + ": it holds no pixels");
  if (std::string problem =
          PixelCountProblem(name, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
      !problem.empty())
    throw InputError(problem);
  const std::unique_ptr<stbi_uc, FreeStb> pixels(
      stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, RgbaChannels));
  if (!pixels) throw InputError(unreadable + ": " + stbi_failure_reason());
  return Taken(pixels.get(), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

}  // namespace kaaxtool
