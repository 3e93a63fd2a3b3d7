// kaax as a libretro core: the API's entry points around one Session, the frontend's callbacks,
// the seed option, the keys and the pad in, the frames, silence and the lock LEDs out.
#include <dlfcn.h>

#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "libretro/libretro_api.h"
#include "libretro/retro_keys.h"
#include "libretro/session.h"
#include "platform/pc/keyboard.h"

namespace {

using namespace libretro;

// The frame rate of both the 320x200 graphics mode and the text mode at start: 449 lines of
// 800 dots at 25.175 MHz (the text mode's 900 dots at 28.322 MHz differ in the fifth figure).
constexpr double FramesPerSecond = 25'175'000.0 / (800.0 * 449.0);
// The intro makes no sound; the frontend gets silence at this rate, a frame's worth at each
// retro_run, so that a frontend pacing itself by its audio keeps the show's own speed.
constexpr double SampleRate = 44'100.0;
constexpr unsigned GraphicsWidth = 320, GraphicsHeight = 200;
constexpr unsigned TextWidth = 720, TextHeight = 400;  // the largest frame: 80x25 of 9x16 cells
constexpr float FourThree = 4.0F / 3.0F;

// The LEDs as the frontend's LED interface numbers them: left to right on a PC keyboard.
constexpr struct {
  int index;
  uint8_t led;
} Leds[] = {{0, pc::NumLockLed}, {1, pc::CapsLockLed}, {2, pc::ScrollLockLed}};

constexpr char SeedOption[] = "kaax_seed";
constexpr char RandomSeed[] = "random";

struct Frontend {
  EnvironmentCallback environment = nullptr;
  VideoRefresh video = nullptr;
  AudioSample audio_sample = nullptr;
  AudioSampleBatch audio_batch = nullptr;
  InputPoll poll = nullptr;
  InputState input = nullptr;
  LogPrintf log = nullptr;
  SetLedState set_led = nullptr;
  bool can_dupe = false;
};

// What the core holds between retro_load_game and retro_unload_game.
struct Loaded {
  std::filesystem::path intro_folder;
  std::unique_ptr<Session> session;
  unsigned width = 0, height = 0;  // of the last frame given
  std::vector<uint32_t> last;      // that frame, for a frontend that cannot repeat one
  std::array<bool, joypad::Buttons> held{};
  std::array<bool, 3> locks_down{};  // Num, Caps, Scroll held: a repeat must not toggle again
  int leds_shown = -1;
  double samples_owed = 0;
  bool shutdown_asked = false;
};

Frontend the_frontend;
std::unique_ptr<Loaded> loaded;
std::vector<int16_t> silence;

bool Environment(unsigned command, void* data) {
  return the_frontend.environment != nullptr && the_frontend.environment(command, data);
}

void Log(LogLevel level, const std::string& line) {
  if (the_frontend.log != nullptr) {
    the_frontend.log(level, "[kaax] %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "[kaax] %s\n", line.c_str());
  }
}

// The seed option: a fixed seed makes every run the same show.
std::optional<uint32_t> ChosenSeed() {
  Variable variable{SeedOption, nullptr};
  if (!Environment(EnvironmentGetVariable, &variable) || variable.value == nullptr) return {};
  const std::string value = variable.value;
  if (value.empty() || value == RandomSeed) return {};
  try {
    return static_cast<uint32_t>(std::stoul(value));
  } catch (const std::exception&) {
    return {};
  }
}

// "Seed; random|0|1|...|99": the description, then the choices, the default first.
const std::string& SeedChoices() {
  static const std::string choices = [] {
    std::string text = "Seed of the show's random choices (from the next start); ";
    text.append(RandomSeed);
    for (int seed = 0; seed < 100; ++seed) {
      text.push_back('|');
      text.append(std::to_string(seed));
    }
    return text;
  }();
  return choices;
}

bool HoldsDataFile(const std::filesystem::path& folder) {
  std::error_code error;
  for (const char* name : {"kaax.dat", "kaax.ovr", "KAAX.DAT", "KAAX.OVR"}) {
    if (std::filesystem::is_regular_file(folder / name, error)) return true;
  }
  return false;
}

// Without content: the frontend's system folder's kaax/ when it holds the show's files, else the
// installed data folder beside the core, else the current folder.
std::filesystem::path FolderWithoutContent() {
  const char* system = nullptr;
  if (Environment(EnvironmentGetSystemDirectory, &system) && system != nullptr &&
      HoldsDataFile(std::filesystem::path(system) / "kaax")) {
    return std::filesystem::path(system) / "kaax";
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&retro_init), &info) != 0 && info.dli_fname != nullptr) {
    const std::filesystem::path installed =
        (std::filesystem::path(info.dli_fname).parent_path() / KAAX_DATA_FROM_CORE)
            .lexically_normal();
    if (HoldsDataFile(installed)) return installed;
  }
  return ".";
}

