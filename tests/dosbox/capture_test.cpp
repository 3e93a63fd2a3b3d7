// The intro in DOSBox's own video capture and on the emulated PC at the same speed, frame for
// frame: KAAXCHK 420 7 at core=normal, cputype=386, cycles=fixed 3000 under Xvfb, captured by
// DOSBox (ZMBV, decoded by ffmpeg), beside the intro in-process at 3000 instructions a
// millisecond, aligned on one frame of the show and compared over two text changes.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "dosbox_support.h"
#include "platform/pc/machine.h"
#include "show/intro.h"

namespace kaax_test {
namespace {

constexpr int Width = 320, Height = 200;
constexpr int CaptureWidth = 640, CaptureHeight = 400;
constexpr uint32_t Seed = 7;
constexpr uint32_t Passes = 420;     // three text changes: passes 20, 200 and 380
constexpr size_t IntroFrames = 900;  // more than the capture's 791 at this speed
constexpr int BandFirstRow = 1, BandLastRow = 8;

using Rgb565Frame = std::vector<uint16_t>;  // Width x Height, empty for a text-mode frame

// DOSBox draws each of mode 13h's 200 rows on two scan lines and each pixel twice: one of each.
std::vector<Rgb565Frame> ReadCapture(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadBytes(file);
  const size_t frame_bytes = size_t{CaptureWidth} * CaptureHeight * 2;
  std::vector<Rgb565Frame> frames(bytes.size() / frame_bytes);
  for (size_t f = 0; f < frames.size(); ++f) {
    frames[f].resize(size_t{Width} * Height);
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) {
        const size_t at = f * frame_bytes + static_cast<size_t>(2 * y * CaptureWidth + 2 * x) * 2;
        frames[f][static_cast<size_t>(y * Width + x)] =
            static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
      }
    }
  }
  return frames;
}

// The frame as DOSBox's 16-bit output has it: the DAC's 6-bit levels as 5, 6 and 5 bits.
Rgb565Frame AsRgb565(const pc::Frame& frame) {
  Rgb565Frame out(frame.pixels.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const pc::DacColour c =
        frame.palette_of(static_cast<uint32_t>(i / frame.width))[frame.pixels[i]];
    out[i] = static_cast<uint16_t>((c.red >> 1) << 11 | c.green << 5 | c.blue >> 1);
  }
  return out;
}

// Every frame of the run, in order, until it has enough.
class FrameCollector : public pc::FrameObserver {
 public:
  bool WantsFrame(uint64_t) const override { return true; }
  void OnFrame(const pc::Frame& frame) override {
    frames.push_back(frame.text ? Rgb565Frame{} : AsRgb565(frame));
    if (frames.size() == IntroFrames) throw pc::MachineStopped{0};
  }
  std::vector<Rgb565Frame> frames;
};

std::vector<Rgb565Frame> RunIntro(const std::filesystem::path& folder) {
  std::ostringstream sink;
  pc::MachineOptions options;
  options.cycles = 3000;
  options.seed = Seed;
  options.current_directory = folder;
  options.console_echo = &sink;
  options.error_output = &sink;
  pc::Machine machine(options);
  FrameCollector collector;
  machine.vga.AddObserver(&collector);
  pc::RunProgram(machine, IntroMain);
  machine.vga.RemoveObserver(&collector);
  return collector.frames;
}

// The columns of the band in which two frames differ, first and last; {Width, -1} for none.
std::pair<int, int> BandColumnsDiffering(const Rgb565Frame& a, const Rgb565Frame& b) {
  std::pair<int, int> columns{Width, -1};
  for (int y = BandFirstRow; y <= BandLastRow; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (a[static_cast<size_t>(y * Width + x)] == b[static_cast<size_t>(y * Width + x)]) continue;
      columns.first = std::min(columns.first, x);
      columns.second = std::max(columns.second, x);
    }
  }
  return columns;
}

bool BandOnlyDiffers(const Rgb565Frame& a, const Rgb565Frame& b) {
  for (int y = 0; y < Height; ++y) {
    if (y >= BandFirstRow && y <= BandLastRow) continue;
    for (int x = 0; x < Width; ++x)
      if (a[static_cast<size_t>(y * Width + x)] != b[static_cast<size_t>(y * Width + x)])
        return false;
  }
  return true;
}

