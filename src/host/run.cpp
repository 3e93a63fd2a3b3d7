// The run's phases in order: before the program, each retrace, frame and LED change, then the
// end or the failure, each handed to the components in the order they were added.
#include "host/run.h"

#include <exception>
#include <ostream>

#include "host/exit_codes.h"

namespace host {

void RunReport::Say(std::string_view line) { err_ << "kaax: " << line << '\n'; }

void RunReport::Fail(std::string_view line) {
  Say(line);
  failed_ = true;
  exit_code_ = ExitHostFailure;
}

void RunReport::FellShort(std::string_view line) {
  Say(line);
  exit_code_ = ExitHostFailure;
}

// The run is the machine's one display and LED observer on the host's side, so the order in
// which components see a retrace or a frame is the list's.
Run::Run(const pc::MachineOptions& machine_options, std::ostream& err)
    : err_(err), machine_(machine_options) {
  machine_.vga.AddObserver(this);
  machine_.keyboard.AddLedObserver(this);
  machine_.SetStopCheck([this] { StopIfAsked(); });
}

Run::~Run() = default;  // the machine goes first, and with it its references to this run

int Run::Execute(void (*program)()) {
  RunReport report(err_, machine_);
  for (RunComponent* component : components_) {
    component->BeforeProgram(machine_, report);
    if (report.failed()) break;
  }
  if (report.failed()) {
    FailAll();
    return ExitHostFailure;
  }

  std::string fault;
  try {
    report.set_exit_code(pc::RunProgram(machine_, program));
  } catch (const std::exception& thrown) {
    fault = thrown.what();
    if (fault.empty()) fault = "an unknown fault";
  }
  if (std::ostream* echo = machine_.options().console_echo) echo->flush();
  if (!fault.empty()) {
    FailAll();
    err_ << "kaax: the run failed after " << machine_.frame_count() << " retraces: " << fault
         << '\n';
    return ExitHostFailure;
  }

  for (RunComponent* component : components_) {
    if (report.failed()) {
      component->OnFailure();
    } else {
      component->AtEnd(machine_, report);
    }
  }
  return report.exit_code();
}

void Run::StopIfAsked() {
  for (RunComponent* component : components_) {
    if (const std::optional<int> exit_code = component->PendingStop())
      throw pc::MachineStopped{*exit_code};
  }
}

void Run::FailAll() {
  for (RunComponent* component : components_) component->OnFailure();
}

void Run::OnRetraceStart(uint64_t number) {
  for (RunComponent* component : components_) component->OnRetraceStart(number);
}

bool Run::WantsFrame(uint64_t number) const {
  for (const RunComponent* component : components_) {
    if (component->WantsFrame(number)) return true;
  }
  return false;
}

void Run::OnFrame(const pc::Frame& frame) {
  for (RunComponent* component : components_) {
    if (component->WantsFrame(frame.number)) component->OnFrame(frame);
  }
}

void Run::OnLedsChanged(uint8_t leds, uint64_t frame) {
  for (RunComponent* component : components_) component->OnLedsChanged(leds, frame);
}

}  // namespace host
