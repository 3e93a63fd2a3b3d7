// The picture scaler's draws of the show's frames timed where it runs: natively, or under Node
// as WebAssembly built as the page's is; with a digest of every pixel and rectangle it drew, so
// that two builds can be held to the same output.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/scaler.h"
#include "show_frames.h"

namespace {

// This is a printf format with one %llu, so each print of it must pass one unsigned long long, and
// a literal percent sign added to the text must be doubled.
constexpr const char* Usage =
    "usage: scaler_timing DATA_FOLDER [--passes N] [--size WIDTHxHEIGHT] [--nearest]\n"
    "Draws the show's ten seconds from frame %llu (composed from DATA_FOLDER's kaax.dat and\n"
    "kaax.ovr) into an area of the page's pixel order, 977x732 sharp unless told, N passes\n"
    "(10); prints the time a draw, that of a draw that finds nothing changed, the rectangles a\n"
    "draw, and a digest of the whole area after each draw of the first pass and of its\n"
    "rectangles.\n";

// 64-bit FNV-1a over 32-bit words: enough to tell two outputs apart.
class Digest {
 public:
  // The XOR comes before the multiplication, which wraps modulo 2^64. Each result feeds the next,
  // so the digest depends on the order of the words as well as their values.
  void Add(uint32_t word) { value_ = (value_ ^ word) * 0x100000001B3; }
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0xCBF29CE484222325;
};

// The defaults hold when only a folder is given. Usage states them in words, so the two must
// change together.
struct Settings {
  std::string data_folder;
  int passes = 10, width = 977, height = 732;
  frontend::Scaling scaling = frontend::Scaling::Sharp;
};

// Overwrites the defaults in argument order, so a repeated option's last value wins. Exactly one
// non-empty folder is required. On false, settings may already be partly changed.
bool Parse(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--passes" && has_value) {
      // atoi gives 0 for text without a leading number, which the check below refuses along with
      // zero and negative counts.
      settings.passes = std::atoi(argv[++i]);
      if (settings.passes < 1) return false;
    } else if (argument == "--size" && has_value) {
      // sscanf counts the conversions made: "640x480" gives 2, while "640" gives 1 and is refused.
      if (std::sscanf(argv[++i], "%dx%d", &settings.width, &settings.height) != 2 ||
          settings.width < 1 || settings.height < 1)
        return false;
    } else if (argument == "--nearest") {
      settings.scaling = frontend::Scaling::Nearest;
    } else if (argument.starts_with("-") || !settings.data_folder.empty()) {
      // An option missing its value also ends here: a final "--passes" fails the has_value test
      // and starts with a dash.
      return false;
    } else {
      settings.data_folder = argument;
    }
  }
  return !settings.data_folder.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(Usage, static_cast<unsigned long long>(bench::FirstShowFrame));
    return 0;
  }
  if (!Parse(argc, argv, settings)) {
    std::fprintf(stderr, Usage, static_cast<unsigned long long>(bench::FirstShowFrame));
    return 2;
  }
  const std::vector<pc::Frame> frames = bench::ComposeShowFrames(settings.data_folder);
  // Past this check the frame list is not empty, which the divisions by its size below rely on.
  if (frames.size() != bench::ShowFrames) {
    std::fprintf(stderr,
                 "scaler_timing: the intro in %s gave %zu of the show's %llu frames (does the "
                 "folder hold a build's kaax.dat and kaax.ovr?)\n",
                 settings.data_folder.c_str(), frames.size(),
                 static_cast<unsigned long long>(bench::ShowFrames));
    return 1;
  }
  const int width = settings.width, height = settings.height;
  // One area and one scaler serve every draw, so each draw follows the previous frame's picture in
  // the same buffer.
  std::vector<uint32_t> area(static_cast<size_t>(width) * height);
  frontend::PictureScaler scaler(frontend::PixelOrder::RgbaBytes);
  Digest pixels, rectangles;
  double rects = 0, covered = 0;
  std::vector<double> pass_us;
  for (int pass = 0; pass < settings.passes; ++pass) {
    double us = 0;
    for (const pc::Frame& frame : frames) {
      // The clock brackets Draw alone; composing the frames and computing the digests stay out of
      // the time.
      const auto start = std::chrono::steady_clock::now();
      const frontend::RowBand band =
          scaler.Draw(frame, settings.scaling, width, height, area.data(), width, false);
      us += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count();
      // Digests and rectangle totals come from the first pass only, so they don't depend on
      // --passes, and the totals are later divided by the frame count alone.
      if (pass != 0) continue;
      // The whole area is hashed, not just the changed rectangles, so a wrong pixel left outside
      // them also alters the digest.
      for (const uint32_t pixel : area) pixels.Add(pixel);
      rectangles.Add(static_cast<uint32_t>(band.first));
      rectangles.Add(static_cast<uint32_t>(band.last));
      for (const frontend::AreaRect& rect : scaler.changed()) {
        for (const int value : {rect.x, rect.y, rect.w, rect.h})
          rectangles.Add(static_cast<uint32_t>(value));
        covered += static_cast<double>(rect.w) * rect.h;
      }
      rects += static_cast<double>(scaler.changed().size());
    }
    // Each entry is one pass's mean time a draw, so the median and fastest printed below compare
    // passes, not single draws.
    pass_us.push_back(us / static_cast<double>(frames.size()));
  }
  std::sort(pass_us.begin(), pass_us.end());
  // What a draw costs before it draws anything: each frame drawn again over itself.
  double again_us = 0;
  for (const pc::Frame& frame : frames) {
    // This untimed draw puts the frame in place, so that the timed one after it repeats the same
    // picture.
    scaler.Draw(frame, settings.scaling, width, height, area.data(), width, false);
    const auto start = std::chrono::steady_clock::now();
    scaler.Draw(frame, settings.scaling, width, height, area.data(), width, false);
    again_us +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
  const auto draws = static_cast<double>(frames.size());
  std::printf("%dx%d %s, %zu frames from frame %llu, %d passes\n", width, height,
              settings.scaling == frontend::Scaling::Sharp ? "sharp" : "nearest", frames.size(),
              static_cast<unsigned long long>(bench::FirstShowFrame), settings.passes);
  // With the default 10 sorted passes the index is 5, the sixth smallest: the upper of the two
  // middle values.
  std::printf("draw: median %.1f us, fastest %.1f us a frame\n", pass_us[pass_us.size() / 2],
              pass_us.front());
  std::printf("draw of an unchanged frame: %.1f us\n", again_us / draws);
  // At 977x732, one 977x366 rectangle in every draw would print 1.00 a frame and 50.0 %.
  std::printf("rectangles: %.2f a frame, %.1f %% of the area\n", rects / draws,
              100 * covered / (draws * width * height));
  std::printf("digest: pixels %016llx, rectangles %016llx\n",
              static_cast<unsigned long long>(pixels.value()),
              static_cast<unsigned long long>(rectangles.value()));
  return 0;
}
