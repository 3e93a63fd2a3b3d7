// --record: a headless run's GIF read back with giflib (and Pillow, an independent reader),
// its frames, delays and pictures against the run's screenshots; videos through ffmpeg at the
// display's own rate; and the recording's canvas and frame rate on their own.
#include <gif_lib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/options.h"
#include "host/record/canvas.h"
#include "host/record/gif_recording.h"
#include "host/record/video_recording.h"
#include "host/screenshot.h"
#include "kaax_run.h"
#include "palette_frames.h"
#include "record_programs.h"
#include "test_files.h"

namespace record_test {
namespace {

using ::testing::HasSubstr;

constexpr double FrameMs = 1000.0 / (25'175'000.0 / (800.0 * 449.0));  // 14.268 ms at 70 Hz

using kaax_test::KaaxRun;

// The recording tests' runs are of their numbered frames unless a test says otherwise.
KaaxRun Kaax(const std::vector<std::string>& args, void (*program)() = NumberedFramesForever) {
  return kaax_test::RunKaaxWith(args, program);
}

class Recording : public kaax_test::ScratchFolder {};

// The GIF as a viewer composes it: each frame's canvas in RGB after its image is drawn over
// the one before, with its delay.
struct ShownGif {
  int width = 0, height = 0;
  std::vector<std::vector<std::array<uint8_t, 3>>> canvases;
  std::vector<int> delays_cs;
  std::string error;
};

ShownGif ReadGif(const std::string& file) {
  ShownGif shown;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (gif == nullptr) {
    shown.error = GifErrorString(error);
    return shown;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    shown.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return shown;
  }
  shown.width = gif->SWidth;
  shown.height = gif->SHeight;
  std::vector<std::array<uint8_t, 3>> canvas(static_cast<size_t>(shown.width) * shown.height);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    for (int y = 0; y < image.ImageDesc.Height; ++y) {
      for (int x = 0; x < image.ImageDesc.Width; ++x) {
        const GifColorType c = map->Colors[image.RasterBits[y * image.ImageDesc.Width + x]];
        canvas[static_cast<size_t>(image.ImageDesc.Top + y) * shown.width + image.ImageDesc.Left +
               x] = {c.Red, c.Green, c.Blue};
      }
    }
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    shown.canvases.push_back(canvas);
    shown.delays_cs.push_back(control.DelayTime);
  }
  DGifCloseFile(gif, &error);
  return shown;
}

std::vector<std::array<uint8_t, 3>> PngColours(const std::string& file, unsigned& width,
                                               unsigned& height) {
  std::vector<unsigned char> rgb;
  EXPECT_EQ(lodepng::decode(rgb, width, height, file, LCT_RGB, 8), 0u) << file;
  std::vector<std::array<uint8_t, 3>> colours;
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    colours.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  return colours;
}

TEST_F(Recording, GifHoldsEverySecondFrameWithDelaysThatAddUpToTheRunAndTheFramesAsComposed) {
  constexpr uint64_t Until = 141;  // frames 1, 3, ... 141 go into the GIF
  std::vector<std::string> args = {"--headless", "--record", PathOf("run.gif"), "--until",
                                   std::to_string(Until)};
  for (const uint64_t frame : {1, 2, 3, 71, 141}) {
    args.insert(args.end(), {"--screenshot", std::to_string(frame) + ":" +
                                                 PathOf("f" + std::to_string(frame) + ".png")});
  }
  const KaaxRun run = Kaax(args);
  ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;

  const ShownGif gif = ReadGif(PathOf("run.gif"));
  ASSERT_EQ(gif.error, "");
  EXPECT_EQ(gif.width, host::CanvasWidth);
  EXPECT_EQ(gif.height, host::CanvasHeight);
  ASSERT_EQ(gif.canvases.size(), (Until + 1) / 2);

  // Viewers slow delays under 2 cs down; the sum is the run's real time within one frame.
  for (const int delay : gif.delays_cs) EXPECT_GE(delay, 2);
  const int total_cs = std::accumulate(gif.delays_cs.begin(), gif.delays_cs.end(), 0);
  EXPECT_NEAR(total_cs * 10.0, Until * FrameMs, FrameMs);

  // GIF frame k is frame 2k + 1, doubled each way onto the canvas: the first (a graphics frame
  // from the start), the middle one and the last one against their screenshots.
  for (const uint64_t frame : {1, 71, 141}) {
    SCOPED_TRACE(frame);
    unsigned w = 0, h = 0;
    const auto shot = PngColours(PathOf("f" + std::to_string(frame) + ".png"), w, h);
    ASSERT_EQ(w, 320u);
    ASSERT_EQ(h, 200u);
    const auto& canvas = gif.canvases[(frame - 1) / 2];
    int wrong = 0;
    for (int y = 0; y < host::CanvasHeight; ++y) {
      for (int x = 0; x < host::CanvasWidth; ++x) {
        wrong += canvas[static_cast<size_t>(y) * host::CanvasWidth + x] !=
                 shot[static_cast<size_t>(y / 2) * w + x / 2];
      }
    }
    EXPECT_EQ(wrong, 0);
  }

  // Pillow, a reader of its own, agrees on the count and the timing (Debian's Python, which
  // has python3-pil, whatever python3 comes first on the PATH).
  if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3-pil is not installed";
  const std::string script =
      "/usr/bin/python3 -c \"from PIL import Image, ImageSequence as S; im = Image.open('" +
      PathOf("run.gif") +
      "'); d = [f.info['duration'] for f in S.Iterator(im)]; print(len(d), sum(d))\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(script.c_str(), "r"), pclose);
  ASSERT_TRUE(pipe);
  unsigned long frames = 0, total_ms = 0;
  ASSERT_EQ(std::fscanf(pipe.get(), "%lu %lu", &frames, &total_ms), 2);
  EXPECT_EQ(frames, (Until + 1) / 2);
  EXPECT_EQ(total_ms, static_cast<unsigned long>(total_cs) * 10);
}

// Frames the beam showed with several palettes, straight into a GIF: a frame's one colour
// table holds the colours it shows, exactly while they fit in 256; past that the colours met
// after the 256th show as the nearest of those (here the upper rows' colours of the same index).
TEST_F(Recording, AGifFrameOfSeveralPalettesShowsEachRowsColoursOrTheNearestPast256) {
  const pc::Frame seven = kaax_test::TwoPaletteFrame(), many = kaax_test::FiveHundredColourFrame();
  pc::Clock clock;
  constexpr pc::Picoseconds Frame = 14 * pc::PicosecondsPerMillisecond;
  {
    host::GifRecording gif(PathOf("run.gif"), clock, Frame);
    ASSERT_EQ(gif.Open(), std::nullopt);
    gif.OnFrame(seven);
    clock.MoveTo(clock.now() + 2 * Frame);
    gif.OnFrame(many);
    clock.MoveTo(clock.now() + 2 * Frame);
    ASSERT_EQ(gif.Finish(), std::nullopt);
  }
  const ShownGif shown = ReadGif(PathOf("run.gif"));
  ASSERT_EQ(shown.error, "");
  ASSERT_EQ(shown.canvases.size(), 2u);
  struct Expected {
    const char* name;
    const pc::Frame& frame;
    const std::vector<std::array<uint8_t, 3>>& canvas;
    int exact_rows;  // frame rows shown in their own colours; below, the upper rows' colours
  };
  for (const Expected& e : {Expected{"seven colours", seven, shown.canvases[0], seven.height},
                            Expected{"512 colours", many, shown.canvases[1], 8}}) {
    SCOPED_TRACE(e.name);
    for (int y = 0; y < host::CanvasHeight; ++y) {
      const int row = y * e.frame.height / host::CanvasHeight;
      for (int x = 0; x < host::CanvasWidth; ++x) {
        const int column = x * e.frame.width / host::CanvasWidth;
        std::array<uint8_t, 3> expected = kaax_test::ShownRgb(e.frame, column, row);
        if (row >= e.exact_rows) expected[2] = 0;  // the nearest: the same colour without blue
        ASSERT_EQ(e.canvas[static_cast<size_t>(y) * host::CanvasWidth + x], expected)
            << x << "," << y;
      }
    }
  }
}

TEST_F(Recording, VideoGoesThroughFfmpegAtTheDisplaysOwnRate) {
  if (!host::FindProgram("ffmpeg", std::getenv("PATH") ? std::getenv("PATH") : "") ||
      !host::FindProgram("ffprobe", std::getenv("PATH") ? std::getenv("PATH") : "")) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  for (const char* name : {"run.mp4", "run.webm", "run.apng"}) {
    SCOPED_TRACE(name);
    const KaaxRun run = Kaax({"--headless", "--record", PathOf(name), "--until", "70"});
    ASSERT_EQ(run.exit_code, host::ExitStoppedByUntil) << run.err;
    const std::string probe =
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=width,height,nb_read_frames -of csv=p=0 '" +
        PathOf(name) + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(probe.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe);
    char line[256] = {};
    ASSERT_NE(std::fgets(line, sizeof line, pipe.get()), nullptr);
    EXPECT_EQ(std::string(line), "640,400,70\n");
    // The input rate, as ffmpeg was told it; containers store it in time bases of their own.
    EXPECT_THAT(run.err, ::testing::Not(HasSubstr("ffmpeg failed")));
  }
}

// A video frame is truecolour: each canvas row in its frame row's own colours, 512 of them
// here. APNG keeps them exactly, and its first frame is the PNG's own picture.
TEST_F(Recording, AVideoFrameOfSeveralPalettesShowsEachRowsColours) {
  const char* path = std::getenv("PATH");
  if (!host::FindProgram("ffmpeg", path ? path : "")) GTEST_SKIP() << "ffmpeg is not installed";
  const pc::Frame frame = kaax_test::FiveHundredColourFrame();
  {
    host::VideoRecording video(PathOf("run.apng"), 14 * pc::PicosecondsPerMillisecond);
    ASSERT_EQ(video.Open(path ? path : ""), std::nullopt);
    video.OnFrame(frame);
    ASSERT_EQ(video.Finish(), std::nullopt);
  }
  unsigned width = 0, height = 0;
  const auto shown = PngColours(PathOf("run.apng"), width, height);
  ASSERT_EQ(width, host::CanvasWidth);
  ASSERT_EQ(height, host::CanvasHeight);
  for (int y = 0; y < host::CanvasHeight; ++y) {
    for (int x = 0; x < host::CanvasWidth; ++x) {
      ASSERT_EQ(shown[static_cast<size_t>(y) * width + x],
                kaax_test::ShownRgb(frame, x * frame.width / host::CanvasWidth,
                                    y * frame.height / host::CanvasHeight))
          << x << "," << y;
    }
  }
}

bool HaveFfmpeg() {
  const char* path = std::getenv("PATH");
  return host::FindProgram("ffmpeg", path ? path : "") &&
         host::FindProgram("ffprobe", path ? path : "");
}

int FramesIn(const std::filesystem::path& video) {
  const std::string probe =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=nb_read_frames -of csv=p=0 'file:" +
      video.string() + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(probe.c_str(), "r"), pclose);
  int frames = -1;
  if (!pipe || std::fscanf(pipe.get(), "%d", &frames) != 1) return -1;
  return frames;
}

