// The part of the libretro API (version 1) that the kaax core uses, declared from the API's
// documentation: its numbers and the layouts of its structs are the ABI, the names are ours.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace libretro {

constexpr unsigned ApiVersion = 1;

// ---- The environment's commands (retro_environment_t's first argument).
constexpr unsigned Experimental = 0x10000;     // or'ed into commands the API calls experimental
constexpr unsigned EnvironmentGetCanDupe = 3;  // bool*: a null frame repeats the last
constexpr unsigned EnvironmentShutdown = 7;    // nothing: the core's program has ended
constexpr unsigned EnvironmentGetSystemDirectory = 9;    // const char**
constexpr unsigned EnvironmentSetPixelFormat = 10;       // const PixelFormat*
constexpr unsigned EnvironmentSetKeyboardCallback = 12;  // const KeyboardCallback*
constexpr unsigned EnvironmentGetVariable = 15;          // Variable*: value filled in
constexpr unsigned EnvironmentSetVariables = 16;  // const Variable*, ended by {nullptr, nullptr}
constexpr unsigned EnvironmentGetVariableUpdate = 17;  // bool*: an option changed since asked
constexpr unsigned EnvironmentSetSupportNoGame = 18;   // const bool*: runs without content
constexpr unsigned EnvironmentGetLogInterface = 27;    // LogCallback*
constexpr unsigned EnvironmentSetGeometry = 37;        // const GameGeometry*
constexpr unsigned EnvironmentGetLedInterface = 46 | Experimental;  // LedInterface*

// ---- Pixel formats (EnvironmentSetPixelFormat); an enum of int size in the ABI.
enum PixelFormat : int {
  PixelFormat0Rgb1555 = 0,
  PixelFormatXrgb8888 = 1,  // 32 bits a pixel in the host's order, the top byte unused
  PixelFormatRgb565 = 2,
  PixelFormatUnknown = INT_MAX,
};

// ---- Input devices and the joypad's buttons (retro_input_state_t's device and id).
constexpr unsigned DeviceJoypad = 1;
namespace joypad {
constexpr unsigned B = 0, Y = 1, Select = 2, Start = 3, Up = 4, Down = 5, Left = 6, Right = 7,
                   A = 8, X = 9, L = 10, R = 11, L2 = 12, R2 = 13, L3 = 14, R3 = 15;
constexpr unsigned Buttons = 16;
}  // namespace joypad

// ---- The keyboard callback's key codes (named by the key of a US keyboard) and modifiers.
namespace key {
constexpr unsigned Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
constexpr unsigned Quote = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47;
constexpr unsigned Digit0 = 48;  // to Digit0 + 9
constexpr unsigned Semicolon = 59, Equals = 61;
constexpr unsigned LeftBracket = 91, Backslash = 92, RightBracket = 93, Backquote = 96;
constexpr unsigned LetterA = 97;  // to LetterA + 25, lower case
constexpr unsigned Delete = 127;
constexpr unsigned Keypad0 = 256;  // to Keypad0 + 9
constexpr unsigned KeypadPeriod = 266, KeypadDivide = 267, KeypadMultiply = 268, KeypadMinus = 269,
                   KeypadPlus = 270, KeypadEnter = 271;
constexpr unsigned Up = 273, Down = 274, Right = 275, Left = 276, Insert = 277, Home = 278,
                   End = 279, PageUp = 280, PageDown = 281;
constexpr unsigned F1 = 282;  // to F1 + 14 (F15)
constexpr unsigned NumLock = 300, CapsLock = 301, ScrollLock = 302;
constexpr unsigned Oem102 = 323;  // the ISO key between left Shift and Z
}  // namespace key
namespace modifier {
constexpr uint16_t Shift = 0x01, Ctrl = 0x02, Alt = 0x04, Meta = 0x08, NumLock = 0x10,
                   CapsLock = 0x20, ScrollLock = 0x40;
}  // namespace modifier

// ---- Log levels; an enum of int size in the ABI.
enum LogLevel : int { LogDebug = 0, LogInfo = 1, LogWarn = 2, LogError = 3, LogDummy = INT_MAX };

constexpr unsigned RegionNtsc = 0;

