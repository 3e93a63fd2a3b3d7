// One whole run of the intro on a fresh machine in a folder of its own, with what a viewer and
// the hardware show recorded on the way: console lines, the text screen, the display start of
// every retrace (from which the frame loop's passes are counted), the keyboard LEDs, frames;
// and the pages, views and bob places the show should have drawn, to compare them with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bobs/bobs.h"
#include "platform/pc/machine.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"
#include "show/intro.h"
#include "show/show.h"
#include "test_files.h"
#include "test_picture.h"
#include "unmodelled_fixture.h"

namespace kaax_test {

constexpr uint16_t Page1Start = 0x4000;  // display start of page 1
constexpr uint16_t SlideBottom = 12800;  // display start after the slide's 80 steps down

struct RunSetup {
  bool picture = true;                  // kaax.dat, the test picture
  std::optional<std::string> scroller;  // kaax.ovr's bytes; none: no file
  pc::CardKind card = pc::CardKind::Vga;
  uint32_t seed = 1;

  RunSetup WithoutPicture() const {
    RunSetup s = *this;
    s.picture = false;
    return s;
  }
  RunSetup WithScroller(std::string bytes) const {
    RunSetup s = *this;
    s.scroller = std::move(bytes);
    return s;
  }
  RunSetup WithCard(pc::CardKind kind) const {
    RunSetup s = *this;
    s.card = kind;
    return s;
  }
  RunSetup WithSeed(uint32_t value) const {
    RunSetup s = *this;
    s.seed = value;
    return s;
  }
};

struct LedChange {
  uint8_t leds;
  uint64_t frame;
};

class ShowRun : public pc::FrameObserver, public pc::LedObserver {
 public:
  explicit ShowRun(const RunSetup& setup = {})
      : folder_(MakeFolder(setup)), machine_(Options(setup)) {
    machine_.vga.AddObserver(this);
    machine_.keyboard.AddLedObserver(this);
    // The pass under way is the one whose flip comes next.
    machine_.dos.SetTextChangePassObserver(
        [this] { said_text_change_passes_.push_back(static_cast<int>(flips_.size()) + 1); });
  }
  ~ShowRun() override { machine_.vga.RemoveObserver(this); }

  int Run(void (*program)() = IntroMain) { return pc::RunProgram(machine_, program); }

  pc::Machine& machine() { return machine_; }

  // ---- What the run showed ----------------------------------------------------------------
  std::vector<std::string> ConsoleLines() const { return LinesOf(console_); }
  // The 25 rows of the text screen now, trailing blanks dropped.
  std::vector<std::string> TextScreen() {
    std::vector<std::string> rows;
    for (uint16_t row = 0; row < 25; ++row) {
      std::string text;
      for (uint16_t column = 0; column < 80; ++column) {
        text += static_cast<char>(machine_.ReadByte(
            pc::TextBufferSegment, static_cast<uint16_t>((row * 80 + column) * 2)));
      }
      text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
      rows.push_back(text);
    }
    return rows;
  }
  // The text screen at the last retrace before the graphics mode was set.
  const std::vector<std::string>& ScreenBeforeGraphics() const { return screen_before_graphics_; }
  uint8_t KeyboardFlags() { return machine_.ReadByte(pc::BiosDataSegment, 0x17); }
  const std::vector<LedChange>& LedChanges() const { return led_changes_; }
  // The machine's notices of what it does not model, one line each.
  std::vector<std::string> UnmodelledNotices() const { return LinesOf(unmodelled_); }
  // The LEDs at the end of each frame in which they changed.
  std::map<uint64_t, uint8_t> LedsByFrame() const {
    std::map<uint64_t, uint8_t> leds;
    for (const LedChange& change : led_changes_) leds[change.frame] = change.leds;
    return leds;
  }

  // The retrace at which the slide-in ended, 0 if it did not.
  uint64_t SlideEnd() const { return slide_end_; }
  // Retrace numbers of the frame loop's page flips: element k - 1 is pass k's.
  const std::vector<uint64_t>& Flips() const { return flips_; }
  // Passes (from 1) that scrolled the text band before their flip.
  std::vector<int> ChangePasses() const { return change_passes_; }
  // Passes (from 1) in which the program said it was changing the text.
  const std::vector<int>& SaidTextChangePasses() const { return said_text_change_passes_; }
  const std::map<uint64_t, pc::Frame>& Frames() const { return frames_; }
  // The start address the CRTC took over at each retrace in mode 13h.
  uint16_t LatchedStart(uint64_t retrace) const { return starts_.at(retrace); }

  // ---- Hooks -----------------------------------------------------------------------------
  // Called at the flip of each pass with the pass number; may press keys or stop the run.
  std::function<void(int pass)> on_pass;
  // The frames to keep: those of the retraces listed, and those the predicate asks for.
  std::set<uint64_t> wanted_frames;
  std::function<bool(uint64_t retrace)> want_frame;

