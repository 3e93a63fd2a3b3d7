// The picture's scaler: a composed frame into a 32-bit area of any size (the window's, the web
// page's canvas), nearest or sharp, each row in its own colours, redrawing only the rows whose
// frame rows or colours changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontend/scaling.h"
#include "platform/pc/frame.h"

namespace frontend {

// Rows `first` .. `last` - 1 of the area were drawn; none when first == last.
struct RowBand {
  int first = 0, last = 0;
  bool empty() const { return first >= last; }
};

// A rectangle of the area: columns x .. x + w - 1 of rows y .. y + h - 1.
struct AreaRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const AreaRect&) const = default;
};

// How a 32-bit pixel of the area holds its channels.
enum class PixelOrder {
  Argb,       // the word 0xAARRGGBB: the window's surfaces
  RgbaBytes,  // bytes red, green, blue, alpha (little-endian hosts): a canvas's image data
};

class PictureScaler {
 public:
  explicit PictureScaler(PixelOrder order = PixelOrder::Argb) : order_(order) {}

  // Draws `frame` into the area's `width` x `height` pixels at `target`, rows `pitch` pixels
  // apart. `redraw_all` after the area or the target changed.
  RowBand Draw(const pc::Frame& frame, Scaling scaling, int width, int height, uint32_t* target,
               int pitch, bool redraw_all);
  // The rectangles of the area that the last Draw changed, top to bottom: runs of changed frame
  // rows across the columns that changed in them, a run cut where a rectangle for each part
  // costs a display less than one for both; within RowBand's rows. Two of them may share a seam
  // row. A display that takes only these has the whole picture.
  const std::vector<AreaRect>& changed() const { return changed_; }

 private:
  // One axis: output pixel i blends source pixels from[i] and to[i], to[i] by weight[i] / 256.
  struct Axis {
    std::vector<uint32_t> from, to;
    std::vector<uint16_t> weight;
    // The same as steps: `count` output pixels from `start` on show source pixel `from`, the
    // last of them blended toward `to` by `weight`. Scaling up sharply, one step a source pixel.
    struct Step {
      uint32_t start;  // its first output pixel
      uint32_t from, to;
      uint16_t weight, count;
    };
    std::vector<Step> steps;
    std::vector<uint32_t> step_of;  // per output pixel: the number of the step that holds it
    // Per source pixel: the first output pixel that shows it, blended or not, and the one past
    // the last.
    std::vector<uint32_t> first_showing, end_showing;
    bool unblended = true;  // every weight 0
  };
  static Axis MakeAxis(int source, int output, Scaling scaling);
  static Axis WithSteps(Axis axis, int source);  // fills in axis.steps and the lookups after it
  struct ColumnSpan {
    int first, last;  // columns first .. last - 1
  };
  // Frame row y scaled across, in the area columns `span` (the rest stays as it was).
  void ScaleRow(int y, const std::array<uint32_t, 256>& colours, const pc::Frame& frame,
                ColumnSpan span);
  ColumnSpan AreaColumnsOf(ColumnSpan frame_columns) const;
  RowBand AreaRowsOf(int frame_row) const;
  static ColumnSpan Union(ColumnSpan a, ColumnSpan b);
  void KeepForNextDraw(const pc::Frame& frame);
  void FindChangedAreas();

  PixelOrder order_;
  // What the last draw was for.
  Scaling scaling_ = Scaling::Sharp;
  int frame_w_ = 0, frame_h_ = 0, width_ = 0, height_ = 0;
  Axis columns_, rows_;
  // The frame drawn last, pixels and colours; this frame's palettes as the area's words.
  pc::Frame last_;
  std::vector<std::array<uint32_t, 256>> colours_;
  std::vector<uint32_t> scaled_rows_;        // each frame row scaled to the area's width
  int scaled_pitch_ = 0;                     // the area's width and a step's slack
  std::vector<uint8_t> dirty_;               // per frame row
  std::vector<ColumnSpan> changed_columns_;  // per frame row: its frame columns that changed
  std::vector<ColumnSpan> area_columns_;     // per frame row: the area columns showing those
  std::vector<AreaRect> changed_;
};

}  // namespace frontend
