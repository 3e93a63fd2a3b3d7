// The SDL window: events and hot keys on this thread, the machine's run on another, and a
// picture drawn only when there is news: a frame, the LEDs, or a change of the window.
#include "host/window/window.h"

#include <SDL.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "files/output_file.h"
#include "frontend/machine_link.h"
#include "frontend/scaler.h"
#include "host/components.h"
#include "host/machine_options.h"
#include "host/screenshot.h"
#include "host/window/layout.h"
#include "host/window/led_strip.h"
#include "host/window/sdl_keys.h"
#include "host/window/window_screenshot.h"

namespace host {

namespace {

constexpr char Title[] = "kaax";

// The SDL window and the picture drawn into its surface in software (a virtual display has no
// GPU, and a 320x200 picture needs none): only the rows that changed go to the display.
class Screen {
 public:
  explicit Screen(const WindowOptions& options) : options_(options) {}
  ~Screen() {
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  // Gives what went wrong, if anything.
  std::optional<std::string> Open() {
    SDL_Rect usable{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size size = DefaultWindowSize(Size{usable.w, usable.h}, options_.aspect, options_.leds);
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(Title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, flags);
    if (window_ == nullptr) return fmt::format("cannot open the window: {}", SDL_GetError());
    return std::nullopt;
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Invalidate();
  }

  // The window was resized, exposed or changed: everything is drawn again.
  void Invalidate() { whole_ = true; }

  // Draws what changed of `frame` (possibly none yet) and of the strip, and shows it.
  void Draw(const pc::Frame& frame, uint8_t leds) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000 &&
                        surface->format->Gmask == 0x00FF00 && surface->format->Bmask == 0x0000FF;
    SDL_Surface* canvas = direct ? surface : Staging(surface->w, surface->h);
    if (canvas == nullptr) return;
    const Size shape = PictureShape(options_.aspect, frame.width, frame.height);
    const WindowLayout layout = LayOut(Size{canvas->w, canvas->h}, shape, options_.leds);
    if (!(layout.picture == layout_.picture && layout.strip == layout_.strip)) whole_ = true;
    layout_ = layout;

    std::vector<SDL_Rect> changed;
    if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
    auto* pixels = static_cast<uint32_t*>(canvas->pixels);
    const int pitch = canvas->pitch / 4;
    if (whole_) {
      SDL_FillRect(canvas, nullptr, SDL_MapRGB(canvas->format, 0, 0, 0));
      changed.push_back(SDL_Rect{0, 0, canvas->w, canvas->h});
    }
    const Rect picture = layout.picture;
    if (picture.w > 0 && picture.h > 0) {
      uint32_t* origin = pixels + static_cast<ptrdiff_t>(picture.y) * pitch + picture.x;
      scaler_.Draw(frame, options_.scale, picture.w, picture.h, origin, pitch, whole_);
      // Only what changed goes to the display: the bobs' and the scroller's rectangles.
      for (const frontend::AreaRect& rect : scaler_.changed())
        changed.push_back(SDL_Rect{picture.x + rect.x, picture.y + rect.y, rect.w, rect.h});
    }
    const Rect strip = layout.strip;
    if (strip.w > 0 && strip.h > 0 && (whole_ || leds != strip_leds_)) {
      strip_pixels_.resize(static_cast<size_t>(strip.w) * strip.h);
      DrawLedStrip(strip_pixels_, Size{strip.w, strip.h}, leds);
      for (int y = 0; y < strip.h; ++y) {
        std::copy_n(strip_pixels_.data() + static_cast<size_t>(y) * strip.w, strip.w,
                    pixels + static_cast<ptrdiff_t>(strip.y + y) * pitch + strip.x);
      }
      strip_leds_ = leds;
      changed.push_back(SDL_Rect{strip.x, strip.y, strip.w, strip.h});
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
    whole_ = false;
    if (changed.empty()) return;
    if (!direct) {
      for (SDL_Rect& rect : changed) SDL_BlitSurface(canvas, &rect, surface, &rect);
    }
    SDL_UpdateWindowSurfaceRects(window_, changed.data(), static_cast<int>(changed.size()));
  }

 private:
  // A surface of our own layout, for a window whose surface has another.
  SDL_Surface* Staging(int w, int h) {
    if (staging_ != nullptr && (staging_->w != w || staging_->h != h)) {
      SDL_FreeSurface(staging_);
      staging_ = nullptr;
    }
    if (staging_ == nullptr)
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    return staging_;
  }

  const WindowOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_Surface* staging_ = nullptr;
  frontend::PictureScaler scaler_;
  WindowLayout layout_;
  bool whole_ = true;
  std::vector<uint32_t> strip_pixels_;
  int strip_leds_ = -1;
};

bool IsLockKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
         scancode == SDL_SCANCODE_SCROLLLOCK;
}

void WriteFrameLog(const std::filesystem::path& file, const frontend::MachineLink& link,
                   std::vector<std::string>& messages) {
  std::string log =
      "# frame composed_us shown_us (-1: a newer frame came before the window showed it)\n";
  for (const frontend::MachineLink::FrameTimes& times : link.frame_times()) {
    log += fmt::format("{} {} {}\n", times.number, times.composed_us, times.shown_us);
  }
  if (const int error = files::WriteFile(
          file, std::span(reinterpret_cast<const uint8_t*>(log.data()), log.size()))) {
    messages.push_back("kaax: " + files::WriteFailure("the frame log " + file.string(), error));
  }
}

// The video drivers that show a window to somebody, for the displays the environment names:
// left to itself SDL would fall back on its off-screen driver and show nothing. A driver the
// user names in SDL_VIDEODRIVER is taken as it is. Gives the displays named, as a person
// would name them ("DISPLAY :0"), empty when there are none.
std::string ChooseVideoDrivers() {
  const auto value_of = [](const char* variable) -> std::string {
    const char* value = std::getenv(variable);
    return value != nullptr ? value : "";
  };
  if (!value_of("SDL_VIDEODRIVER").empty()) return "SDL_VIDEODRIVER " + value_of("SDL_VIDEODRIVER");
  std::string drivers, displays;
  if (!value_of("WAYLAND_DISPLAY").empty()) {
    drivers += "wayland,";
    displays += "WAYLAND_DISPLAY " + value_of("WAYLAND_DISPLAY");
  }
  if (!value_of("DISPLAY").empty()) {
    drivers += "x11,";
    displays += (displays.empty() ? "" : " or ") + ("DISPLAY " + value_of("DISPLAY"));
  }
  drivers += "KMSDRM";  // a Linux console without a desktop
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  return displays;
}

// Opens SDL and the window on the display the environment names, or says why it cannot.
std::unique_ptr<Screen> OpenScreen(const WindowOptions& options, std::ostream& err) {
  const std::string displays = ChooseVideoDrivers();
  // The window's surface goes to the display by the video driver's own means (shared memory
  // on X11), not through a GPU renderer: on a display without a GPU that renderer is the
  // CPU's, and costs several times what the picture does.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    // SDL names the drivers it tried; the user knows the display by its variable.
    if (displays.empty()) {
      err << "kaax: found no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set); "
             "run with --headless to run without one\n";
    } else {
      err << "kaax: cannot open a window on " << displays
          << ": no display answers there (SDL says: " << SDL_GetError()
          << "); run with --headless to run without one\n";
    }
    SDL_Quit();
    return nullptr;
  }
  auto screen = std::make_unique<Screen>(options);
  if (const std::optional<std::string> failure = screen->Open()) {
    err << "kaax: " << *failure << "; run with --headless to run without a window\n";
    screen.reset();
    SDL_Quit();
    return nullptr;
  }
  return screen;
}

// One key event of the window: a hot key, or a key for the machine.
void HandleKey(const SDL_KeyboardEvent& key, Screen& screen, frontend::MachineLink& link,
               const pc::Frame& frame) {
  const SDL_Scancode scancode = key.keysym.scancode;
  const uint16_t modifiers = key.keysym.mod;
  if ((scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
      (modifiers & KMOD_ALT)) {
    if (!key.repeat) screen.ToggleFullscreen();
  } else if (scancode == SDL_SCANCODE_F5 && (modifiers & KMOD_CTRL)) {
    if (!key.repeat) link.Say(WriteWindowScreenshot(frame, "."));
  } else if (!(key.repeat && IsLockKey(scancode))) {
    if (const std::optional<pc::Keystroke> stroke = KeystrokeFor(scancode, modifiers))
      link.Type(*stroke);
  }
}

// The window's loop until it is closed or the run ends: events in, the newest frame and the
// LEDs out. Gives whether the window was closed.
bool ShowRun(Screen& screen, frontend::MachineLink& link, Uint32 wake_event) {
  pc::Frame frame;
  int shown_leds = link.leds();
  while (!link.exit_code()) {
    SDL_Event event;
    bool dirty = false;
    if (!SDL_WaitEvent(&event)) continue;
    do {
      if (event.type == SDL_QUIT) return true;
      if (event.type == wake_event) {
        link.Woken();
      } else if (event.type == SDL_WINDOWEVENT) {
        screen.Invalidate();
        dirty = true;
      } else if (event.type == SDL_KEYDOWN) {
        HandleKey(event.key, screen, link, frame);
      }
    } while (SDL_PollEvent(&event));
    if (link.TakeFrame(frame)) dirty = true;
    if (link.leds() != shown_leds) dirty = true;
    if (!dirty) continue;
    shown_leds = link.leds();
    screen.Draw(frame, static_cast<uint8_t>(shown_leds));
    link.Shown(frame.number);
  }
  return false;
}

}  // namespace

int RunWindowed(const KaaxOptions& options, void (*program)(), std::ostream& out,
                std::ostream& err) {
  std::unique_ptr<Screen> screen = OpenScreen(options.window, err);
  if (!screen) return ExitUsage;
  SDL_PumpEvents();
  const Uint32 wake_event = SDL_RegisterEvents(1);
  frontend::MachineLink link(LockFlagsOf(static_cast<uint16_t>(SDL_GetModState())),
                             {.wake =
                                  [wake_event] {
                                    SDL_Event event{};
                                    event.type = wake_event;
                                    SDL_PushEvent(&event);
                                  },
                              .park = nullptr});
  link.RunFreely();  // the machine keeps the wall clock's time itself
  if (options.window.frame_log) link.KeepFrameTimes();

  // The window, its surface and the strip are ready before the first frame comes.
  screen->Draw(pc::Frame{}, link.leds());
  // The machine is built on its own thread, so its real-time clock starts as it runs. The link
  // goes first in the run: the window sees each frame before the captures, and its close
  // stops the run before any other component acts on that retrace.
  std::thread machine_thread([&] {
    Run run(MachineOptionsFor(options, pc::ClockMode::RealTime, out, err), err);
    run.Attach(link);
    AddOptionComponents(run, options, err);
    link.Ended(run.Execute(program));
  });
  // A closed window goes at once; the machine stops at its next retrace.
  if (ShowRun(*screen, link, wake_event)) link.Stop();
  screen.reset();
  machine_thread.join();
  SDL_Quit();

  std::vector<std::string> messages = link.TakeMessages();
  if (options.window.frame_log) WriteFrameLog(*options.window.frame_log, link, messages);
  for (const std::string& line : messages) err << line << '\n';
  return link.exit_code().value_or(0);
}

}  // namespace host
