// The quantiser: the picture's histogram in 6-bit levels, the exact palette when it fits, else
// variance-splitting median cut refined by weighted k-means, then the mapping of every pixel
// (nearest colour, or Floyd-Steinberg error diffusion along serpentine rows).
#include "quantise.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace kaaxtool {

namespace {

constexpr uint32_t KeyCount = 1u << 18;  // every colour of 6-bit levels
constexpr int MaxLevel = DacLevels - 1;
constexpr int KMeansRounds = 32;  // refinement stops earlier once nothing moves
constexpr int DitherScale = 16;   // error diffusion in sixteenths of a level

using Levels = std::array<int, 3>;
using Centre = std::array<double, 3>;

uint32_t KeyOf(const Levels& c) { return static_cast<uint32_t>((c[0] << 12) | (c[1] << 6) | c[2]); }
Levels LevelsOf(uint32_t key) {
  return {static_cast<int>(key >> 12) & MaxLevel, static_cast<int>(key >> 6) & MaxLevel,
          static_cast<int>(key) & MaxLevel};
}
Levels LevelsOf(const Rgb& c) {
  return {ToDacLevel(c.red), ToDacLevel(c.green), ToDacLevel(c.blue)};
}
Rgb Widened(const Levels& c) {
  return {WidenDacLevel(static_cast<uint8_t>(c[0])), WidenDacLevel(static_cast<uint8_t>(c[1])),
          WidenDacLevel(static_cast<uint8_t>(c[2]))};
}

struct WeightedColour {
  Levels levels;
  uint32_t key;
  double count;
};

double Distance(const Centre& a, const Levels& b) {
  double sum = 0;
  for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

// Sums over a set of colours, enough for its mean and its sum of squared errors.
struct Moments {
  double count = 0;
  std::array<double, 3> sum{}, squares{};

  void Add(const WeightedColour& c) {
    count += c.count;
    for (int i = 0; i < 3; ++i) {
      sum[i] += c.count * c.levels[i];
      squares[i] += c.count * c.levels[i] * c.levels[i];
    }
  }
  Moments Minus(const Moments& part) const {
    Moments rest = *this;
    rest.count -= part.count;
    for (int i = 0; i < 3; ++i) {
      rest.sum[i] -= part.sum[i];
      rest.squares[i] -= part.squares[i];
    }
    return rest;
  }
  double AxisError(int i) const { return count > 0 ? squares[i] - sum[i] * sum[i] / count : 0; }
  double Error() const { return AxisError(0) + AxisError(1) + AxisError(2); }
  Centre Mean() const { return {sum[0] / count, sum[1] / count, sum[2] / count}; }
};

Moments MomentsOf(std::span<const WeightedColour> colours) {
  Moments m;
  for (const WeightedColour& c : colours) m.Add(c);
  return m;
}

// Median cut that splits the box with the largest squared error, along its widest axis, where
// the two halves' errors add up to the least.
std::vector<Centre> MedianCut(std::vector<WeightedColour>& colours, size_t wanted) {
  struct Box {
    size_t begin, end;
    Moments moments;
  };
  std::vector<Box> boxes{{0, colours.size(), MomentsOf(colours)}};
  while (boxes.size() < wanted) {
    size_t pick = boxes.size();
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].end - boxes[i].begin < 2) continue;
      if (pick == boxes.size() || boxes[i].moments.Error() > boxes[pick].moments.Error()) pick = i;
    }
    if (pick == boxes.size()) break;  // every box is a single colour
    const Box box = boxes[pick];
    int axis = 0;
    for (int i = 1; i < 3; ++i) {
      if (box.moments.AxisError(i) > box.moments.AxisError(axis)) axis = i;
    }
    const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
    const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
    std::sort(first, last, [axis](const WeightedColour& a, const WeightedColour& b) {
      return a.levels[axis] != b.levels[axis] ? a.levels[axis] < b.levels[axis] : a.key < b.key;
    });
    Moments left;
    size_t best_split = box.begin + 1;
    Moments best_left;
    double best_error = std::numeric_limits<double>::infinity();
    for (size_t split = box.begin + 1; split < box.end; ++split) {
      left.Add(colours[split - 1]);
      const double error = left.Error() + box.moments.Minus(left).Error();
      if (error < best_error) {
        best_error = error;
        best_split = split;
        best_left = left;
      }
    }
    boxes[pick] = {box.begin, best_split, best_left};
    boxes.push_back({best_split, box.end, box.moments.Minus(best_left)});
  }
  std::vector<Centre> centres;
  for (const Box& box : boxes) centres.push_back(box.moments.Mean());
  return centres;
}

