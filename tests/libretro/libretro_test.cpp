// kaax_libretro.so under a small libretro frontend of the test's own: loaded with dlopen, run
// with and without content, its frames held to kaax's own screenshots pixel for pixel, its LEDs,
// keys and pad, the seed option, and unloading at any moment, again and again.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lodepng.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "libretro/libretro_api.h"

namespace libretro_test {
namespace {

namespace fs = std::filesystem;
using namespace libretro;

// ---- The frontend: what the core called back with, kept for the test to look at.
struct Seen {
  std::optional<PixelFormat> format;
  bool no_game = false;
  std::map<std::string, std::string> options_offered;
  std::string seed = "random";  // the option's value the frontend answers with
  KeyboardEvent keyboard = nullptr;
  std::vector<uint32_t> frame;  // the last frame given, XRGB
  unsigned width = 0, height = 0;
  int frames = 0, dupes = 0;
  size_t audio_frames = 0;
  std::map<int, int> leds;
  std::optional<GameGeometry> geometry;
  bool shutdown = false;
  std::vector<std::string> log;
  uint16_t pad = 0;  // the joypad's buttons held, bit by id
  std::string system_folder;
};
Seen seen;

void LogLine(LogLevel /*level*/, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  seen.log.emplace_back(line);
}

void SetLed(int led, int state) { seen.leds[led] = state; }

bool OnEnvironment(unsigned command, void* data) {
  switch (command) {
    case EnvironmentSetPixelFormat:
      seen.format = *static_cast<const PixelFormat*>(data);
      return *seen.format == PixelFormatXrgb8888;
    case EnvironmentSetSupportNoGame: seen.no_game = *static_cast<const bool*>(data); return true;
    case EnvironmentSetVariables:
      for (auto* v = static_cast<const Variable*>(data); v->key != nullptr; ++v)
        seen.options_offered[v->key] = v->value;
      return true;
    case EnvironmentGetVariable: {
      auto* variable = static_cast<Variable*>(data);
      if (std::string(variable->key) != "kaax_seed") return false;
      variable->value = seen.seed.c_str();
      return true;
    }
    case EnvironmentGetVariableUpdate: *static_cast<bool*>(data) = false; return true;
    case EnvironmentSetKeyboardCallback:
      seen.keyboard = static_cast<const KeyboardCallback*>(data)->callback;
      return true;
    case EnvironmentGetLogInterface: static_cast<LogCallback*>(data)->log = LogLine; return true;
    case EnvironmentGetLedInterface:
      static_cast<LedInterface*>(data)->set_led_state = SetLed;
      return true;
    case EnvironmentGetCanDupe: *static_cast<bool*>(data) = true; return true;
    case EnvironmentGetSystemDirectory:
      *static_cast<const char**>(data) = seen.system_folder.c_str();
      return true;
    case EnvironmentSetGeometry:
      seen.geometry = *static_cast<const GameGeometry*>(data);
      return true;
    case EnvironmentShutdown: seen.shutdown = true; return true;
    default: return false;
  }
}

void OnVideo(const void* data, unsigned width, unsigned height, size_t pitch) {
  ++seen.frames;
  if (data == nullptr) {
    ++seen.dupes;
    return;
  }
  seen.width = width;
  seen.height = height;
  seen.frame.resize(static_cast<size_t>(width) * height);
  for (unsigned y = 0; y < height; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data) + y * pitch);
    std::copy(row, row + width, seen.frame.begin() + static_cast<ptrdiff_t>(y) * width);
  }
}
size_t OnAudioBatch(const int16_t* data, size_t frames) {
  for (size_t i = 0; i < 2 * frames; ++i) EXPECT_EQ(data[i], 0);  // silence
  seen.audio_frames += frames;
  return frames;
}
void OnAudioSample(int16_t /*left*/, int16_t /*right*/) { ++seen.audio_frames; }
void OnPoll() {}
int16_t OnInput(unsigned port, unsigned device, unsigned /*index*/, unsigned id) {
  if (port != 0 || device != DeviceJoypad || id >= 16) return 0;
  return static_cast<int16_t>((seen.pad >> id) & 1);
}

// The core as a frontend holds it: its entry points looked up by name.
class Core {
 public:
  Core() : handle_(dlopen(KAAX_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL)) {
    if (handle_ == nullptr) ADD_FAILURE() << dlerror();
  }
  ~Core() {
    if (handle_ != nullptr) dlclose(handle_);
  }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  template <typename Function>
  Function* Entry(const char* name) {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    if (symbol == nullptr) ADD_FAILURE() << "no " << name;
    return reinterpret_cast<Function*>(symbol);
  }

