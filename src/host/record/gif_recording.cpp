// GIF recording through giflib: a looping GIF whose first frame's palette is the global colour
// table; each later frame sends only the rectangle that changed, with a local table when its
// palette differs from the global one. A frame of several palettes goes in one table of its
// colours. The bytes go through the output writer.
#include "host/record/gif_recording.h"

#include <algorithm>
#include <cstring>
#include <span>

#include <fmt/format.h>

#include "host/screenshot.h"
#include "platform/pc/frame_colours.h"
#include "platform/pc/machine.h"

namespace host {

namespace {

// Turns the run's frames into a GIF whose header is written with its first image. A frame's delay
// is known only when the next one arrives, so OnFrame holds each frame and writes the one before
// it. Finish writes the last, closes giflib and then commits the file. The first failure is kept
// in failure_ and stops further images.
constexpr int ColourBits = 8;
constexpr pc::Picoseconds PicosecondsPerCentisecond = 10 * pc::PicosecondsPerMillisecond;
// The application extension that makes viewers loop the animation: NETSCAPE2.0, sub-block 1,
// loop count 0 (for ever).
constexpr char LoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType LoopForever[] = {1, 0, 0};

uint64_t RoundedCs(pc::Picoseconds duration) {
  return (duration + PicosecondsPerCentisecond / 2) / PicosecondsPerCentisecond;
}

// The caller owns the map and frees it; giflib takes its own copy when one is written. Null means
// that memory ran out.
ColorMapObject* MakeColourMap(const std::array<pc::DacColour, 256>& palette) {
  ColorMapObject* map = GifMakeMapObject(256, nullptr);
  if (map == nullptr) return nullptr;
  for (size_t i = 0; i < palette.size(); ++i) {
    map->Colors[i] =
        GifColorType{WidenDacComponent(palette[i].red), WidenDacComponent(palette[i].green),
                     WidenDacComponent(palette[i].blue)};
  }
  return map;
}

bool SamePalette(const std::array<pc::DacColour, 256>& a, const std::array<pc::DacColour, 256>& b) {
  return std::memcmp(a.data(), b.data(), sizeof(pc::DacColour) * a.size()) == 0;
}

struct Rectangle {
  int left = 0, top = 0, width = 0, height = 0;
};

// The smallest rectangle holding every pixel where `now` differs from `before`; one pixel when
// nothing changed, since a GIF image cannot be empty.
Rectangle ChangedRectangle(const std::vector<uint8_t>& before, const std::vector<uint8_t>& now) {
  // The edges start outside the canvas, so the first changed row sets them all, and a bottom still
  // at -1 means nothing changed.
  int top = CanvasHeight, bottom = -1, left = CanvasWidth, right = -1;
  for (int y = 0; y < CanvasHeight; ++y) {
    const uint8_t* a = before.data() + static_cast<size_t>(y) * CanvasWidth;
    const uint8_t* b = now.data() + static_cast<size_t>(y) * CanvasWidth;
    if (std::memcmp(a, b, CanvasWidth) == 0) continue;
    if (top == CanvasHeight) top = y;
    bottom = y;
    // Neither scan checks the row's end: the memcmp above has shown that some pixel differs, and
    // both must stop there.
    int x = 0;
    while (a[x] == b[x]) ++x;
    left = std::min(left, x);
    x = CanvasWidth - 1;
    while (a[x] == b[x]) --x;
    right = std::max(right, x);
  }
  if (bottom < 0) return Rectangle{0, 0, 1, 1};
  // Both edges are inclusive, hence the 1: changes in columns 10 to 12 make a width of 3.
  return Rectangle{left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

uint16_t GifDelays::Until(pc::Picoseconds end) {
  // Measuring from the start rather than from the last frame keeps rounding errors from adding up.
  // Ends at 28.5, 57.1, 85.6 and 114.1 ms are due at 3, 6, 9 and 11, giving delays of 3, 3, 3 and
  // 2 if ShortestCs allows 2.
  const uint64_t due_cs = RoundedCs(end > start_ ? end - start_ : 0);
  // Adding before comparing avoids an unsigned subtraction below zero when the delays already
  // written run ahead.
  const uint64_t delay = due_cs > written_cs_ + ShortestCs ? due_cs - written_cs_ : ShortestCs;
  const auto delay_cs = static_cast<uint16_t>(std::min<uint64_t>(delay, UINT16_MAX));
  // Counts the delay as written, so time cut off by the 16-bit limit is carried into later delays.
  written_cs_ += delay_cs;
  return delay_cs;
}

GifRecording::GifRecording(std::filesystem::path file, const pc::Clock& clock,
                           pc::Picoseconds frame_ps)
    : file_(std::move(file)), clock_(clock), frame_ps_(frame_ps) {}

GifRecording::~GifRecording() { Close(); }

std::optional<std::string> GifRecording::Open() {
  if (const int error = output_.Open(file_)) {
    return fmt::format("cannot record {}: {}", file_.string(), files::FailureReason(error));
  }
  int error = 0;
  gif_ = EGifOpen(this, WriteToOutput, &error);
  if (gif_ == nullptr) {
    output_.Abandon();
    return fmt::format("cannot record {}: {}", file_.string(), GifFailure(error));
  }
  EGifSetGifVersion(gif_, true);  // GIF89a: delays and the loop extension
  return std::nullopt;
}

int GifRecording::WriteToOutput(GifFileType* gif, const GifByteType* bytes, int count) {
  auto* recording = static_cast<GifRecording*>(gif->UserData);
  const int error =
      recording->output_.Write(std::span<const uint8_t>(bytes, static_cast<size_t>(count)));
  if (error != 0) {
    // giflib reports only that a write failed, so the system's error is kept for GifFailure to
    // name. Returning 0 instead of count signals the failure.
    recording->write_error_ = error;
    return 0;
  }
  return count;
}

std::string GifRecording::GifFailure(int error) const {
  if (error == E_GIF_ERR_WRITE_FAILED && write_error_ != 0)
    return files::FailureReason(write_error_);
  return GifErrorString(error);
}

void GifRecording::OnFrame(const pc::Frame& frame) {
  if (gif_ == nullptr) return;
  const pc::Picoseconds now = clock_.now();
  if (!delays_) delays_.emplace(now);
  if (held_) {
    Write(*held_, delays_->Until(now));
    spare_ = std::move(*held_);
    held_.reset();
    if (failure_) throw pc::MachineStopped{ExitHostFailure};
  }
  // A GIF frame holds one colour table: a frame the beam showed with several palettes goes in
  // one of the colours it shows, and past 256 of them the rest take the nearest ones it has.
  const pc::Frame& shown =
      frame.one_palette() ? frame : (pc::InOnePalette(frame, reindexed_), reindexed_);
  Held next = std::move(spare_);
  fitter_.Fit(shown, next.canvas);
  next.palette = shown.palette;
  next.start = now;
  held_ = std::move(next);
}

void GifRecording::Write(const Held& held, uint16_t delay_cs) {
  if (failure_) return;
  if (!first_written_) {
    global_palette_ = held.palette;
    ColorMapObject* global = MakeColourMap(global_palette_);
    const int put = EGifPutScreenDesc(gif_, CanvasWidth, CanvasHeight, ColourBits, 0, global);
    GifFreeMapObject(global);
    // The loop extension has to come before the first image. Subtracting 1 drops the string's
    // closing zero, leaving the 11 bytes an application extension's header holds.
    if (put != GIF_OK || EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof LoopApplication - 1, LoopApplication) != GIF_OK ||
        EGifPutExtensionBlock(gif_, sizeof LoopForever, LoopForever) != GIF_OK ||
        EGifPutExtensionTrailer(gif_) != GIF_OK) {
      return Fail(GifFailure(gif_->Error));
    }
  }
  // A new palette recolours the whole picture, so the whole canvas goes again.
  const bool palette_changed = !first_written_ || !SamePalette(held.palette, shown_palette_);
  const Rectangle rect = palette_changed ? Rectangle{0, 0, CanvasWidth, CanvasHeight}
                                         : ChangedRectangle(shown_, held.canvas);

  GraphicsControlBlock control{};
  // Each image stays in place under the next, which is why sending only the changed rectangle is
  // enough.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const size_t extension_length = EGifGCBToExtension(&control, extension);
  ColorMapObject* local =
      SamePalette(held.palette, global_palette_) ? nullptr : MakeColourMap(held.palette);
  // From here each step runs only if the one before succeeded, while the local map is freed either
  // way.
  int put =
      EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extension_length), extension);
  if (put == GIF_OK)
    put = EGifPutImageDesc(gif_, rect.left, rect.top, rect.width, rect.height, false, local);
  GifFreeMapObject(local);
  for (int y = rect.top; put == GIF_OK && y < rect.top + rect.height; ++y) {
    auto* row = const_cast<GifPixelType*>(held.canvas.data() +
                                          static_cast<size_t>(y) * CanvasWidth + rect.left);
    put = EGifPutLine(gif_, row, rect.width);
  }
  if (put != GIF_OK) return Fail(GifFailure(gif_->Error));
  // Recorded only once the whole image is out, since the next frame is compared with what viewers
  // will show.
  first_written_ = true;
  shown_ = held.canvas;
  shown_palette_ = held.palette;
}

std::optional<std::string> GifRecording::Finish() {
  if (gif_ != nullptr && held_ && !failure_) {
    // The last frame stays until the end of the display period the run ended in.
    Write(*held_, delays_->Until(std::max(clock_.now(), held_->start) + frame_ps_));
    held_.reset();
  }
  if (gif_ != nullptr && !failure_) {
    if (!first_written_)
      failure_ =
          fmt::format("cannot record {}: the run ended before its first frame", file_.string());
  }
  if (gif_ != nullptr) {
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (closed != GIF_OK && !failure_) {
      failure_ = fmt::format("cannot record {}: {}", file_.string(), GifFailure(error));
    }
  }
  if (!failure_ && output_.is_open()) {
    if (const int error = output_.Commit()) {
      failure_ = fmt::format("cannot record {}: {}", file_.string(), files::FailureReason(error));
    }
  }
  // A file that was there stays as it was.
  if (failure_) output_.Abandon();
  return failure_;
}

void GifRecording::Abandon() {
  // giflib closes first because it still writes to output_.
  Close();
  output_.Abandon();
}

void GifRecording::Fail(std::string what) {
  // Later errors usually follow from the first, so the first is kept.
  if (!failure_) failure_ = fmt::format("cannot record {}: {}", file_.string(), what);
}

void GifRecording::Close() {
  if (gif_ == nullptr) return;
  int error = 0;
  EGifCloseFile(gif_, &error);
  gif_ = nullptr;
}

}  // namespace host
