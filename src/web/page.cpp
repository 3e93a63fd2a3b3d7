// The page's WebAssembly side: the functions kaax_worker.js calls (run, pace, keys, draw,
// screenshot, the show's files) around one run of the intro at a time, parked by Asyncify.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/console_lines.h"
#include "frontend/key_places.h"
#include "frontend/machine_link.h"
#include "frontend/scaler.h"
#include "host/machine_options.h"
#include "host/run.h"
#include "show/intro.h"
#include "web/pacer.h"
#include "web/page_results.h"
#include "web/screenshot_png.h"

// What the page's JavaScript provides: the park and its reports. kaax_page_suspend is one of
// Asyncify's imports (see src/web/CMakeLists.txt): the program's stack is saved, control goes
// back to the worker, and kaax_worker.js resumes it when the next animation frame is due.
// clang-format off
EM_JS(void, kaax_page_suspend, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.kaaxWakeUp = wakeUp; });
});
EM_JS(void, kaax_page_line, (const char* line), { Module.kaaxLine(UTF8ToString(line)); });
EM_JS(void, kaax_page_error, (const char* line), { Module.kaaxError(UTF8ToString(line)); });
EM_JS(void, kaax_page_ended, (int exit_code), { Module.kaaxEnded(exit_code); });
// clang-format on

namespace {

constexpr char ShowFolder[] = "/show";  // the intro's current directory, in memory
constexpr const char* ShowFiles[] = {"kaax.dat", "kaax.ovr"};

// One run of the intro and what the page keeps of it until the next run starts.
struct Page {
  frontend::LineStream console{[](const std::string& line) { kaax_page_line(line.c_str()); }};
  frontend::LineStream errors{[](const std::string& line) { kaax_page_error(line.c_str()); }};
  std::unique_ptr<host::Run> run;
  std::unique_ptr<frontend::MachineLink> link;
  web::Pacer pacer;
  bool running = false;  // Execute has not returned yet

  pc::Frame on_show;  // the newest frame the link handed over; width 0 before the first
  frontend::PictureScaler scaler{frontend::PixelOrder::RgbaBytes};
  std::vector<uint32_t> canvas;
  std::vector<int32_t> changed;  // x, y, width, height of each rectangle the last draw changed
  std::vector<uint32_t> frame_rgba;
};

Page& ThePage() {
  static Page page;
  return page;
}

// The frame on show: the newest the machine composed by the time it last parked.
const pc::Frame& FrameOnShow() {
  Page& page = ThePage();
  if (page.link) page.link->TakeFrame(page.on_show);
  return page.on_show;
}

}  // namespace