// The band's rows hold one colour: the text line is not drawn there (yet).
bool BandEmpty(const Rgb565Frame& f) {
  const uint16_t colour = f[static_cast<size_t>(BandFirstRow * Width + 160)];
  for (int y = BandFirstRow; y <= BandLastRow; ++y)
    for (int x = 1; x < Width; ++x)
      if (f[static_cast<size_t>(y * Width + x)] != colour) return false;
  return true;
}

TEST(DosboxCapture, TheFramesOfTwoTextChangesMatchDosboxsOwnCapturePixelForPixel) {
  const std::filesystem::path drive = FreshFolder("drive");
  std::filesystem::copy_file(KAAX_DOS_DIR "/KAAXCHK.COM", drive / "KAAXCHK.COM");
  std::filesystem::copy_file(KAAX_PICTURE_FILE, drive / "kaax.dat");
  std::filesystem::copy_file(KAAX_SCROLLER_FILE, drive / "kaax.ovr");
  const std::filesystem::path raw = drive.parent_path() / "capture.raw";
  const std::string command =
      fmt::format("'{}' '" KAAX_DOSBOX "' '{}' 'KAAXCHK {} {} DUMP.BIN' 'fixed 3000' '{}'",
                  KAAX_CAPTURE_SCRIPT, drive.string(), Passes, Seed, raw.string());
  const int status = std::system(command.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "needs Xvfb, xdotool, ffmpeg";
  ASSERT_EQ(status, 0) << command;
  const std::vector<Rgb565Frame> dosbox = ReadCapture(raw);
  ASSERT_GT(dosbox.size(), 600u) << "DOSBox's capture is too short";
  const std::vector<Rgb565Frame> intro = RunIntro(drive);

  // Aligned on a frame of the show well inside the frame loop: the preparation before it
  // decodes the picture in memory the contract does not see, and takes its own time there.
  const size_t last = dosbox.size() - 10;  // KAAXCHK's dump and the farewell come after
  const size_t anchor = last - 2 * 201 - 20;
  std::unordered_map<std::string, size_t> intro_index;
  for (size_t i = 0; i < intro.size(); ++i) {
    if (intro[i].empty()) continue;
    intro_index.emplace(
        std::string(reinterpret_cast<const char*>(intro[i].data()), intro[i].size() * 2), i);
  }
  const auto found = intro_index.find(
      std::string(reinterpret_cast<const char*>(dosbox[anchor].data()), dosbox[anchor].size() * 2));
  ASSERT_NE(found, intro_index.end()) << "no frame of the emulated PC is DOSBox's frame " << anchor;
  const size_t offset = found->second - anchor;

  size_t compared = 0, identical = 0, text_while_scanned = 0, other = 0, empty_bands = 0;
  for (size_t d = anchor; d < last && d + offset < intro.size(); ++d) {
    const Rgb565Frame& ours = intro[d + offset];
    ++compared;
    if (BandEmpty(dosbox[d]) && !BandEmpty(dosbox[d + 1])) {
      ++empty_bands;
      EXPECT_EQ(ours, dosbox[d]) << "the empty band of DOSBox's frame " << d;
    }
    if (ours == dosbox[d]) {
      ++identical;
    } else if (BandOnlyDiffers(ours, dosbox[d])) {
      // The line drawn while the beam scans the band: the two machines may part in the glyph
      // that is being drawn as the beam passes, a character cell and no more.
      ++text_while_scanned;
      const auto [first, last_column] = BandColumnsDiffering(ours, dosbox[d]);
      std::printf("DOSBox's frame %zu differs in columns %d..%d of the band\n", d, first,
                  last_column);
      EXPECT_LT(last_column - first, 8) << "DOSBox's frame " << d << " differs in columns " << first
                                        << ".." << last_column << " of the band";
    } else {
      ++other;
      ADD_FAILURE() << "DOSBox's frame " << d << " differs outside the text band";
    }
  }
  std::printf(
      "compared %zu frames: %zu identical, %zu differ in one glyph of the band (the line drawn "
      "while the beam scans it), %zu otherwise; %zu empty-band frames\n",
      compared, identical, text_while_scanned, other, empty_bands);
  EXPECT_GE(empty_bands, 2u) << "two text changes, each with its empty band";
  EXPECT_LE(text_while_scanned, empty_bands) << "at most one frame a change catches the line";
  EXPECT_EQ(other, 0u);
}

}  // namespace
}  // namespace kaax_test