  // retro_set_* and retro_init, as a frontend starts a core.
  void Init() {
    Seen fresh;
    fresh.seed = seen.seed;
    fresh.system_folder = seen.system_folder;
    seen = fresh;
    Entry<void(EnvironmentCallback)>("retro_set_environment")(OnEnvironment);
    Entry<void(VideoRefresh)>("retro_set_video_refresh")(OnVideo);
    Entry<void(AudioSample)>("retro_set_audio_sample")(OnAudioSample);
    Entry<void(AudioSampleBatch)>("retro_set_audio_sample_batch")(OnAudioBatch);
    Entry<void(InputPoll)>("retro_set_input_poll")(OnPoll);
    Entry<void(InputState)>("retro_set_input_state")(OnInput);
    Entry<void()>("retro_init")();
  }
  bool Load(const std::optional<fs::path>& content) {
    const std::string path = content ? content->string() : "";
    const GameInfo game{path.c_str(), nullptr, 0, nullptr};
    return Entry<bool(const GameInfo*)>("retro_load_game")(content ? &game : nullptr);
  }
  void Run(int frames) {
    auto* run = Entry<void()>("retro_run");
    for (int i = 0; i < frames; ++i) run();
  }
  void Unload() { Entry<void()>("retro_unload_game")(); }
  void Deinit() { Entry<void()>("retro_deinit")(); }

 private:
  void* handle_;
};

// kaax's own frame `frame` as 0xRRGGBB words, from `kaax --headless --screenshot`.
std::vector<uint32_t> KaaxFrame(uint64_t frame, const std::string& seed, unsigned& width,
                                unsigned& height) {
  const fs::path shot =
      fs::temp_directory_path() / ("kaax_libretro_test_" + std::to_string(::getpid()) + ".png");
  const std::string command = std::string(KAAX_BINARY) + " --headless --dir " + KAAX_DATA_FOLDER +
                              " --seed " + seed + " --screenshot " + std::to_string(frame) + ":" +
                              shot.string() + " --until " + std::to_string(frame) +
                              " > /dev/null 2>&1";
  if (std::system(command.c_str()) == -1) ADD_FAILURE() << "cannot run " << command;
  std::vector<unsigned char> rgba;
  const unsigned error = lodepng::decode(rgba, width, height, shot.string());
  fs::remove(shot);
  if (error != 0) {
    ADD_FAILURE() << "kaax wrote no screenshot of frame " << frame;
    return {};
  }
  std::vector<uint32_t> words(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < words.size(); ++i)
    words[i] = uint32_t{rgba[4 * i]} << 16 | uint32_t{rgba[4 * i + 1]} << 8 | rgba[4 * i + 2];
  return words;
}

void ExpectSameAsKaax(uint64_t frame, const std::string& seed) {
  unsigned width = 0, height = 0;
  const std::vector<uint32_t> expected = KaaxFrame(frame, seed, width, height);
  ASSERT_EQ(seen.width, width) << "frame " << frame;
  ASSERT_EQ(seen.height, height) << "frame " << frame;
  size_t differing = 0;
  for (size_t i = 0; i < expected.size(); ++i)
    if ((seen.frame[i] & 0xFFFFFF) != expected[i]) ++differing;
  EXPECT_EQ(differing, 0u) << "pixels of frame " << frame << " unlike kaax's";
}

const fs::path Content = fs::path(KAAX_DATA_FOLDER) / "kaax.dat";

TEST(LibretroCore, SaysWhatItIsAndWhatItTakes) {
  Core core;
  EXPECT_EQ(core.Entry<unsigned()>("retro_api_version")(), ApiVersion);
  SystemInfo info{};
  core.Entry<void(SystemInfo*)>("retro_get_system_info")(&info);
  EXPECT_STREQ(info.library_name, "kaax");
  EXPECT_STREQ(info.valid_extensions, "dat|ovr");
  EXPECT_TRUE(info.need_fullpath);
  SystemAvInfo av{};
  core.Entry<void(SystemAvInfo*)>("retro_get_system_av_info")(&av);
  EXPECT_EQ(av.geometry.base_width, 320u);
  EXPECT_EQ(av.geometry.base_height, 200u);
  EXPECT_EQ(av.geometry.max_width, 720u);
  EXPECT_EQ(av.geometry.max_height, 400u);
  EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0F / 3.0F);
  EXPECT_NEAR(av.timing.fps, 70.086, 0.001);
  // No save states: a size of 0, and both ways refused.
  EXPECT_EQ(core.Entry<size_t()>("retro_serialize_size")(), 0u);
  char state[16];
  EXPECT_FALSE(core.Entry<bool(void*, size_t)>("retro_serialize")(state, sizeof state));
  core.Init();
  EXPECT_TRUE(seen.no_game);
  ASSERT_TRUE(seen.options_offered.count("kaax_seed"));
  EXPECT_EQ(seen.options_offered["kaax_seed"].rfind("Seed", 0), 0u);
  EXPECT_NE(seen.options_offered["kaax_seed"].find("; random|0|1|2|"), std::string::npos);
  core.Deinit();
}