bool IsShowFile(const std::filesystem::path& file) {
  std::string name = file.filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name == "kaax.dat" || name == "kaax.ovr";
}

void StartSession() {
  loaded->session = std::make_unique<Session>(loaded->intro_folder, ChosenSeed(),
                                              [](const std::string& line) { Log(LogInfo, line); });
  loaded->leds_shown = -1;
  loaded->shutdown_asked = false;
}

void OnKey(bool down, unsigned keycode, uint32_t /*character*/, uint16_t modifiers) {
  if (!loaded || !loaded->session) return;
  if (IsLockKey(keycode)) {
    const size_t lock = keycode - key::NumLock;
    const bool was_down = loaded->locks_down[lock];
    loaded->locks_down[lock] = down;
    if (was_down) return;
  }
  if (!down) return;
  if (const std::optional<pc::Keystroke> stroke = KeystrokeForKey(keycode, modifiers))
    loaded->session->link().Type(*stroke);
}

void PollPad() {
  if (the_frontend.input == nullptr) return;
  for (unsigned button = 0; button < joypad::Buttons; ++button) {
    const bool down = the_frontend.input(0, DeviceJoypad, 0, button) != 0;
    if (down && !loaded->held[button]) {
      if (const std::optional<pc::Keystroke> stroke = KeystrokeForButton(button))
        loaded->session->link().Type(*stroke);
    }
    loaded->held[button] = down;
  }
}

void ShowLeds() {
  const uint8_t leds = loaded->session->link().leds();
  if (the_frontend.set_led == nullptr || leds == loaded->leds_shown) return;
  for (const auto& lamp : Leds) the_frontend.set_led(lamp.index, (leds & lamp.led) != 0 ? 1 : 0);
  loaded->leds_shown = leds;
}

void GiveSilence() {
  loaded->samples_owed += SampleRate / FramesPerSecond;
  const auto frames = static_cast<size_t>(loaded->samples_owed);
  loaded->samples_owed -= static_cast<double>(frames);
  if (frames == 0) return;
  if (silence.size() < 2 * frames) silence.assign(2 * frames, 0);
  if (the_frontend.audio_batch != nullptr) {
    the_frontend.audio_batch(silence.data(), frames);
  } else if (the_frontend.audio_sample != nullptr) {
    for (size_t i = 0; i < frames; ++i) the_frontend.audio_sample(0, 0);
  }
}

void GiveFrame() {
  const std::optional<Session::Picture> picture = loaded->session->NextFrame();
  if (picture) {
    if (picture->width != loaded->width || picture->height != loaded->height) {
      loaded->width = picture->width;
      loaded->height = picture->height;
      GameGeometry geometry{picture->width, picture->height, TextWidth, TextHeight, FourThree};
      Environment(EnvironmentSetGeometry, &geometry);
    }
    const size_t size = static_cast<size_t>(picture->width) * picture->height;
    if (!the_frontend.can_dupe) loaded->last.assign(picture->pixels, picture->pixels + size);
    the_frontend.video(picture->pixels, picture->width, picture->height,
                       picture->width * sizeof(uint32_t));
  } else if (the_frontend.can_dupe || loaded->last.empty()) {
    the_frontend.video(nullptr, loaded->width, loaded->height, loaded->width * sizeof(uint32_t));
  } else {
    the_frontend.video(loaded->last.data(), loaded->width, loaded->height,
                       loaded->width * sizeof(uint32_t));
  }
}

}  // namespace

