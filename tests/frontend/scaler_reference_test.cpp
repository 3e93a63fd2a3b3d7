// The picture scaler held to a plain per-pixel model of its scalings, at the areas people use and
// at odd ones, through draws that change a few columns, recolour rows, and change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <vector>

#include "frontend/scaler.h"
#include "images/colour.h"

namespace scaler_reference_test {
namespace {

constexpr uint32_t Unwritten = 0x12345678;  // what the target holds past each row's width
constexpr int PitchSlack = 5;

// Where one area pixel samples its axis: source pixels `from` and `to`, `to` by weight / 256.
struct Sample {
  int from, to;
  int weight;
};

// Nearest shows source pixel i * source / output. Sharp thinks of the source scaled by the
// largest whole factor that fits, then samples that image linearly at the area pixel's centre,
// in 1/256 steps: only a step that straddles two source pixels blends.
Sample SampleOf(int i, int source, int output, frontend::Scaling scaling) {
  if (scaling == frontend::Scaling::Nearest) {
    const int pixel = static_cast<int>(static_cast<int64_t>(i) * source / output);
    return {pixel, pixel, 0};
  }
  const int64_t factor = std::max(1, output / source);
  const int64_t prescaled = factor * source;
  const int64_t centre = (2 * i + 1) * prescaled * 256 / (2 * static_cast<int64_t>(output)) - 128;
  const int64_t position = std::clamp<int64_t>(centre, 0, (prescaled - 1) * 256);
  const int64_t left = position / 256, right = std::min(left + 1, prescaled - 1);
  const int from = static_cast<int>(left / factor), to = static_cast<int>(right / factor);
  return {from, to, from == to ? 0 : static_cast<int>(position % 256)};
}

using Rgb = std::array<int, 3>;

Rgb Mix(const Rgb& a, const Rgb& b, int weight) {
  Rgb mixed;
  for (int c = 0; c < 3; ++c) mixed[c] = (a[c] * (256 - weight) + b[c] * weight) / 256;
  return mixed;
}

Rgb ShownAt(const pc::Frame& frame, int x, int y) {
  const pc::DacColour colour = frame.colour_at(x, y);
  return {images::WidenDacLevel(colour.red), images::WidenDacLevel(colour.green),
          images::WidenDacLevel(colour.blue)};
}

// The whole area as the model has it: each frame row blended across, then two of them down.
std::vector<uint32_t> ModelArea(const pc::Frame& frame, frontend::Scaling scaling, int width,
                                int height) {
  std::vector<Rgb> across(static_cast<size_t>(frame.height) * width);
  for (int x = 0; x < width; ++x) {
    const Sample sample = SampleOf(x, frame.width, width, scaling);
    for (int y = 0; y < frame.height; ++y) {
      across[static_cast<size_t>(y) * width + x] =
          Mix(ShownAt(frame, sample.from, y), ShownAt(frame, sample.to, y), sample.weight);
    }
  }
  std::vector<uint32_t> area(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const Sample down = SampleOf(y, frame.height, height, scaling);
    for (int x = 0; x < width; ++x) {
      const Rgb rgb = Mix(across[static_cast<size_t>(down.from) * width + x],
                          across[static_cast<size_t>(down.to) * width + x], down.weight);
      area[static_cast<size_t>(y) * width + x] = 0xFF000000 | static_cast<uint32_t>(rgb[0]) << 16 |
                                                 static_cast<uint32_t>(rgb[1]) << 8 |
                                                 static_cast<uint32_t>(rgb[2]);
    }
  }
  return area;
}

// Few indices, so neighbours are often alike; three palettes down the frame, each its own.
pc::Frame Speckled(int width, int height, std::mt19937& random) {
  pc::Frame frame;
  frame.width = static_cast<uint16_t>(width);
  frame.height = static_cast<uint16_t>(height);
  for (int i = 0; i < width * height; ++i)
    frame.pixels.push_back(static_cast<uint8_t>(random() % 5));
  const auto random_palette = [&random] {
    pc::Palette palette{};
    for (pc::DacColour& colour : palette) {
      colour = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 64),
                static_cast<uint8_t>(random() % 64)};
    }
    return palette;
  };
  frame.palette = random_palette();
  frame.palette_changes.push_back(
      pc::PaletteChange{static_cast<uint32_t>(height / 3), random_palette()});
  frame.palette_changes.push_back(
      pc::PaletteChange{static_cast<uint32_t>(2 * height / 3), random_palette()});
  return frame;
}