TEST(LibretroCore, FrameNIsKaaxsFrameNPixelForPixelWithContentAndWithout) {
  seen.seed = "7";
  // Without content the show runs from the frontend's system folder's kaax/, here the build's
  // data folder by a link.
  const fs::path system = fs::temp_directory_path() / ("kaax_system_" + std::to_string(::getpid()));
  fs::create_directories(system);
  fs::create_directory_symlink(fs::absolute(KAAX_DATA_FOLDER), system / "kaax");
  seen.system_folder = system.string();
  for (const bool with_content : {true, false}) {
    SCOPED_TRACE(with_content ? "with kaax.dat" : "without content");
    Core core;
    core.Init();
    ASSERT_TRUE(core.Load(with_content ? std::optional<fs::path>(Content) : std::nullopt));
    EXPECT_EQ(seen.format, PixelFormatXrgb8888);
    ASSERT_NE(seen.keyboard, nullptr);
    int run = 0;
    for (const int frame : {1, 300, 900}) {
      core.Run(frame - run);
      run = frame;
      ExpectSameAsKaax(static_cast<uint64_t>(frame), seen.seed);
    }
    EXPECT_EQ(seen.frames, 900);
    EXPECT_EQ(seen.dupes, 0);    // a frame at every retro_run: the machine composes one a retrace
    ASSERT_TRUE(seen.geometry);  // told when the text mode gave way to 320x200
    EXPECT_EQ(seen.geometry->base_width, 320u);
    EXPECT_FLOAT_EQ(seen.geometry->aspect_ratio, 4.0F / 3.0F);
    // A second's silence for 70 frames, give or take a sample of rounding.
    EXPECT_NEAR(static_cast<double>(seen.audio_frames), 900 * 44'100.0 / 70.0863, 1.0);
    core.Unload();
    core.Deinit();
  }
  fs::remove_all(system);
}

TEST(LibretroCore, TheLocksLedsFollowTheShowThroughTheLedInterface) {
  seen.seed = "3";
  Core core;
  core.Init();
  ASSERT_TRUE(core.Load(Content));
  // The show blinks all three every 7 frames from frame 0: on, off at 7, on at 14.
  core.Run(10);
  EXPECT_EQ(seen.leds, (std::map<int, int>{{0, 0}, {1, 0}, {2, 0}}));
  core.Run(5);
  EXPECT_EQ(seen.leds, (std::map<int, int>{{0, 1}, {1, 1}, {2, 1}}));
  core.Unload();
  core.Deinit();
}

TEST(LibretroCore, AKeyOrAPadButtonEndsTheShowAndTheCoreAsksToShutDown) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "the pad's A" : "the keyboard's Space");
    Core core;
    core.Init();
    ASSERT_TRUE(core.Load(Content));
    core.Run(600);  // in the frame loop, which begins near frame 460: a key before is eaten
    if (pad) {
      seen.pad = 1 << 8;  // A
    } else {
      seen.keyboard(true, key::Space, ' ', 0);
      seen.keyboard(false, key::Space, ' ', 0);
    }
    for (int i = 0; i < 700 && !seen.shutdown; ++i) core.Run(1);
    EXPECT_TRUE(seen.shutdown);
    seen.pad = 0;
    core.Run(3);  // after the end the last frame stays
    core.Unload();
    core.Deinit();
  }
}

TEST(LibretroCore, UnloadsAndDeinitsCleanlyAtAnyMomentAgainAndAgain) {
  Core core;
  for (const int frames : {0, 1, 2, 50, 0, 700}) {
    SCOPED_TRACE(frames);
    core.Init();
    ASSERT_TRUE(core.Load(Content));
    core.Run(frames);  // 0: still starting up
    EXPECT_EQ(seen.frames, frames);
    if (frames % 2 == 0) core.Unload();  // else retro_deinit ends the show by itself
    core.Deinit();
  }
  // Loaded and started again after a full unload.
  Core again;
  again.Init();
  ASSERT_TRUE(again.Load(std::nullopt));
  again.Run(2);
  again.Deinit();
}

TEST(LibretroCore, RefusesContentThatIsNotTheShowsAndSaysWhy) {
  Core core;
  core.Init();
  const fs::path other = fs::temp_directory_path() / "other.dat";
  EXPECT_FALSE(core.Load(other));
  ASSERT_FALSE(seen.log.empty());
  EXPECT_NE(seen.log.back().find("kaax.dat or kaax.ovr, not other.dat"), std::string::npos);
  core.Run(1);  // nothing loaded: nothing happens
  EXPECT_EQ(seen.frames, 0);
  core.Deinit();
}

TEST(LibretroCore, TheSeedOptionMakesRunsRepeatable) {
  std::vector<std::vector<uint32_t>> frames;
  for (const char* seed : {"5", "5", "6"}) {
    seen.seed = seed;
    Core core;
    core.Init();
    ASSERT_TRUE(core.Load(Content));
    core.Run(1200);
    frames.push_back(seen.frame);
    core.Deinit();
  }
  EXPECT_EQ(frames[0], frames[1]);
  EXPECT_NE(frames[0], frames[2]);
}

}  // namespace
}  // namespace libretro_test