  void OnRetraceStart(uint64_t number) override {
    const uint16_t start = machine_.vga.latched_start_address();
    if (machine_.video_bios.mode() == 0x13) starts_[number] = start;
    if (slide_end_ == 0) {
      if (machine_.video_bios.mode() == 0x03) screen_before_graphics_ = TextScreen();
      if (start == SlideBottom) slide_bottom_seen_ = true;
      if (slide_bottom_seen_ && start == 0) slide_end_ = number;
    } else if (machine_.video_bios.mode() == 0x13 && IsPageStart(start) &&
               IsPageStart(previous_start_)) {
      flips_.push_back(number);
      if (number - last_flip_ > 1) change_passes_.push_back(static_cast<int>(flips_.size()));
      last_flip_ = number;
      if (on_pass) on_pass(static_cast<int>(flips_.size()));
    }
    if (slide_end_ == number) last_flip_ = number;
    previous_start_ = start;
  }
  bool WantsFrame(uint64_t number) const override {
    return wanted_frames.count(number) != 0 || (want_frame && want_frame(number));
  }
  void OnFrame(const pc::Frame& frame) override { frames_[frame.number] = frame; }
  void OnLedsChanged(uint8_t leds, uint64_t frame) override {
    led_changes_.push_back({leds, frame});
  }

 private:
  static bool IsPageStart(uint16_t start) { return start == 0 || start == Page1Start; }

  // The run's current directory with the data files the setup asks for, before the machine.
  static std::unique_ptr<TemporaryFolder> MakeFolder(const RunSetup& setup) {
    static int runs = 0;  // a test may make several runs
    auto folder = std::make_unique<TemporaryFolder>("run " + std::to_string(++runs));
    if (setup.picture) folder->Write("kaax.dat", TestPictureFile());
    if (setup.scroller) folder->Write("kaax.ovr", *setup.scroller);
    return folder;
  }
  pc::MachineOptions Options(const RunSetup& setup) {
    pc::MachineOptions options;
    options.card = setup.card;
    options.seed = setup.seed;
    options.current_directory = folder_->path();
    options.console_echo = &console_;
    options.unmodelled_output = &unmodelled_;
    return options;
  }

  std::unique_ptr<TemporaryFolder> folder_;
  std::ostringstream console_;
  std::ostringstream unmodelled_;
  pc::Machine machine_;