// Nearest centre by squared distance: centres bucketed in a coarse grid of the colour cube,
// searched in shells of cells around the query's cell until no unvisited cell can hold a
// centre as near as the best found. Ties go to the lower index, so the answer does not depend
// on the order of the search.
class NearestCentre {
 public:
  explicit NearestCentre(const std::vector<Centre>& centres) : centres_(centres) {
    for (size_t i = 0; i < centres.size(); ++i) {
      cells_[CellIndex(CellOf(centres[i][0]), CellOf(centres[i][1]), CellOf(centres[i][2]))]
          .push_back(i);
    }
  }

  // `hint`, when it names a centre, is a likely answer (the last one found for this colour):
  // its distance bounds the search from the start.
  size_t Find(const Levels& c, size_t hint = std::numeric_limits<size_t>::max()) const {
    size_t best = 0;
    double best_distance = std::numeric_limits<double>::infinity();
    auto consider = [&](size_t i) {
      const double d = Distance(centres_[i], c);
      if (d < best_distance || (d == best_distance && i < best)) {
        best_distance = d;
        best = i;
      }
    };
    if (hint < centres_.size()) consider(hint);
    const std::array<int, 3> home = {CellOf(c[0]), CellOf(c[1]), CellOf(c[2])};
    for (int shell = 0; shell < GridCells; ++shell) {
      for (int x = std::max(0, home[0] - shell); x <= std::min(GridCells - 1, home[0] + shell);
           ++x) {
        for (int y = std::max(0, home[1] - shell); y <= std::min(GridCells - 1, home[1] + shell);
             ++y) {
          for (int z = std::max(0, home[2] - shell); z <= std::min(GridCells - 1, home[2] + shell);
               ++z) {
            const int ring =
                std::max({std::abs(x - home[0]), std::abs(y - home[1]), std::abs(z - home[2])});
            if (ring != shell) continue;
            for (size_t i : cells_[CellIndex(x, y, z)]) consider(i);
          }
        }
      }
      // Every cell outside the shells searched lies at least this far from the query.
      double gap = std::numeric_limits<double>::infinity();
      for (int a = 0; a < 3; ++a) {
        if (home[a] - shell > 0) gap = std::min(gap, double(c[a] - (home[a] - shell) * CellLevels));
        if (home[a] + shell < GridCells - 1)
          gap = std::min(gap, double((home[a] + shell + 1) * CellLevels - c[a]));
      }
      if (gap * gap > best_distance) break;
    }
    return best;
  }

 private:
  static constexpr int CellLevels = 8;                      // levels per cell along each axis
  static constexpr int GridCells = DacLevels / CellLevels;  // cells per axis
  static int CellOf(double level) {
    return std::clamp(static_cast<int>(level) / CellLevels, 0, GridCells - 1);
  }
  static size_t CellIndex(int x, int y, int z) {
    return static_cast<size_t>((x * GridCells + y) * GridCells + z);
  }

  const std::vector<Centre>& centres_;
  std::array<std::vector<size_t>, GridCells * GridCells * GridCells> cells_;
};

// Lloyd's rounds over the histogram, each colour weighted by its pixel count. A centre left
// without colours moves to the colour that costs most where it is.
void RefineByKMeans(const std::vector<WeightedColour>& colours, std::vector<Centre>& centres) {
  std::vector<size_t> assigned(colours.size(), centres.size());
  for (int round = 0; round < KMeansRounds; ++round) {
    const NearestCentre nearest(centres);
    size_t changed = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
      const size_t j = nearest.Find(colours[i].levels, assigned[i]);
      changed += j != assigned[i];
      assigned[i] = j;
    }
    if (changed == 0) break;

    std::vector<Moments> moments(centres.size());
    for (size_t i = 0; i < colours.size(); ++i) moments[assigned[i]].Add(colours[i]);
    std::vector<bool> taken(colours.size(), false);
    for (size_t j = 0; j < centres.size(); ++j) {
      if (moments[j].count > 0) {
        centres[j] = moments[j].Mean();
        continue;
      }
      size_t worst = 0;
      double worst_cost = -1;
      for (size_t i = 0; i < colours.size(); ++i) {
        const double cost = colours[i].count * Distance(centres[assigned[i]], colours[i].levels);
        if (!taken[i] && cost > worst_cost) {
          worst_cost = cost;
          worst = i;
        }
      }
      taken[worst] = true;
      const Levels& c = colours[worst].levels;
      centres[j] = {static_cast<double>(c[0]), static_cast<double>(c[1]),
                    static_cast<double>(c[2])};
    }
  }
}

Levels Rounded(const Centre& c) {
  Levels levels;
  for (int i = 0; i < 3; ++i)
    levels[i] = std::clamp(static_cast<int>(std::lround(c[i])), 0, MaxLevel);
  return levels;
}