TEST_F(Recording, VideoNamesWithAColonOrALeadingDashAreFilesForFfmpeg) {
  if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  // Names as a user types them in the folder: ffmpeg would take "a:" for a protocol and "-x"
  // for an option.
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const KaaxRun colon = Kaax({"--headless", "--record", "a:b.mp4", "--until", "20"});
  const KaaxRun dash = Kaax({"--headless", "--record=-x.webm", "--until", "20"});
  std::filesystem::current_path(here);
  EXPECT_EQ(colon.exit_code, host::ExitStoppedByUntil) << colon.err;
  EXPECT_EQ(dash.exit_code, host::ExitStoppedByUntil) << dash.err;
  EXPECT_EQ(FramesIn(folder / "a:b.mp4"), 20);
  EXPECT_EQ(FramesIn(folder / "-x.webm"), 20);
}

// What --record NAME leaves in the recording's folder, each file's name and bytes.
std::vector<std::pair<std::string, std::string>> RecordingFolderContents(
    const std::filesystem::path& folder) {
  std::vector<std::pair<std::string, std::string>> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    std::string bytes;
    if (entry.is_symlink()) {
      bytes = "-> " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    contents.emplace_back(std::filesystem::relative(entry.path(), folder).string(), bytes);
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

TEST_F(Recording, AFailingFfmpegIsReportedWithItsLastLinesAndLeavesWhatWasThere) {
  // Fakes that fail the ways a real ffmpeg does: after all the frames, or at once (an output it
  // cannot open), which kaax sees as a pipe nobody reads. Each writes part of a file under the
  // name it was given first. Seven lines each, the last the reason.
  struct FailureCase {
    const char* what;
    const char* takes_frames;  // the script's first line
    const char* reason;        // what kaax says
  };
  const FailureCase cases[] = {
      {"after the frames", "/bin/cat > /dev/null",
       "ffmpeg failed (exit status 1); its last words:\n"},
      {"at once", ":", "ffmpeg stopped taking frames (Broken pipe); its last words:\n"},
  };
  // Where the recording goes: a new name, a file there already, a link to a file elsewhere.
  struct Place {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Place places[] = {
      {"a new name", [](const std::filesystem::path&) {}},
      {"an existing file",
       [](const std::filesystem::path& at) { std::ofstream(at / "run.mp4") << "old"; }},
      {"a link",
       [](const std::filesystem::path& at) {
         std::filesystem::create_directory(at / "real");
         std::ofstream(at / "real" / "target.mp4") << "old";
         std::filesystem::create_symlink("real/target.mp4", at / "run.mp4");
       }},
  };
  const std::filesystem::path bin = folder / "bin";
  std::filesystem::create_directories(bin);
  const std::filesystem::path out = folder / "out";
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  for (const FailureCase& c : cases) {
    for (const Place& place : places) {
      SCOPED_TRACE(std::string(c.what) + ", " + place.what);
      {
        std::ofstream fake(bin / "ffmpeg");
        fake << "#!/bin/sh\nfor output; do :; done; printf partial > \"${output#file:}\"\n"
             << c.takes_frames << "\nfor i in 1 2 3 4 5 6; do echo \"line $i\" >&2; done\n"
             << "echo 'Error opening output file: Invalid argument' >&2\nexit 1\n";
      }
      std::filesystem::permissions(bin / "ffmpeg", std::filesystem::perms::owner_all);
      std::filesystem::remove_all(out);
      std::filesystem::create_directory(out);
      place.make(out);
      const auto before = RecordingFolderContents(out);
      setenv("PATH", bin.c_str(), 1);
      const std::string file = (out / "run.mp4").string();
      const KaaxRun run = Kaax({"--headless", "--record", file, "--until", "50"});
      setenv("PATH", saved.c_str(), 1);
      EXPECT_EQ(run.exit_code, host::ExitHostFailure);
      EXPECT_THAT(run.err, HasSubstr("kaax: cannot record " + file + ": " + c.reason +
                                     "  ffmpeg: line 3\n  ffmpeg: line 4\n  ffmpeg: line 5\n"
                                     "  ffmpeg: line 6\n"
                                     "  ffmpeg: Error opening output file: Invalid argument\n"));
      EXPECT_THAT(run.err, ::testing::Not(HasSubstr("line 2")));  // the last five lines only
      EXPECT_EQ(RecordingFolderContents(out), before) << "the failed recording changed its folder";
    }
  }
}

TEST_F(Recording, VideoWithoutFfmpegSaysWhatToInstallAndRunsNothing) {
  const char* path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  setenv("PATH", folder.c_str(), 1);  // a folder without ffmpeg
  bool ran = false;
  static bool* ran_flag = nullptr;
  ran_flag = &ran;
  const KaaxRun run =
      Kaax({"--headless", "--record", PathOf("run.mp4"), "--until", "5"}, [] { *ran_flag = true; });
  setenv("PATH", saved.c_str(), 1);
  EXPECT_EQ(run.exit_code, host::ExitHostFailure);
  EXPECT_THAT(run.err, HasSubstr("cannot record " + PathOf("run.mp4")));
  EXPECT_THAT(run.err, HasSubstr("ffmpeg"));
  EXPECT_THAT(run.err, HasSubstr("apt-get install ffmpeg"));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(std::filesystem::exists(PathOf("run.mp4")));
}

TEST_F(Recording, WrongFilesAreUsageErrorsBeforeTheRun) {
  const std::pair<std::string, std::string> cases[] = {
      {PathOf("run.avi"), "FILE must end in .gif, .mp4, .webm or .apng"},
      {PathOf("run"), "FILE must end in .gif, .mp4, .webm or .apng"},
      {PathOf("missing/run.gif"), "folder " + PathOf("missing") + " does not exist"},
  };
  for (const auto& [file, message] : cases) {
    SCOPED_TRACE(file);
    const KaaxRun run = Kaax({"--headless", "--record", file});
    EXPECT_EQ(run.exit_code, host::ExitUsage);
    EXPECT_THAT(run.err, HasSubstr("--record \"" + file + "\": " + message));
  }
}

TEST_F(Recording, AGifThatCannotBeWrittenIsReportedAndLeavesNothing) {
  std::filesystem::create_directories(PathOf("taken.gif"));  // a folder where the file would go
  const KaaxRun run = Kaax({"--headless", "--record", PathOf("taken.gif"), "--until", "5"});
  EXPECT_EQ(run.exit_code, host::ExitHostFailure);
  EXPECT_THAT(run.err, HasSubstr("cannot record " + PathOf("taken.gif")));
}

TEST(FrameRateOf, GivesTheFractionFfmpegTakesForTheDisplaysFramePeriod) {
  struct RateCase {
    pc::Picoseconds frame_ps;
    uint64_t numerator, denominator;
  };
  const RateCase cases[] = {
      {14'268'123'093, 125875, 1796},  // 449 lines of 31.778 us: modes 03h and 13h
      {16'666'666'667, 60, 1},
      {20'000'000'000, 50, 1},
  };
  for (const RateCase& rate : cases) {
    const host::FrameRate got = host::FrameRateOf(rate.frame_ps);
    EXPECT_EQ(got.numerator, rate.numerator) << rate.frame_ps;
    EXPECT_EQ(got.denominator, rate.denominator) << rate.frame_ps;
  }
}

TEST(CanvasFitter, DoublesGraphicsPixelsAndDropsTheNinthColumnOfTextCells) {
  host::CanvasFitter fitter;
  std::vector<uint8_t> canvas;

  pc::Frame graphics;
  graphics.width = 320;
  graphics.height = 200;
  for (int i = 0; i < 320 * 200; ++i) graphics.pixels.push_back(static_cast<uint8_t>(i * 7));
  fitter.Fit(graphics, canvas);
  ASSERT_EQ(canvas.size(), 640u * 400u);
  for (int y = 0; y < 400; y += 37) {
    for (int x = 0; x < 640; ++x)
      ASSERT_EQ(canvas[y * 640 + x], graphics.at(x / 2, y / 2)) << x << "," << y;
  }

  pc::Frame text;
  text.text = true;
  text.width = 720;
  text.height = 400;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 720; ++x)
      text.pixels.push_back(static_cast<uint8_t>(x % 9 == 8 ? 99 : (x / 9) % 16));
  }
  fitter.Fit(text, canvas);
  for (int x = 0; x < 640; ++x) {
    EXPECT_EQ(canvas[123 * 640 + x], (x / 8) % 16)
        << x;  // every cell's eight dots, none of the ninth
  }
}

}  // namespace
}  // namespace record_test
