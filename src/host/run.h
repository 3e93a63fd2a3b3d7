// One run of a program on the emulated PC: the machine it owns, and the ordered list of the
// run's components (one per option, and a frontend's link), each with the same phases.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/pc/frame.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/machine.h"

namespace host {

// What the run's end phase knows and collects: the exit code so far, the machine's retraces,
// and kaax's own lines for standard error.
class RunReport {
 public:
  RunReport(std::ostream& err, const pc::Machine& machine) : err_(err), machine_(machine) {}

  int exit_code() const { return exit_code_; }
  void set_exit_code(int exit_code) { exit_code_ = exit_code; }
  uint64_t frame_count() const { return machine_.frame_count(); }

  // A line of kaax's on standard error ("kaax: " is added).
  void Say(std::string_view line);
  // What the run was asked for could not be done: says so, and the run ends with exit code 1.
  // The components after this one abandon what they hold instead of finishing it.
  void Fail(std::string_view line);
  bool failed() const { return failed_; }
  // Part of what was asked never came (a screenshot of a frame the run did not reach): says
  // so and the run ends with exit code 1, but the other components finish what they hold.
  void FellShort(std::string_view line);

 private:
  std::ostream& err_;
  const pc::Machine& machine_;
  int exit_code_ = 0;
  bool failed_ = false;
};

// One part of a run. Every phase has a do-nothing default, so a component names only the
// phases it acts in. The run calls each phase on its components in the order they were added.
class RunComponent {
 public:
  virtual ~RunComponent() = default;

  // Before the program, on the powered-on machine. `report.Fail` here (a file that cannot be
  // opened) ends the run before the program starts.
  virtual void BeforeProgram(pc::Machine& /*machine*/, RunReport& /*report*/) {}
  // At the start of retrace `number`, once the CRTC has taken over the new start address. A
  // component may end the run here or in OnFrame by throwing pc::MachineStopped; the
  // components after it then do not see this retrace or frame.
  virtual void OnRetraceStart(uint64_t /*number*/) {}
  virtual bool WantsFrame(uint64_t /*number*/) const { return false; }
  virtual void OnFrame(const pc::Frame& /*frame*/) {}
  virtual void OnLedsChanged(uint8_t /*leds*/, uint64_t /*frame*/) {}
  // A stop asked for from outside the machine (a signal, the window's close), with the exit
  // code it ends the run with. Looked at between the retraces too, by the machine's services
  // that can keep it busy that long.
  virtual std::optional<int> PendingStop() { return std::nullopt; }
  // At the end, once the program has ended or was stopped, with the machine as it was left.
  virtual void AtEnd(pc::Machine& /*machine*/, RunReport& /*report*/) {}
  // Instead of AtEnd when the run failed (the machine faulted, or an earlier component could
  // not do its part): leave nothing half made. Also for a component whose BeforeProgram
  // never came.
  virtual void OnFailure() {}
};

class Run final : private pc::FrameObserver, private pc::LedObserver {
 public:
  // A run on a machine built from `machine_options`; kaax's own lines go to `err`.
  Run(const pc::MachineOptions& machine_options, std::ostream& err);
  ~Run() override;
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Adds a component the run owns, after those already added.
  template <typename Component, typename... Arguments>
  Component& Add(Arguments&&... arguments) {
    auto component = std::make_unique<Component>(std::forward<Arguments>(arguments)...);
    Component& added = *component;
    owned_.push_back(std::move(component));
    components_.push_back(&added);
    return added;
  }
  // Adds a component that outlives the run (a frontend's link, which its own thread reads).
  void Attach(RunComponent& component) { components_.push_back(&component); }

  // Runs `program` through the phases and returns the exit code: the program's own, the
  // code of the component that stopped it, or ExitHostFailure when the run failed. Once.
  int Execute(void (*program)());

  pc::Machine& machine() { return machine_; }

 private:
  void OnRetraceStart(uint64_t number) override;
  bool WantsFrame(uint64_t number) const override;
  void OnFrame(const pc::Frame& frame) override;
  void OnLedsChanged(uint8_t leds, uint64_t frame) override;
  void StopIfAsked();
  void FailAll();

  std::ostream& err_;
  pc::Machine machine_;
  std::vector<std::unique_ptr<RunComponent>> owned_;
  std::vector<RunComponent*> components_;  // in the run's order
};

}  // namespace host