// Floyd-Steinberg in sixteenths of a level, left to right on even rows and right to left on
// odd ones; integer arithmetic throughout, so the result is the same on every host.
void Dither(const RgbPicture& picture, const std::vector<Levels>& colours,
            const std::vector<uint8_t>& entries, IndexedPicture& out) {
  std::vector<Centre> centres;
  for (const Levels& c : colours) centres.push_back({double(c[0]), double(c[1]), double(c[2])});
  const NearestCentre nearest(centres);
  std::vector<int16_t> cache(KeyCount, -1);

  const size_t w = picture.width;
  std::vector<Levels> here(w + 2, Levels{}), below(w + 2, Levels{});
  for (uint32_t y = 0; y < picture.height; ++y) {
    const bool forward = y % 2 == 0;
    const int step = forward ? 1 : -1;
    for (size_t n = 0; n < w; ++n) {
      const size_t x = forward ? n : w - 1 - n;
      const size_t slot = x + 1;  // the error rows have a spare cell at each end
      const Levels source = LevelsOf(picture.at(static_cast<uint32_t>(x), y));
      Levels wanted, value;
      for (int i = 0; i < 3; ++i) {
        value[i] = std::clamp(source[i] * DitherScale + here[slot][i], 0, MaxLevel * DitherScale);
        wanted[i] = (value[i] + DitherScale / 2) / DitherScale;
      }
      const uint32_t key = KeyOf(wanted);
      if (cache[key] < 0) cache[key] = static_cast<int16_t>(nearest.Find(wanted));
      const auto chosen = static_cast<size_t>(cache[key]);
      out.pixels[static_cast<size_t>(y) * w + x] = entries[chosen];
      for (int i = 0; i < 3; ++i) {
        const int error = value[i] - colours[chosen][i] * DitherScale;
        here[slot + step][i] += error * 7 / 16;
        below[slot - step][i] += error * 3 / 16;
        below[slot][i] += error * 5 / 16;
        below[slot + step][i] += error / 16;
      }
    }
    here.swap(below);
    std::fill(below.begin(), below.end(), Levels{});
  }
}

}  // namespace

Quantised Quantise(const RgbPicture& picture, const QuantiseOptions& options) {
  Quantised result;
  IndexedPicture& out = result.picture;
  out.width = picture.width;
  out.height = picture.height;
  out.pixels.assign(picture.pixels.size(), 0);

  std::vector<uint8_t> free_entries;
  for (size_t i = 0; i < options.fixed.size(); ++i) {
    if (options.fixed[i]) {
      out.palette[i] = *options.fixed[i];
    } else {
      free_entries.push_back(static_cast<uint8_t>(i));
    }
  }
  if (free_entries.empty())
    throw std::invalid_argument("every palette entry is fixed: no room for the picture");

  std::vector<uint32_t> histogram(KeyCount, 0);
  for (const Rgb& pixel : picture.pixels) ++histogram[KeyOf(LevelsOf(pixel))];
  std::vector<WeightedColour> colours;
  for (uint32_t key = 0; key < KeyCount; ++key) {
    if (histogram[key] != 0)
      colours.push_back({LevelsOf(key), key, static_cast<double>(histogram[key])});
  }
  result.distinct_colours = colours.size();
  result.exact = colours.size() <= free_entries.size();

  std::vector<Levels> palette;
  if (result.exact) {
    for (const WeightedColour& c : colours) palette.push_back(c.levels);
  } else {
    std::vector<Centre> centres = MedianCut(colours, free_entries.size());
    RefineByKMeans(colours, centres);
    for (const Centre& c : centres) palette.push_back(Rounded(c));
    std::sort(palette.begin(), palette.end(),
              [](const Levels& a, const Levels& b) { return KeyOf(a) < KeyOf(b); });
    palette.erase(std::unique(palette.begin(), palette.end()), palette.end());
  }
  for (size_t i = 0; i < palette.size(); ++i) out.palette[free_entries[i]] = Widened(palette[i]);

  if (options.dither && !result.exact) {
    Dither(picture, palette, free_entries, out);
    return result;
  }
  std::vector<Centre> centres;
  for (const Levels& c : palette) centres.push_back({double(c[0]), double(c[1]), double(c[2])});
  const NearestCentre nearest(centres);
  std::vector<uint8_t> entry_of(KeyCount, 0);
  for (const WeightedColour& c : colours) entry_of[c.key] = free_entries[nearest.Find(c.levels)];
  for (size_t i = 0; i < picture.pixels.size(); ++i)
    out.pixels[i] = entry_of[KeyOf(LevelsOf(picture.pixels[i]))];
  return result;
}

double MeanSquaredError(const RgbPicture& original, const IndexedPicture& indexed) {
  if (original.pixels.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < original.pixels.size(); ++i) {
    const Rgb& a = original.pixels[i];
    const Rgb& b = indexed.palette[indexed.pixels[i]];
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    sum += dr * dr + dg * dg + db * db;
  }
  return sum / (3.0 * static_cast<double>(original.pixels.size()));
}

}  // namespace kaaxtool
