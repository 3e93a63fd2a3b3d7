// kaax's application icon at every size the desktop asks for: only the tile's, the letter's
// and transparent pixels, the letter centred and inside the tile, whole-multiple blocks where
// the art fits whole, and the command's refusal of sizes it does not draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "command_line.h"
#include "icon.h"
#include "icon_command.h"

namespace kaax_test {
namespace {

using Pixel = std::array<uint8_t, 4>;

Pixel PixelAt(const kaaxtool::IconImage& icon, int x, int y) {
  const uint8_t* p = icon.at(x, y);
  return {p[0], p[1], p[2], p[3]};
}

constexpr Pixel Transparent{0, 0, 0, 0};
constexpr Pixel Tile{20, 20, 60, 255};

struct LetterBox {
  int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
};

LetterBox LetterPixels(const kaaxtool::IconImage& icon) {
  LetterBox box;
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      const Pixel p = PixelAt(icon, x, y);
      if (p == Transparent || p == Tile) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(Icon, EverySizeHasFourColoursTransparentCornersAndTheLetterCentredInside) {
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const kaaxtool::IconImage icon = kaaxtool::DrawIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    std::set<Pixel> colours;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) colours.insert(PixelAt(icon, x, y));
    }
    // Nothing blended: the tile, the body, the edge line and the transparent corners.
    EXPECT_EQ(colours.size(), 4u);
    EXPECT_TRUE(colours.count(Transparent));
    EXPECT_TRUE(colours.count(Tile));
    for (const auto& [x, y] :
         {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
      EXPECT_EQ(PixelAt(icon, x, y), Transparent) << x << "," << y;
    }
    EXPECT_EQ(PixelAt(icon, size / 2, 0), Tile);  // the tile reaches the edges between corners

    const LetterBox box = LetterPixels(icon);
    ASSERT_GE(box.right, box.left);
    EXPECT_GT(box.left, 0);
    EXPECT_LT(box.right, size - 1);
    EXPECT_LE(std::abs(box.left - (size - 1 - box.right)), 1);  // centred across
    EXPECT_LE(std::abs(box.top - (size - 1 - box.bottom)), 1);  // and down
    EXPECT_GE(box.right - box.left + 1, size / 2);              // and big enough to read
  }
}

TEST(Icon, WhereTheArtFitsWholeEachOfItsCellsIsABlockOfOneColour) {
  // 256: seven icon pixels a cell; 64: one. Each cell's block is uniform, so no stroke is
  // thinner than another.
  for (const auto& [size, scale] : {std::pair{256, 7}, {128, 3}, {64, 1}}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const kaaxtool::IconImage icon = kaaxtool::DrawIcon(size);
    const int left = (size - 32 * scale) / 2, top = (size - 20 * scale) / 2;
    for (int row = 0; row < 20; ++row) {
      for (int column = 0; column < 32; ++column) {
        const Pixel cell = PixelAt(icon, left + column * scale, top + row * scale);
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            ASSERT_EQ(PixelAt(icon, left + column * scale + dx, top + row * scale + dy), cell)
                << "cell " << column << "," << row;
          }
        }
      }
    }
  }
}

int RunIconCommand(std::vector<std::string> args) {
  CLI::App app("kaaxtool", "kaaxtool");
  app.require_subcommand(1);
  kaaxtool::AddIconCommand(app);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return kaaxtool::RunCommandLine(app, static_cast<int>(argv.size()), argv.data());
}

TEST(Icon, TheCommandRefusesSizesItDoesNotDrawAsAUsageError) {
  for (const char* size : {"8", "0", "-16", "2048", "big"}) {
    EXPECT_EQ(RunIconCommand({"kaaxtool", "icon", size, "/nonexistent/icon.png"}),
              kaaxtool::ExitBadUsage)
        << size;
  }
  EXPECT_EQ(RunIconCommand({"kaaxtool", "icon", "32", "/nonexistent/icon.png"}),
            kaaxtool::ExitBadInput);
}

}  // namespace
}  // namespace kaax_test
