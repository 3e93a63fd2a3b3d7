// Scaling frames in software: each frame row is scaled across once, then every
// area row is that row, or a blend of two where sharp scaling smooths a pixel's edge.
#include "frontend/scaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "images/colour.h"

namespace frontend {

namespace {

constexpr uint32_t Opaque = 0xFF000000;
constexpr uint32_t WeightOne = 256;
// A step's colour goes into a scaled row this many pixels at a time whatever the step's length,
// the next step overwriting the rest; each scaled row keeps this many pixels of slack past its
// end for it.
constexpr int StepStore = 8;

// a * (256 - weight) / 256 + b * weight / 256 in each channel; exactly a for weight 0 or b == a.
// Red and blue share one multiply: each product stays within its 16 bits.
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight) {
  const uint32_t keep = WeightOne - weight;
  const uint32_t red_blue = (((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8) & 0xFF00FF;
  const uint32_t green = (((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8) & 0x00FF00;
  return Opaque | red_blue | green;
}

// Eight 16-bit lanes, two a pixel: each lane holds two channels, and a channel's products with
// the weights stay within 16 bits, so Blend's sums are done eight at a time. Written as vectors
// because left to itself, the page's compiler widens these lanes to 32 bits and the window's,
// without SSE4.1, multiplies 32-bit lanes two at a time.
using Lanes = uint16_t __attribute__((vector_size(16)));
constexpr int LanePixels = sizeof(Lanes) / sizeof(uint32_t);

void BlendRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int width, uint32_t weight) {
  const Lanes keep = Lanes{} + static_cast<uint16_t>(WeightOne - weight);
  const Lanes take = Lanes{} + static_cast<uint16_t>(weight);
  const Lanes low_channel = Lanes{} + 0x00FF, high_channel = Lanes{} + 0xFF00;
  int x = 0;
  for (; x + LanePixels <= width; x += LanePixels) {
    Lanes from, to;
    std::memcpy(&from, a + x, sizeof from);
    std::memcpy(&to, b + x, sizeof to);
    const Lanes low = ((from & low_channel) * keep + (to & low_channel) * take) >> 8;
    const Lanes high = ((from >> 8) * keep + (to >> 8) * take) & high_channel;
    const Lanes blended = high | low;
    std::memcpy(out + x, &blended, sizeof blended);
  }
  for (; x < width; ++x) out[x] = Blend(a[x], b[x], weight);
}

// Stores `colour` in StepStore pixels from `out` on, however many of them the step needs: a
// fixed-length store of vectors, with no branch on the count. Written as vectors because the
// page's compiler, left to itself, makes it eight stores of one pixel.
using FourPixels = uint32_t __attribute__((vector_size(16)));
constexpr int FourPixelsWide = sizeof(FourPixels) / sizeof(uint32_t);

void StoreStepColour(uint32_t* out, uint32_t colour) {
  const FourPixels four = FourPixels{} + colour;
  for (int i = 0; i < StepStore; i += FourPixelsWide) std::memcpy(out + i, &four, sizeof four);
}

// Where two rows of `width` pixels differ first and last: our own loops, since the page's C
// library compares byte by byte. Eight pixels a word, a word's lowest byte its first pixel, and
// four words looked at together.
static_assert(std::endian::native == std::endian::little);
using PixelWord = uint64_t;
constexpr int WordPixels = sizeof(PixelWord), BlockPixels = 4 * WordPixels;

PixelWord Difference(const uint8_t* a, const uint8_t* b) {
  PixelWord from, to;
  std::memcpy(&from, a, sizeof from);
  std::memcpy(&to, b, sizeof to);
  return from ^ to;
}

bool BlocksDiffer(const uint8_t* a, const uint8_t* b) {
  return (Difference(a, b) | Difference(a + WordPixels, b + WordPixels) |
          Difference(a + 2 * WordPixels, b + 2 * WordPixels) |
          Difference(a + 3 * WordPixels, b + 3 * WordPixels)) != 0;
}

// `width` if the rows are alike.
int FirstDifference(const uint8_t* a, const uint8_t* b, int width) {
  int x = 0;
  while (x + BlockPixels <= width && !BlocksDiffer(a + x, b + x)) x += BlockPixels;
  for (; x + WordPixels <= width; x += WordPixels) {
    const PixelWord differ = Difference(a + x, b + x);
    if (differ != 0) return x + std::countr_zero(differ) / 8;
  }
  while (x < width && a[x] == b[x]) ++x;
  return x;
}

// For rows that differ somewhere.
int LastDifference(const uint8_t* a, const uint8_t* b, int width) {
  int x = width;
  while (x >= BlockPixels && !BlocksDiffer(a + x - BlockPixels, b + x - BlockPixels))
    x -= BlockPixels;
  for (; x >= WordPixels; x -= WordPixels) {
    const PixelWord differ = Difference(a + x - WordPixels, b + x - WordPixels);
    if (differ != 0) return x - 1 - std::countl_zero(differ) / 8;
  }
  while (a[x - 1] == b[x - 1]) --x;
  return x - 1;
}

}  // namespace

// A step grows while its last pixel is its source pixel's own colour and the next pixel starts
// from the same source pixel; a blended pixel ends it.
PictureScaler::Axis PictureScaler::WithSteps(Axis axis, int source) {
  constexpr uint16_t LongestStep = 0xFFFF;
  for (size_t i = 0; i < axis.from.size(); ++i) {
    if (axis.weight[i] != 0) axis.unblended = false;
    if (!axis.steps.empty()) {
      Axis::Step& last = axis.steps.back();
      if (last.weight == 0 && last.from == axis.from[i] && last.count < LongestStep) {
        last.to = axis.to[i];
        last.weight = axis.weight[i];
        ++last.count;
        continue;
      }
    }
    axis.steps.push_back(
        Axis::Step{static_cast<uint32_t>(i), axis.from[i], axis.to[i], axis.weight[i], 1});
  }
  // The output pixels that show each source pixel, found once: the axis never runs backwards.
  const auto sources = static_cast<uint32_t>(source);
  axis.first_showing.resize(sources);
  axis.end_showing.resize(sources);
  for (uint32_t s = 0; s < sources; ++s) {
    axis.first_showing[s] = static_cast<uint32_t>(
        std::lower_bound(axis.to.begin(), axis.to.end(), s) - axis.to.begin());
    axis.end_showing[s] = static_cast<uint32_t>(
        std::upper_bound(axis.from.begin(), axis.from.end(), s) - axis.from.begin());
  }
  axis.step_of.resize(axis.from.size());
  for (size_t n = 0; n < axis.steps.size(); ++n) {
    const Axis::Step& step = axis.steps[n];
    std::fill_n(axis.step_of.begin() + step.start, step.count, static_cast<uint32_t>(n));
  }
  return axis;
}

// Nearest: output pixel i shows source pixel i * source / output. Sharp: the source is first
// thought of as scaled by the largest whole factor that fits, then that image scaled on
// linearly; the blend is nonzero only where the linear step straddles two source pixels.
PictureScaler::Axis PictureScaler::MakeAxis(int source, int output, Scaling scaling) {
  Axis axis;
  axis.from.resize(output);
  axis.to.resize(output);
  axis.weight.assign(output, 0);
  if (scaling == Scaling::Nearest) {
    for (int i = 0; i < output; ++i) {
      axis.from[i] = axis.to[i] = static_cast<uint32_t>(static_cast<int64_t>(i) * source / output);
    }
    return WithSteps(std::move(axis), source);
  }
  const int64_t factor = std::max(1, output / source);
  const int64_t prescaled = factor * source;
  for (int i = 0; i < output; ++i) {
    // Prescaled position of the output pixel's centre, in 1/256 steps: (i + 1/2) * P / out - 1/2.
    const int64_t position =
        ((2 * i + 1) * prescaled * WeightOne) / (2 * static_cast<int64_t>(output)) - WeightOne / 2;
    const int64_t clamped = std::clamp<int64_t>(position, 0, (prescaled - 1) * WeightOne);
    const int64_t left = clamped / WeightOne;
    const int64_t right = std::min(left + 1, prescaled - 1);
    axis.from[i] = static_cast<uint32_t>(left / factor);
    axis.to[i] = static_cast<uint32_t>(right / factor);
    axis.weight[i] = axis.from[i] == axis.to[i] ? 0 : static_cast<uint16_t>(clamped % WeightOne);
  }
  return WithSteps(std::move(axis), source);
}

void PictureScaler::ScaleRow(int y, const std::array<uint32_t, 256>& colours,
                             const pc::Frame& frame, ColumnSpan span) {
  const uint8_t* source = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
  uint32_t* out = scaled_rows_.data() + static_cast<size_t>(y) * scaled_pitch_;
  if (columns_.unblended) {  // a whole factor across, or nearest: a plain lookup is quicker
    const uint32_t* from = columns_.from.data();
    for (int x = span.first; x < span.last; ++x) out[x] = colours[source[from[x]]];
    return;
  }
  // From the step that holds the span's first column to the one that holds its last. A step's
  // colour is stored StepStore pixels at a time, at least once, then its last pixel; the next
  // step writes over the excess. The stores reach at most StepStore - 1 pixels past the span's
  // end, into columns that keep their colours or into the slack, so those are put back after.
  const Axis::Step* step = columns_.steps.data() + columns_.step_of[span.first];
  const Axis::Step* const last_step = columns_.steps.data() + columns_.step_of[span.last - 1];
  uint32_t beyond_span[StepStore];
  std::memcpy(beyond_span, out + span.last, sizeof beyond_span);
  int x = span.first;
  for (; step <= last_step; ++step) {
    const uint32_t colour = colours[source[step->from]];
    // Blend(a, b, 0) is a: an unblended last pixel takes the same way, with no branch.
    const uint32_t last_colour = Blend(colour, colours[source[step->to]], step->weight);
    const int step_end = static_cast<int>(step->start) + step->count;
    const int last = std::min(step_end - 1, span.last);  // past the span: the put-back pixels
    do {
      StoreStepColour(out + x, colour);
      x += StepStore;
    } while (x < last);
    out[last] = last_colour;
    x = step_end;
  }
  std::memcpy(out + span.last, beyond_span, sizeof beyond_span);
}

// The area columns that show frame columns `columns`.
PictureScaler::ColumnSpan PictureScaler::AreaColumnsOf(ColumnSpan columns) const {
  return ColumnSpan{static_cast<int>(columns_.first_showing[columns.first]),
                    static_cast<int>(columns_.end_showing[columns.last - 1])};
}

// The area rows that show frame row `row`, and the seam rows that blend it with its neighbours.
RowBand PictureScaler::AreaRowsOf(int row) const {
  return RowBand{static_cast<int>(rows_.first_showing[row]),
                 static_cast<int>(rows_.end_showing[row])};
}

// Both spans and the columns between; an empty one adds nothing.
PictureScaler::ColumnSpan PictureScaler::Union(ColumnSpan a, ColumnSpan b) {
  if (a.first >= a.last) return b;
  if (b.first >= b.last) return a;
  return ColumnSpan{std::min(a.first, b.first), std::max(a.last, b.last)};
}

// Each run of changed frame rows, down the area rows that show it, is cut into rectangles: a row
// joins the rectangle above while the two together cost at most what they cost apart. A display
// pays for a rectangle's pixels and, besides, a fixed cost for each rectangle it takes: a
// browser's putImageData, about as much as for RectangleCost pixels of a partial row. So two
// places far apart across are their own rectangles, and a place that grows or shifts a little
// from row to row stays one. Two rectangles cut apart share the seam row that blends their frame
// rows, each across its own columns.
void PictureScaler::FindChangedAreas() {
  constexpr int64_t RectangleCost = 1024;  // pixels
  changed_.clear();
  struct Open {
    ColumnSpan columns;
    RowBand area_rows;
    int64_t area() const {
      return static_cast<int64_t>(columns.last - columns.first) *
             (area_rows.last - area_rows.first);
    }
  };
  std::optional<Open> open;
  const auto close = [&] {
    if (open && !open->area_rows.empty()) {
      changed_.push_back(AreaRect{open->columns.first, open->area_rows.first,
                                  open->columns.last - open->columns.first,
                                  open->area_rows.last - open->area_rows.first});
    }
    open.reset();
  };
  for (int y = 0; y < frame_h_; ++y) {
    const ColumnSpan columns = area_columns_[y];
    // A changed row that no area column shows changes no area pixel: it ends a run as a row
    // that did not change does.
    if (!dirty_[y] || columns.first >= columns.last) {
      close();
      continue;
    }
    const Open row{columns, AreaRowsOf(y)};
    if (open) {
      const Open joined{Union(open->columns, columns), {open->area_rows.first, row.area_rows.last}};
      if (joined.area() <= open->area() + row.area() + RectangleCost) {
        open = joined;
        continue;
      }
      close();
    }
    open = row;
  }
  close();
}

// The next draw compares with `frame`: only the columns that changed are copied, a row at a
// time, once the pixels are of the frame's size.
void PictureScaler::KeepForNextDraw(const pc::Frame& frame) {
  last_.width = frame.width;
  last_.height = frame.height;
  last_.palette = frame.palette;
  last_.palette_changes = frame.palette_changes;
  if (last_.pixels.size() != frame.pixels.size()) {
    last_.pixels = frame.pixels;
    return;
  }
  for (int y = 0; y < frame_h_; ++y) {
    if (!dirty_[y]) continue;
    const ColumnSpan span = changed_columns_[y];
    const size_t start = static_cast<size_t>(y) * frame_w_ + span.first;
    std::memcpy(last_.pixels.data() + start, frame.pixels.data() + start, span.last - span.first);
  }
}

RowBand PictureScaler::Draw(const pc::Frame& frame, Scaling scaling, int width, int height,
                            uint32_t* target, int pitch, bool redraw_all) {
  if (frame.width == 0 || frame.height == 0 || width <= 0 || height <= 0) return RowBand{};
  if (scaling != scaling_ || frame.width != frame_w_ || frame.height != frame_h_ ||
      width != width_ || height != height_) {
    scaling_ = scaling;
    frame_w_ = frame.width;
    frame_h_ = frame.height;
    width_ = width;
    height_ = height;
    columns_ = MakeAxis(frame_w_, width_, scaling_);
    rows_ = MakeAxis(frame_h_, height_, scaling_);
    scaled_pitch_ = width_ + StepStore;
    scaled_rows_.assign(static_cast<size_t>(frame_h_) * scaled_pitch_, 0);
    redraw_all = true;
  }
  // Each of the frame's palettes as the area's words.
  colours_.resize(frame.palette_count());
  for (size_t n = 0; n < colours_.size(); ++n) {
    const pc::Palette& palette = frame.palette_number(n);
    for (size_t i = 0; i < palette.size(); ++i) {
      const pc::DacColour c = palette[i];
      // Blending treats red and blue alike, so only the colours' own words differ by order.
      const uint32_t red = images::WidenDacLevel(c.red), green = images::WidenDacLevel(c.green),
                     blue = images::WidenDacLevel(c.blue);
      colours_[n][i] = order_ == PixelOrder::Argb ? Opaque | red << 16 | green << 8 | blue
                                                  : Opaque | blue << 16 | green << 8 | red;
    }
  }
  dirty_.assign(frame_h_, redraw_all ? 1 : 0);
  changed_columns_.assign(frame_h_, ColumnSpan{0, frame_w_});
  area_columns_.assign(frame_h_, ColumnSpan{0, 0});
  // A row whose colours differ from those it had in the last frame is drawn whole again; the
  // colours are compared once for each run of rows that the two frames show alike.
  const pc::Palette* now_colours = nullptr;
  const pc::Palette* last_colours = nullptr;
  bool recoloured = false;
  for (int y = 0; y < frame_h_; ++y) {
    const size_t palette_number = frame.palette_number_of(static_cast<uint32_t>(y));
    if (!redraw_all) {
      const pc::Palette& now = frame.palette_number(palette_number);
      const pc::Palette& before = last_.palette_of(static_cast<uint32_t>(y));
      if (&now != now_colours || &before != last_colours) {
        now_colours = &now;
        last_colours = &before;
        recoloured = std::memcmp(now.data(), before.data(), sizeof now) != 0;
      }
      if (recoloured) {
        dirty_[y] = 1;
      } else {
        const size_t start = static_cast<size_t>(y) * frame_w_;
        const uint8_t* now_pixels = frame.pixels.data() + start;
        const uint8_t* before_pixels = last_.pixels.data() + start;
        const int first = FirstDifference(now_pixels, before_pixels, frame_w_);
        const int last =  // most rows of most frames are alike: one quick look
            first == frame_w_ ? first : LastDifference(now_pixels, before_pixels, frame_w_) + 1;
        dirty_[y] = first < last;
        changed_columns_[y] = ColumnSpan{first, last};
      }
    }
    area_columns_[y] = dirty_[y] ? AreaColumnsOf(changed_columns_[y]) : ColumnSpan{0, 0};
    // Columns that no area column shows change nothing of the scaled row.
    if (area_columns_[y].first < area_columns_[y].last)
      ScaleRow(y, colours_[palette_number], frame, area_columns_[y]);
  }
  KeepForNextDraw(frame);
  FindChangedAreas();

  RowBand band{height_, 0};
  for (int y = 0; y < height_; ++y) {
    const uint32_t from = rows_.from[y], to = rows_.to[y];
    if (!dirty_[from] && !dirty_[to]) continue;
    // The area columns that changed in either frame row: nothing else of the row can have.
    const ColumnSpan span = Union(area_columns_[from], area_columns_[to]);
    const auto* a = scaled_rows_.data() + static_cast<size_t>(from) * scaled_pitch_ + span.first;
    const auto* b = scaled_rows_.data() + static_cast<size_t>(to) * scaled_pitch_ + span.first;
    uint32_t* out = target + static_cast<ptrdiff_t>(y) * pitch + span.first;
    const uint32_t weight = rows_.weight[y];
    if (weight == 0) {
      std::memcpy(out, a, sizeof(uint32_t) * (span.last - span.first));
    } else {
      BlendRow(a, b, out, span.last - span.first, weight);
    }
    band.first = std::min(band.first, y);
    band.last = y + 1;
  }
  if (band.empty()) return RowBand{};
  return band;
}

}  // namespace frontend