void retro_set_environment(EnvironmentCallback environment) {
  the_frontend.environment = environment;
  bool no_game = true;
  Environment(EnvironmentSetSupportNoGame, &no_game);
  const Variable variables[] = {{SeedOption, SeedChoices().c_str()}, {nullptr, nullptr}};
  Environment(EnvironmentSetVariables, const_cast<Variable*>(variables));
}
void retro_set_video_refresh(VideoRefresh video) { the_frontend.video = video; }
void retro_set_audio_sample(AudioSample sample) { the_frontend.audio_sample = sample; }
void retro_set_audio_sample_batch(AudioSampleBatch batch) { the_frontend.audio_batch = batch; }
void retro_set_input_poll(InputPoll poll) { the_frontend.poll = poll; }
void retro_set_input_state(InputState input) { the_frontend.input = input; }

void retro_init() {
  LogCallback log{nullptr};
  the_frontend.log = Environment(EnvironmentGetLogInterface, &log) ? log.log : nullptr;
  LedInterface leds{nullptr};
  the_frontend.set_led =
      Environment(EnvironmentGetLedInterface, &leds) ? leds.set_led_state : nullptr;
  bool can_dupe = false;
  the_frontend.can_dupe = Environment(EnvironmentGetCanDupe, &can_dupe) && can_dupe;
}

void retro_deinit() {
  loaded.reset();  // ends a show still running
  silence.clear();
  silence.shrink_to_fit();
}

unsigned retro_api_version() { return ApiVersion; }

void retro_get_system_info(SystemInfo* info) {
  *info = SystemInfo{"kaax", KAAX_VERSION, "dat|ovr", true, false};
}

void retro_get_system_av_info(SystemAvInfo* info) {
  *info = SystemAvInfo{{GraphicsWidth, GraphicsHeight, TextWidth, TextHeight, FourThree},
                       {FramesPerSecond, SampleRate}};
}

void retro_set_controller_port_device(unsigned /*port*/, unsigned /*device*/) {}

void retro_reset() {
  if (!loaded) return;
  loaded->session.reset();
  StartSession();
}

void retro_run() {
  if (the_frontend.poll != nullptr) the_frontend.poll();
  if (!loaded || !loaded->session || the_frontend.video == nullptr) return;
  bool options_changed = false;
  if (Environment(EnvironmentGetVariableUpdate, &options_changed) && options_changed)
    Log(LogInfo, "the new seed takes effect at the next start (Restart)");
  PollPad();
  GiveFrame();
  GiveSilence();
  ShowLeds();
  if (loaded->session->ended() && !loaded->shutdown_asked) {
    loaded->shutdown_asked = true;
    Environment(EnvironmentShutdown, nullptr);  // the show is over, as the program is
  }
}

// The machine's state includes the program's own stack, which is not the machine's to save:
// a size of 0 is how the API says a core has no save states.
size_t retro_serialize_size() { return 0; }
bool retro_serialize(void* /*data*/, size_t /*size*/) { return false; }
bool retro_unserialize(const void* /*data*/, size_t /*size*/) { return false; }
void retro_cheat_reset() {}
void retro_cheat_set(unsigned /*index*/, bool /*enabled*/, const char* /*code*/) {}

bool retro_load_game(const GameInfo* game) {
  PixelFormat format = PixelFormatXrgb8888;
  if (!Environment(EnvironmentSetPixelFormat, &format)) {
    Log(LogError, "the frontend does not take XRGB8888 frames");
    return false;
  }
  std::filesystem::path folder;
  if (game == nullptr || game->path == nullptr) {
    folder = FolderWithoutContent();
  } else {
    const std::filesystem::path file = game->path;
    if (!IsShowFile(file)) {
      Log(LogError,
          "the content is the show's kaax.dat or kaax.ovr, not " + file.filename().string());
      return false;
    }
    folder = file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
  }
  KeyboardCallback keyboard{OnKey};
  Environment(EnvironmentSetKeyboardCallback, &keyboard);
  loaded = std::make_unique<Loaded>();
  loaded->intro_folder = folder;
  Log(LogInfo, "the show's folder: " + folder.string());
  StartSession();
  return true;
}

bool retro_load_game_special(unsigned /*game_type*/, const GameInfo* /*info*/,
                             size_t /*num_info*/) {
  return false;
}

void retro_unload_game() { loaded.reset(); }

unsigned retro_get_region() { return RegionNtsc; }
void* retro_get_memory_data(unsigned /*id*/) { return nullptr; }
size_t retro_get_memory_size(unsigned /*id*/) { return 0; }
