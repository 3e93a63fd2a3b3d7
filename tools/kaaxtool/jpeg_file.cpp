// JPEG through libjpeg-turbo, the decoder browsers use, with its default (accurate) inverse DCT
// and smooth chroma upsampling; CMYK as Adobe writes it, and the EXIF orientation applied.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <memory>

#include <jpeglib.h>  // after <cstdio>: it uses size_t and FILE without including them

#include "counted.h"
#include "input_limits.h"
#include "picture_file.h"

namespace kaaxtool {

namespace {

constexpr size_t RgbaBytes = 4;
constexpr size_t CmykBytes = 4;
constexpr unsigned MaxMarkerBytes = 0xFFFF;
constexpr uint8_t Opaque = 255;

// libjpeg reports a fault by calling error_exit, which must not return: it jumps back here with
// the library's words.
struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf back{};
  char words[JMSG_LENGTH_MAX] = {};
};

void JumpBack(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->words);
  std::longjmp(errors->back, 1);
}

void NoWarnings(j_common_ptr, int) {}

// What the decode needs across the jump: nothing with a destructor lives between setjmp and
// longjmp, so the jump skips none.
struct JpegDecode {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  int orientation = 1;
  uint32_t width = 0, height = 0;
  bool cmyk = false;
  std::vector<uint8_t>* pixels = nullptr;  // sized before the scanlines are read
  std::string problem;                     // set when the picture is too large
};

// 1 when decoded, 0 after a fault (errors.words) or a refusal (problem).
int RunDecode(JpegDecode& job, std::span<const uint8_t> bytes, const std::string& name) {
  jpeg_decompress_struct& info = job.info;
  info.err = jpeg_std_error(&job.errors.manager);
  job.errors.manager.error_exit = JumpBack;
  job.errors.manager.emit_message = NoWarnings;
  if (setjmp(job.errors.back)) return 0;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, MaxMarkerBytes);
  jpeg_read_header(&info, TRUE);
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1) continue;
    job.orientation = ExifOrientation({marker->data, marker->data_length});
    break;
  }
  job.problem = PixelCountProblem(name, info.image_width, info.image_height);
  if (!job.problem.empty()) return 0;
  job.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  job.width = info.output_width;
  job.height = info.output_height;
  job.pixels->resize(size_t{job.width} * job.height * RgbaBytes);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = job.pixels->data() + size_t{info.output_scanline} * job.width * RgbaBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return 1;
}

}  // namespace

RgbaImage DecodeJpeg(std::span<const uint8_t> bytes, const std::string& name) {
  RgbaImage image;
  auto job = std::make_unique<JpegDecode>();
  job->pixels = &image.rgba;
  int decoded = 0;
  try {
    decoded = RunDecode(*job, bytes, name);
  } catch (...) {  // memory ran out for the pixels
    jpeg_destroy_decompress(&job->info);
    throw;
  }
  jpeg_destroy_decompress(&job->info);
  if (!job->problem.empty()) throw InputError(job->problem);
  if (!decoded) throw InputError(name + ": not a readable JPEG file: " + job->errors.words);
  image.width = job->width;
  image.height = job->height;
  if (job->cmyk) {
    // Adobe's CMYK JPEGs store each ink inverted: the level is the ink's complement times
    // black's, which is how browsers show them.
    for (size_t i = 0; i < image.rgba.size(); i += CmykBytes) {
      uint8_t* p = &image.rgba[i];
      const unsigned k = p[3];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * k + 127) / 255);
      p[3] = Opaque;
    }
  }
  return Upright(image, job->orientation);
}

}  // namespace kaaxtool
