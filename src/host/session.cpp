// The run every frontend shares: machine set-up, the captures and stop condition as display
// observers, and one line on standard error for each way the run fell short of the request.
#include "host/session.h"

#include <exception>
#include <memory>
#include <optional>
#include <ostream>

#include <fmt/format.h>

#include "host/led_trace.h"
#include "host/progress.h"
#include "host/record/recording.h"
#include "host/screenshot.h"
#include "host/signals.h"
#include "host/stop_at_frame.h"
#include "platform/pc/machine.h"

namespace host {

// Sets up the machine from the options, registers the display observers, runs the program, and
// turns the outcome into an exit code and messages on `err`. Registration goes from the frontend's
// observers through screenshots, recording and progress to the --until stop and the signal stop. A
// recording that cannot be opened ends the session before the program starts. Afterwards an
// exception, a failed screenshot or a recording that cannot be finished replaces the program's
// exit code with ExitHostFailure, whereas a missed screenshot only adds a line.
int RunSession(const KaaxOptions& options, void (*program)(), std::ostream& out, std::ostream& err,
               const Frontend& frontend) {
  pc::MachineOptions machine_options;
  machine_options.card = options.machine;
  machine_options.clock = frontend.clock;
  machine_options.console_echo = &out;
  machine_options.error_output = &err;
  machine_options.seed = options.seed;
  LedTrace led_trace(err);   // outlives the machine that reports to it
  pc::Machine machine(machine_options);
  if (options.trace_leds) machine.keyboard.AddLedObserver(&led_trace);
  for (pc::LedObserver* observer : frontend.led_observers) machine.keyboard.AddLedObserver(observer);
  for (const KeyRequest& request : options.keys) machine.keyboard.PressAt(request.frame, request.key);

  // Held by pointer, so a growing vector moves the pointers and each registration stays at its
  // address.
  std::vector<std::unique_ptr<ScopedObserver>> watches;
  for (pc::FrameObserver* observer : frontend.observers) {
    watches.push_back(std::make_unique<ScopedObserver>(machine.vga, *observer));
  }
  Screenshots screenshots(options.screenshots);
  ScopedObserver watch_screenshots(machine.vga, screenshots);

  // Declared ahead of its registration: locals are destroyed in reverse order, so the observer is
  // still alive when its registration goes. The progress and stop pairs below follow the same
  // rule.
  std::unique_ptr<Recording> recording;
  std::optional<ScopedObserver> watch_recording;
  if (options.record) {
    std::string failure;
    recording = OpenRecording(*options.record, machine.clock, machine.vga.timing().frame_ps(), failure);
    if (!recording) {
      err << "kaax: " << failure << '\n';
      return ExitHostFailure;
    }
    watch_recording.emplace(machine.vga, *recording);
  }
  std::optional<ProgressLine> progress;
  std::optional<ScopedObserver> watch_progress;
  // The line is built with the --until frame as its goal, so a run without --until shows none even
  // if the frontend asks.
  if (frontend.progress_line && options.until_frame) {
    progress.emplace(*options.until_frame, err);
    watch_progress.emplace(machine.vga, *progress);
  }
  // The stop goes last, so the captures have the last frame before it ends the run.
  std::optional<StopAtFrame> stop;
  std::optional<ScopedObserver> watch_stop;
  if (options.until_frame) {
    stop.emplace(*options.until_frame, ExitStoppedByUntil);
    watch_stop.emplace(machine.vga, *stop);
  }

  // Ctrl+C and SIGTERM end the run at the next retrace, the ordinary way out.
  StopOnSignal stop_on_signal;
  // The handlers are installed by the constructor above, so a signal during the earlier set-up
  // still has its previous effect.
  ScopedObserver watch_signals(machine.vga, stop_on_signal);

  if (frontend.before_program) frontend.before_program(machine);
  int exit_code = 0;
  try {
    exit_code = pc::RunProgram(machine, program);
  } catch (const std::exception& fault) {
    // Cleared first, so the message does not land on the progress line.
    if (progress) progress->Clear();
    if (recording) recording->Abandon();
    err << fmt::format("kaax: the run failed after {} retraces: {}\n", machine.frame_count(), fault.what());
    return ExitHostFailure;
  }
  // Flushed before anything more goes to `err`, so that the program's echoed lines come first when
  // both streams share a terminal.
  out.flush();
  if (progress) progress->Clear();

  // Tested before Finish, because a failed screenshot abandons the recording too.
  if (screenshots.failure()) {
    if (recording) recording->Abandon();
    err << "kaax: " << *screenshots.failure() << '\n';
    return ExitHostFailure;
  }
  if (recording) {
    if (const std::optional<std::string> failure = recording->Finish()) {
      err << "kaax: " << *failure << '\n';
      return ExitHostFailure;
    }
  }
  for (const ScreenshotRequest& missed : screenshots.Missed()) {
    err << fmt::format("kaax: no screenshot {}: the run ended before frame {}, after {} retraces\n",
                       missed.file.string(), missed.frame, machine.frame_count());
  }
  // `stop` is empty without --until, hence the test before the call.
  if (stop && stop->stopped()) err << fmt::format("kaax: stopped at frame {} (--until)\n", stop->last_frame());
  if (stop_on_signal.signal()) {
    err << fmt::format("kaax: stopped by {} after {} retraces\n", SignalName(stop_on_signal.signal()), machine.frame_count());
  }
  return exit_code;
}

}  // namespace host