// A few columns of a few rows take other indices: at the row's ends, in its middle, one and two
// and three columns wide.
void ChangeAFewColumns(pc::Frame& frame, std::mt19937& random) {
  const int w = frame.width, h = frame.height;
  struct Change {
    int row, first, count;
  };
  const Change changes[] = {{0, 0, 1},         {h / 2, w / 2, 2},    {h - 1, w - 1, 1},
                            {h / 4, w / 3, 3}, {h / 4 + 1, 1, 1},    {3 * h / 4, w - 3, 2},
                            {h / 5, w / 7, 1}, {h / 5 + 1, w / 7, 1}};
  for (const Change& change : changes) {
    for (int x = change.first; x < change.first + change.count; ++x) {
      uint8_t& pixel = frame.pixels[static_cast<size_t>(change.row) * w + x];
      pixel = static_cast<uint8_t>((pixel + 1 + random() % 4) % 5);
    }
  }
}

TEST(PictureScaler, DrawsEveryPixelAsThePerPixelModelDoesDrawAfterDraw) {
  struct SizeCase {
    int frame_width, frame_height, width, height;
    frontend::Scaling scaling;
  };
  const SizeCase cases[] = {
      {320, 200, 977, 732, frontend::Scaling::Sharp},    // the page's canvas
      {320, 200, 1440, 1080, frontend::Scaling::Sharp},  // 4.5 across, 5.4 down
      {320, 200, 640, 480, frontend::Scaling::Sharp},    // whole across, broken down
      {320, 200, 960, 720, frontend::Scaling::Sharp},    // whole across, 3.6 down
      {320, 200, 977, 732, frontend::Scaling::Nearest},  //
      {320, 200, 333, 207, frontend::Scaling::Sharp},    // barely larger: factor one
      {320, 200, 250, 150, frontend::Scaling::Sharp},    // smaller than the frame
      {320, 200, 250, 150, frontend::Scaling::Nearest},  // and its last columns shown nowhere
      {40, 25, 419, 263, frontend::Scaling::Sharp},      // runs longer than any one store
      {40, 25, 41, 1000, frontend::Scaling::Sharp},      // a frame pixel, an area pixel across
      {720, 400, 1000, 750, frontend::Scaling::Sharp},   // text mode's frame
      {37, 23, 150, 97, frontend::Scaling::Sharp},       // rows no whole number of words long
      {37, 23, 150, 97, frontend::Scaling::Nearest}};
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.frame_width << "x" << c.frame_height << " in " << c.width << "x" << c.height
                 << (c.scaling == frontend::Scaling::Sharp ? " sharp" : " nearest"));
    std::mt19937 random(static_cast<uint32_t>(c.width * 7 + c.height));
    pc::Frame frame = Speckled(c.frame_width, c.frame_height, random);
    const int pitch = c.width + PitchSlack;
    std::vector<uint32_t> target(static_cast<size_t>(pitch) * c.height, Unwritten);
    std::vector<uint32_t> display(static_cast<size_t>(c.width) * c.height);
    frontend::PictureScaler scaler;
    // What each draw changes: everything, a few columns, nothing, the same columns again with a
    // palette's rows moved, and then a frame that is the first one again.
    const pc::Frame first = frame;
    const auto change_columns = [&] { ChangeAFewColumns(frame, random); };
    const auto nothing = [] {};
    const auto columns_and_palette_rows = [&] {
      ChangeAFewColumns(frame, random);
      frame.palette_changes[0].first_row += 2;
    };
    const auto back_to_first = [&] { frame = first; };
    const std::function<void()> steps[] = {nothing, change_columns, nothing,
                                           columns_and_palette_rows, back_to_first};
    for (size_t step = 0; step < std::size(steps); ++step) {
      SCOPED_TRACE(testing::Message() << "draw " << step);
      steps[step]();
      scaler.Draw(frame, c.scaling, c.width, c.height, target.data(), pitch, false);
      for (const frontend::AreaRect& rect : scaler.changed()) {
        ASSERT_TRUE(rect.x >= 0 && rect.y >= 0 && rect.x + rect.w <= c.width &&
                    rect.y + rect.h <= c.height);
        for (int y = rect.y; y < rect.y + rect.h; ++y) {
          std::copy_n(target.begin() + static_cast<ptrdiff_t>(y) * pitch + rect.x, rect.w,
                      display.begin() + static_cast<ptrdiff_t>(y) * c.width + rect.x);
        }
      }
      const std::vector<uint32_t> model = ModelArea(frame, c.scaling, c.width, c.height);
      for (int y = 0; y < c.height; ++y) {
        const auto row = target.begin() + static_cast<ptrdiff_t>(y) * pitch;
        const auto model_row = model.begin() + static_cast<ptrdiff_t>(y) * c.width;
        const auto wrong = std::mismatch(row, row + c.width, model_row).first;
        ASSERT_EQ(wrong, row + c.width) << "pixel " << wrong - row << " of row " << y << " is "
                                        << std::hex << *wrong << ", not " << model_row[wrong - row];
        ASSERT_TRUE(
            std::all_of(row + c.width, row + pitch, [](uint32_t p) { return p == Unwritten; }))
            << "written past the end of row " << y;
      }
      ASSERT_EQ(display, model) << "the changed rectangles left a pixel behind";
    }
  }
}

