// The headless run: machine set-up on the virtual clock, screenshots and --until as display
// observers, and one line on standard error for each way the run fell short of the request.
#include "host/headless.h"

#include <exception>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "host/screenshot.h"
#include "host/signals.h"
#include "host/stop_at_frame.h"
#include "platform/pc/machine.h"

namespace host {

int RunHeadless(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err) {
  pc::MachineOptions machine_options;
  machine_options.card = options.machine;
  machine_options.clock = pc::ClockMode::Virtual;
  machine_options.console_echo = &out;
  machine_options.error_output = &err;
  machine_options.seed = options.seed;
  pc::LedTrace led_trace(err);   // outlives the machine that reports to it
  pc::Machine machine(machine_options);
  if (options.trace_leds) machine.keyboard.AddLedObserver(&led_trace);
  for (const KeyRequest& request : options.keys) machine.keyboard.PressAt(request.frame, request.key);

  Screenshots screenshots(options.screenshots);
  ScopedObserver watch_screenshots(machine.vga, screenshots);
  // The stop goes last, so the captures have the last frame before it ends the run.
  std::optional<StopAtFrame> stop;
  std::optional<ScopedObserver> watch_stop;
  if (options.until_frame) {
    stop.emplace(*options.until_frame, ExitStoppedByUntil);
    watch_stop.emplace(machine.vga, *stop);
  }

  // Ctrl+C and SIGTERM end the run at the next retrace, the ordinary way out.
  StopOnSignal stop_on_signal;
  ScopedObserver watch_signals(machine.vga, stop_on_signal);

  int exit_code = 0;
  try {
    exit_code = pc::RunProgram(machine, program);
  } catch (const std::exception& fault) {
    err << fmt::format("kaax: the run failed after {} retraces: {}\n", machine.frame_count(), fault.what());
    return ExitHostFailure;
  }
  out.flush();

  if (screenshots.failure()) {
    err << "kaax: " << *screenshots.failure() << '\n';
    return ExitHostFailure;
  }
  for (const ScreenshotRequest& missed : screenshots.Missed()) {
    err << fmt::format("kaax: no screenshot {}: the run ended before frame {}, after {} retraces\n",
                       missed.file.string(), missed.frame, machine.frame_count());
  }
  if (stop && stop->stopped()) err << fmt::format("kaax: stopped at frame {} (--until)\n", stop->last_frame());
  if (stop_on_signal.signal()) {
    err << fmt::format("kaax: stopped by {} after {} retraces\n", SignalName(stop_on_signal.signal()), machine.frame_count());
  }
  return exit_code;
}

}  // namespace host