// ---- The structs passed across, in the ABI's layout.
struct SystemInfo {
  const char* library_name;
  const char* library_version;
  const char* valid_extensions;  // '|' between them, no dots
  bool need_fullpath;            // the core opens the content itself, by its path
  bool block_extract;
};

struct GameGeometry {
  unsigned base_width, base_height;
  unsigned max_width, max_height;
  float aspect_ratio;  // <= 0: width / height of the frame
};

struct SystemTiming {
  double fps;
  double sample_rate;
};

struct SystemAvInfo {
  GameGeometry geometry;
  SystemTiming timing;
};

struct GameInfo {
  const char* path;
  const void* data;
  size_t size;
  const char* meta;
};

struct Variable {
  const char* key;
  const char* value;  // SetVariables: "Description; first|second|..."; GetVariable: the choice
};

using KeyboardEvent = void (*)(bool down, unsigned keycode, uint32_t character,
                               uint16_t key_modifiers);
struct KeyboardCallback {
  KeyboardEvent callback;
};

using LogPrintf = void (*)(LogLevel level, const char* format, ...);
struct LogCallback {
  LogPrintf log;
};

using SetLedState = void (*)(int led, int state);
struct LedInterface {
  SetLedState set_led_state;
};

// ---- The frontend's callbacks.
using EnvironmentCallback = bool (*)(unsigned command, void* data);
using VideoRefresh = void (*)(const void* data, unsigned width, unsigned height, size_t pitch);
using AudioSample = void (*)(int16_t left, int16_t right);
using AudioSampleBatch = size_t (*)(const int16_t* data, size_t frames);
using InputPoll = void (*)();
using InputState = int16_t (*)(unsigned port, unsigned device, unsigned index, unsigned id);

}  // namespace libretro

// ---- What a core exports, by the names the frontends look up.
#define KAAX_LIBRETRO_EXPORT extern "C" __attribute__((visibility("default")))
KAAX_LIBRETRO_EXPORT void retro_set_environment(libretro::EnvironmentCallback);
KAAX_LIBRETRO_EXPORT void retro_set_video_refresh(libretro::VideoRefresh);
KAAX_LIBRETRO_EXPORT void retro_set_audio_sample(libretro::AudioSample);
KAAX_LIBRETRO_EXPORT void retro_set_audio_sample_batch(libretro::AudioSampleBatch);
KAAX_LIBRETRO_EXPORT void retro_set_input_poll(libretro::InputPoll);
KAAX_LIBRETRO_EXPORT void retro_set_input_state(libretro::InputState);
KAAX_LIBRETRO_EXPORT void retro_init();
KAAX_LIBRETRO_EXPORT void retro_deinit();
KAAX_LIBRETRO_EXPORT unsigned retro_api_version();
KAAX_LIBRETRO_EXPORT void retro_get_system_info(libretro::SystemInfo* info);
KAAX_LIBRETRO_EXPORT void retro_get_system_av_info(libretro::SystemAvInfo* info);
KAAX_LIBRETRO_EXPORT void retro_set_controller_port_device(unsigned port, unsigned device);
KAAX_LIBRETRO_EXPORT void retro_reset();
KAAX_LIBRETRO_EXPORT void retro_run();
KAAX_LIBRETRO_EXPORT size_t retro_serialize_size();
KAAX_LIBRETRO_EXPORT bool retro_serialize(void* data, size_t size);
KAAX_LIBRETRO_EXPORT bool retro_unserialize(const void* data, size_t size);
KAAX_LIBRETRO_EXPORT void retro_cheat_reset();
KAAX_LIBRETRO_EXPORT void retro_cheat_set(unsigned index, bool enabled, const char* code);
KAAX_LIBRETRO_EXPORT bool retro_load_game(const libretro::GameInfo* game);
KAAX_LIBRETRO_EXPORT bool retro_load_game_special(unsigned game_type,
                                                  const libretro::GameInfo* info, size_t num_info);
KAAX_LIBRETRO_EXPORT void retro_unload_game();
KAAX_LIBRETRO_EXPORT unsigned retro_get_region();
KAAX_LIBRETRO_EXPORT void* retro_get_memory_data(unsigned id);
KAAX_LIBRETRO_EXPORT size_t retro_get_memory_size(unsigned id);