// However far into its row, and into the row's last word, one changed pixel's rectangle is that
// pixel's alone, at one to one and at a whole factor. (Sharp takes in the pixel before too, whose
// neighbour it would blend with if the factor were broken.)
TEST(PictureScaler, TheRectangleOfOneChangedPixelIsThatPixelsWhereverItIsInItsRow) {
  constexpr int FrameWidth = 37, FrameHeight = 3;  // a row of four words and five pixels
  struct ScaleCase {
    int factor;
    frontend::Scaling scaling;
  };
  const ScaleCase scales[] = {{1, frontend::Scaling::Nearest}, {2, frontend::Scaling::Nearest}};
  const int columns[] = {0, 1, 7, 8, 20, 31, 32, 35, 36};
  for (const ScaleCase& scale : scales) {
    const int width = FrameWidth * scale.factor, height = FrameHeight * scale.factor;
    for (const int column : columns) {
      SCOPED_TRACE(testing::Message() << "column " << column << " at " << scale.factor << "x");
      std::mt19937 random(3);
      pc::Frame frame = Speckled(FrameWidth, FrameHeight, random);
      std::vector<uint32_t> target(static_cast<size_t>(width) * height);
      frontend::PictureScaler scaler;
      scaler.Draw(frame, scale.scaling, width, height, target.data(), width, false);
      uint8_t& pixel = frame.pixels[FrameWidth + column];
      pixel = static_cast<uint8_t>((pixel + 1) % 5);
      scaler.Draw(frame, scale.scaling, width, height, target.data(), width, false);
      EXPECT_EQ(scaler.changed(),
                (std::vector<frontend::AreaRect>{
                    {column * scale.factor, scale.factor, scale.factor, scale.factor}}));
    }
  }
}

}  // namespace
}  // namespace scaler_reference_test
