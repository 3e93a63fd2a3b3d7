// Re-indexing a frame of several palettes into one, and widening a frame to red, green and blue.
#include "platform/pc/frame_colours.h"

#include <array>
#include <limits>
#include <unordered_map>

#include "images/colour.h"

namespace pc {

namespace {

constexpr size_t TableSize = 256;

// Levels are 0..63, so six bits each keep the three apart and no two colours share a key: {1, 2,
// 3} gives 4096 + 128 + 3 = 4227.
uint32_t ColourKey(DacColour colour) {
  return uint32_t{colour.red} << 12 | uint32_t{colour.green} << 6 | colour.blue;
}

// The bytes promote to int before the subtraction, so a negative difference squares correctly; the
// largest sum is 3 x 63 x 63 = 11907.
uint32_t Distance(DacColour a, DacColour b) {
  const auto square = [](int difference) { return static_cast<uint32_t>(difference * difference); };
  return square(a.red - b.red) + square(a.green - b.green) + square(a.blue - b.blue);
}

// The colour table being filled: each distinct colour once, in the order they are met.
class OneTable {
 public:
  // Writes straight into the caller's palette, which must outlive this object; entries never
  // assigned stay black.
  explicit OneTable(Palette& table) : table_(table) { table_.fill(DacColour{0, 0, 0}); }

  uint8_t IndexOf(DacColour colour) {
    const uint32_t key = ColourKey(colour);
    if (const auto found = index_of_.find(key); found != index_of_.end()) return found->second;
    uint8_t index;
    if (used_ < TableSize) {
      index = static_cast<uint8_t>(used_++);
      table_[index] = colour;
    } else {
      // All 256 entries are taken, so the colour borrows an existing one and the table stays
      // inexact from then on. The substitute is remembered under the colour's own key, so the
      // search runs once per colour.
      index = Nearest(colour);
      exact_ = false;
    }
    index_of_.emplace(key, index);
    return index;
  }
  bool exact() const { return exact_; }

 private:
  // Reads every entry, so it relies on a full table: unused black entries would otherwise compete.
  // On a tie the lowest index wins.
  uint8_t Nearest(DacColour colour) const {
    uint8_t best = 0;
    uint32_t best_distance = std::numeric_limits<uint32_t>::max();
    for (size_t i = 0; i < TableSize; ++i) {
      const uint32_t distance = Distance(colour, table_[i]);
      if (distance < best_distance) {
        best_distance = distance;
        best = static_cast<uint8_t>(i);
      }
    }
    return best;
  }

  Palette& table_;
  std::unordered_map<uint32_t, uint8_t> index_of_;
  size_t used_ = 0;
  bool exact_ = true;
};

}  // namespace

// `one` must be a different object from `frame`, since its changes and palette are cleared before
// the pixels are read. On false it is still a complete frame, with some colours approximated.
bool InOnePalette(const Frame& frame, Frame& one) {
  one.number = frame.number;
  one.text = frame.text;
  one.width = frame.width;
  one.height = frame.height;
  one.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  one.palette_changes.clear();
  OneTable table(one.palette);
  // Each palette's entries are looked up once: the index each has in the one table, or -1.
  constexpr int16_t NotYet = -1;
  // Wider than a byte because all of 0..255 are valid indices, leaving no spare value for the
  // mark.
  std::vector<std::array<int16_t, TableSize>> index_in_table(frame.palette_count());
  for (auto& indices : index_in_table) indices.fill(NotYet);
  for (uint32_t y = 0; y < frame.height; ++y) {
    const size_t number = frame.palette_number_of(y);
    const Palette& colours = frame.palette_number(number);
    std::array<int16_t, TableSize>& indices = index_in_table[number];
    const size_t row = static_cast<size_t>(y) * frame.width;
    for (size_t x = 0; x < frame.width; ++x) {
      const uint8_t pixel = frame.pixels[row + x];
      // Only colours that some pixel uses reach the table, so unused palette entries take no room
      // in it.
      if (indices[pixel] == NotYet) indices[pixel] = table.IndexOf(colours[pixel]);
      one.pixels[row + x] = static_cast<uint8_t>(indices[pixel]);
    }
  }
  return table.exact();
}

// The result points at one of the arguments and lives no longer than it does; null means more than
// 256 distinct colours were on show.
const Frame* ExactlyIndexed(const Frame& frame, Frame& scratch) {
  if (frame.one_palette()) return &frame;
  return InOnePalette(frame, scratch) ? &scratch : nullptr;
}

void FrameRgb(const Frame& frame, std::vector<uint8_t>& rgb) {
  rgb.resize(static_cast<size_t>(frame.width) * frame.height * 3);
  uint8_t* out = rgb.data();
  for (uint32_t y = 0; y < frame.height; ++y) {
    // Palettes change only between rows, so one lookup serves the whole row.
    const Palette& colours = frame.palette_of(y);
    const uint8_t* row = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
    for (size_t x = 0; x < frame.width; ++x) {
      const DacColour colour = colours[row[x]];
      *out++ = images::WidenDacLevel(colour.red);
      *out++ = images::WidenDacLevel(colour.green);
      *out++ = images::WidenDacLevel(colour.blue);
    }
  }
}

}  // namespace pc