  std::vector<std::string> screen_before_graphics_;
  std::vector<LedChange> led_changes_;
  bool slide_bottom_seen_ = false;
  uint64_t slide_end_ = 0;
  uint16_t previous_start_ = 0xFFFF;
  uint64_t last_flip_ = 0;
  std::vector<uint64_t> flips_;
  std::vector<int> change_passes_;
  std::vector<int> said_text_change_passes_;
  std::map<uint64_t, pc::Frame> frames_;
  std::map<uint64_t, uint16_t> starts_;
};

// ---- What the show should have drawn ----------------------------------------------------------

constexpr int PageColumns = 320;
constexpr int PageRows = 204;
using Page = std::vector<uint8_t>;  // PageRows x PageColumns colour indices, row by row

inline uint8_t PagePixel(pc::Machine& machine, int page, int x, int y) {
  return machine.vga.planes.Byte(x & 3, static_cast<uint16_t>(page * 16384 + 80 * y + (x >> 2)));
}
inline Page ReadPage(pc::Machine& machine, int page) {
  Page pixels(PageRows * PageColumns);
  for (int y = 0; y < PageRows; ++y)
    for (int x = 0; x < PageColumns; ++x)
      pixels[y * PageColumns + x] = PagePixel(machine, page, x, y);
  return pixels;
}

// Row r of the video ROM's 8x8 glyph of `ch`, found where INT 10h AX=1130h BH=03h points.
inline uint8_t GlyphRow(pc::Machine& machine, uint8_t ch, int r) {
  platform::Registers regs{};
  regs.ax = 0x1130;
  regs.set_bh(0x03);
  machine.Interrupt(0x10, regs);
  return machine.ReadByte(regs.es, static_cast<uint16_t>(regs.bp + ch * 8 + r));
}

// Text as the show draws it, glyph bits only; a pixel past column 319 lands at the start of
// the next row, where the display memory has it.
inline void PutText(pc::Machine& machine, Page& pixels, int x, int y, uint8_t colour,
                    const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (GlyphRow(machine, static_cast<uint8_t>(text[i]), r) & (0x80 >> k)) {
          pixels[(y + r) * PageColumns + x + static_cast<int>(8 * i) + k] = colour;
        }
}

// The art each bob wears and its colours: K, A, A, X, ARE / PROUD / TO, PRE / SENT.
struct BobLook {
  int block;
  char firstChar;
  uint8_t colourBase;
};
constexpr BobLook kBobLooks[6] = {{1, 'A', 150}, {2, 'A', 60}, {2, 'A', 60},
                                  {0, 'A', 60},  {3, 'A', 50}, {4, 'F', 30}};

// Where the six bobs stand on one page, taken at one moment of the run.
struct BobPlaces {
  int16_t x[6], y[6];
};
inline BobPlaces PlacesOn(int page) {
  BobPlaces places{};
  for (int i = 0; i < 6; ++i) {
    places.x[i] = Bobs[i]->x[page];
    places.y[i] = Bobs[i]->y[page];
  }
  return places;
}

// A display page as the preparation draws it before the bobs: cleared memory with the test
// picture at (1, 14), the frame and the signature.
inline Page ExpectedPicturePage(pc::Machine& machine) {
  Page pixels(PageRows * PageColumns, 0);
  auto at = [&pixels](int x, int y) -> uint8_t& { return pixels[y * PageColumns + x]; };
  for (int y = 0; y < TestPictureHeight; ++y)
    for (int x = 0; x < TestPictureWidth; ++x) at(1 + x, 14 + y) = TestPicturePixel(x, y);
  for (int x = 1; x <= 319; ++x) at(x, 13) = at(x, 199) = 250;
  for (int y = 13; y <= 199; ++y) at(1, y) = at(319, y) = 250;
  PutText(machine, pixels, 260, 191, 220, "MARVOKS");
  return pixels;
}

// A display page as the show leaves it: the picture page, the text band as each line of
// `lines` in turn left it, and the six bobs at `places`, each in its art's own colours.
inline Page ExpectedShowPage(pc::Machine& machine, const std::vector<std::string>& lines,
                             const BobPlaces& places) {
  Page pixels = ExpectedPicturePage(machine);
  auto at = [&pixels](int x, int y) -> uint8_t& { return pixels[y * PageColumns + x]; };
  for (const std::string& line : lines) {
    for (int y = 1; y <= 8; ++y)
      for (int x = 1; x <= 319; ++x) at(x, y) = 20;
    PutText(machine, pixels, 2, 1, 180, line);
  }
  for (int i = 0; i < 6; ++i) {
    const BobLook& look = kBobLooks[i];
    const ArtImage& art = ArtTable[look.block];
    for (int r = 0; r < ArtRows; ++r)
      for (int j = 0; j < ArtColumns; ++j) {
        const char ch = static_cast<char>(art.bytes[r * ArtRowBytes + 1 + j]);
        if (ch != ' ')
          at(places.x[i] + j, places.y[i] + r) =
              static_cast<uint8_t>(look.colourBase + ch - look.firstChar);
      }
  }
  return pixels;
}
// The same with the bobs where they stand on `page` now.
inline Page ExpectedShowPage(pc::Machine& machine, int page,
                             const std::vector<std::string>& lines) {
  return ExpectedShowPage(machine, lines, PlacesOn(page));
}

// The 320x200 view from display start `start` without panning, over display memory that holds
// `page0` and `page1`: a row is 80 bytes of each plane, the pages lie 16384 bytes apart, and the
// 64 bytes behind a page's 204 rows are taken as cleared.
inline Page ViewAt(uint16_t start, const Page& page0, const Page& page1) {
  Page view(200 * PageColumns);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < PageColumns; ++x) {
      const int address = start + 80 * y + x / 4;
      const int offset = address % 16384;
      const int row = offset / 80;
      const int column = 4 * (offset % 80) + x % 4;
      const Page& page = address < 16384 ? page0 : page1;
      view[y * PageColumns + x] = row < PageRows ? page[row * PageColumns + column] : 0;
    }
  return view;
}
// A frame of 320x200 that shows `expected`, or the first pixel where it does not.
inline ::testing::AssertionResult ShowsView(const pc::Frame& frame, const Page& expected) {
  if (frame.width != PageColumns || frame.height != 200)
    return ::testing::AssertionFailure() << "not a 320x200 frame";
  int wrong = 0;
  std::ostringstream first;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < PageColumns; ++x)
      if (frame.at(x, y) != expected[y * PageColumns + x] && wrong++ == 0) {
        first << "(" << x << ", " << y << ") is " << int(frame.at(x, y)) << ", not "
              << int(expected[y * PageColumns + x]);
      }
  if (wrong == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "frame " << frame.number << ": " << wrong << " pixels differ, first " << first.str();
}
// True when every pixel of the frame shows red, green and blue 0.
inline bool IsBlack(const pc::Frame& frame) {
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.colour_at(x, y) != pc::DacColour{0, 0, 0}) return false;
    }
  }
  return true;
}

// Keys as the keyboard interrupt stores them.
constexpr pc::Key EscapeKey{0x01, 0x1B};
constexpr pc::Key SpaceKey{0x39, ' '};
constexpr pc::Key UpArrowKey{0x48, 0x00};  // extended: character 0, then its scan code

}  // namespace kaax_test