extern "C" {

// Puts the show's file `kind` (0 kaax.dat, 1 kaax.ovr) in the intro's folder; the next run reads
// it. Gives 0, or -1 when it cannot be written.
EMSCRIPTEN_KEEPALIVE int kaax_install_file(int kind, const uint8_t* data, uint32_t size) {
  if (kind < 0 || kind > 1) return -1;
  ::mkdir(ShowFolder, 0755);  // there from the first file on
  std::ofstream file(std::string(ShowFolder) + "/" + ShowFiles[kind], std::ios::binary);
  file.write(reinterpret_cast<const char*>(data), size);
  return file ? 0 : -1;
}

// Runs the intro from power-on: `seed_given` with `seed` as `kaax --seed`, `locks` the visitor's
// lock flags (-1: not known, the machine's own), `cycles` as `kaax --cycles` (0: none). Returns at
// the run's first park; the run's end comes through kaaxEnded. Does nothing while a run is under
// way (stop it, and start again once it has ended).
EMSCRIPTEN_KEEPALIVE void kaax_start(int seed_given, uint32_t seed, int locks, uint32_t cycles) {
  Page& page = ThePage();
  if (page.running) return;
  page.running = true;
  page.run.reset();
  page.link = std::make_unique<frontend::MachineLink>(
      locks < 0 ? std::nullopt : std::optional<uint8_t>(static_cast<uint8_t>(locks)),
      frontend::MachineLink::Hooks{.wake = nullptr, .park = [] { kaax_page_suspend(); }});
  page.pacer = web::Pacer{};
  page.on_show = pc::Frame{};
  host::KaaxOptions options;
  if (seed_given != 0) options.machine.seed = seed;
  options.machine.cycles = cycles <= pc::MaxCycles ? cycles : pc::DefaultCycles;
  options.machine.current_directory = ShowFolder;
  page.run = std::make_unique<host::Run>(
      host::MachineOptionsFor(options, pc::ClockMode::Virtual, page.console, page.errors),
      page.errors);
  page.run->Attach(*page.link);
  const int exit_code = page.run->Execute(IntroMain);
  page.console.Finish();
  page.errors.Finish();
  page.running = false;
  kaax_page_ended(exit_code);
}

// The paced page: the machine time due at `now_ms`. Gives 1 when the machine has to run for
// it (resume the program), else 0.
EMSCRIPTEN_KEEPALIVE int kaax_pace(double now_ms) {
  Page& page = ThePage();
  if (!page.running) return 0;
  const pc::Picoseconds due = page.pacer.DueAt(now_ms, page.link->machine_time());
  page.link->RunUntilTime(due);
  return page.link->machine_time() <= due ? 1 : 0;
}

// The manual clock: run until frame `number` is composed. Gives 1 when the program has to be
// resumed for it, 0 when the frame is already there or the run is over.
EMSCRIPTEN_KEEPALIVE int kaax_run_to_frame(double number) {
  Page& page = ThePage();
  if (!page.running || number <= static_cast<double>(page.link->frame_number())) return 0;
  page.link->RunUntilFrame(static_cast<uint64_t>(number));
  return 1;
}

EMSCRIPTEN_KEEPALIVE void kaax_stop() {
  if (ThePage().running) ThePage().link->Stop();
}

// A key pressed at KeyboardEvent.code `code`: typed at the next retrace. Gives 1 when the code
// is a place of a PC keyboard, so the page keeps the browser from acting on it too.
EMSCRIPTEN_KEEPALIVE int kaax_key(const char* code, int shift, int ctrl, int alt) {
  const std::optional<frontend::KeyPlace> place = frontend::KeyPlaceOfDomCode(code);
  if (!place) return 0;
  if (ThePage().running)
    ThePage().link->Type(frontend::KeystrokeAt(*place, shift != 0, ctrl != 0, alt != 0));
  return 1;
}

EMSCRIPTEN_KEEPALIVE int kaax_is_pc_key(const char* code) {
  return frontend::KeyPlaceOfDomCode(code) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double kaax_frame_number() {
  const Page& page = ThePage();
  return page.link ? static_cast<double>(page.link->frame_number()) : 0;
}

EMSCRIPTEN_KEEPALIVE int kaax_leds() {
  const Page& page = ThePage();
  return page.link ? page.link->leds() : 0;
}

// The frame on show scaled into a canvas of `width` x `height` (RGBA bytes): gives the pixels;
// kaax_changed_count and kaax_changed_rects the rectangles that changed since the last draw, as
// x, y, width and height each.
EMSCRIPTEN_KEEPALIVE uint32_t* kaax_draw(int width, int height, int redraw_all) {
  Page& page = ThePage();
  const size_t size = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
  if (page.canvas.size() != size) {
    page.canvas.assign(size, 0xFF000000);
    redraw_all = 1;
  }
  page.changed.clear();
  if (size > 0) {
    page.scaler.Draw(FrameOnShow(), frontend::Scaling::Sharp, width, height, page.canvas.data(),
                     width, redraw_all != 0);
    for (const frontend::AreaRect& rect : page.scaler.changed())
      page.changed.insert(page.changed.end(), {rect.x, rect.y, rect.w, rect.h});
  }
  return page.canvas.data();
}
EMSCRIPTEN_KEEPALIVE int kaax_changed_count() {
  return static_cast<int>(ThePage().changed.size() / 4);
}
EMSCRIPTEN_KEEPALIVE const int32_t* kaax_changed_rects() { return ThePage().changed.data(); }

// The frame on show at its own size, RGBA bytes with the DAC's colours widened as the window
// shows them; kaax_frame_width and kaax_frame_height give its size (0 before the first frame).
EMSCRIPTEN_KEEPALIVE uint32_t* kaax_frame_rgba() {
  Page& page = ThePage();
  page.frame_rgba.clear();
  const pc::Frame& frame = FrameOnShow();
  frontend::PictureScaler one_to_one{frontend::PixelOrder::RgbaBytes};
  page.frame_rgba.assign(static_cast<size_t>(frame.width) * frame.height, 0);
  one_to_one.Draw(frame, frontend::Scaling::Nearest, frame.width, frame.height,
                  page.frame_rgba.data(), frame.width, true);
  return page.frame_rgba.data();
}
EMSCRIPTEN_KEEPALIVE int kaax_frame_width() { return FrameOnShow().width; }
EMSCRIPTEN_KEEPALIVE int kaax_frame_height() { return FrameOnShow().height; }

// The screenshot of the frame on show as PNG bytes, left as the result (none before the first
// frame); gives the bytes' address.
EMSCRIPTEN_KEEPALIVE const uint8_t* kaax_screenshot() {
  web::LastResult() = {web::ScreenshotPng(FrameOnShow()), {}, {}};
  return web::LastResult().bytes.data();
}
EMSCRIPTEN_KEEPALIVE const uint8_t* kaax_result_data() { return web::LastResult().bytes.data(); }
EMSCRIPTEN_KEEPALIVE uint32_t kaax_result_size() {
  return static_cast<uint32_t>(web::LastResult().bytes.size());
}
EMSCRIPTEN_KEEPALIVE const char* kaax_result_message() { return web::LastResult().message.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* kaax_result_report() { return web::LastResult().report.c_str(); }

}  // extern "C"
