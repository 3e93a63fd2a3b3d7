// The emulated PC as one object: clock and event scheduler, address space, VGA, firmware,
// keyboard and DOS, and the binding that makes one machine the one behind the platform contract.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>

#include "platform/pc/clock.h"
#include "platform/pc/cpu_costs.h"
#include "platform/pc/cpu_time.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/memory.h"
#include "platform/pc/runtime/dos.h"
#include "platform/pc/scheduler.h"
#include "platform/pc/unmodelled.h"
#include "platform/pc/vga/vga.h"
#include "platform/pc/video_bios.h"
#include "platform/platform.h"

namespace pc {

// The software interrupts the machine's firmware serves.
constexpr uint8_t VideoInterrupt = 0x10;     // the video BIOS
constexpr uint8_t KeyboardInterrupt = 0x16;  // the keyboard BIOS

struct MachineOptions {
  CardKind card = CardKind::Vga;
  ClockMode clock = ClockMode::Virtual;
  // Instructions of the DOS build a millisecond that the program's work costs, as DOSBox's
  // cycles; NoCpuTime: the work takes no time, only the waits move the clock.
  uint32_t cycles = NoCpuTime;
  std::optional<uint32_t> seed;  // replaces the time-of-day seed of SeedRandom
  std::filesystem::path current_directory = ".";
  std::ostream* console_echo = nullptr;  // each console line as UTF-8, when set
  std::ostream* error_output = nullptr;  // the run-time error report; standard error when unset
  std::ostream* unmodelled_output = nullptr;  // what the machine does not model, once a kind
};

class Machine {
 public:
  explicit Machine(const MachineOptions& options = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The CPU's side: ports, memory and software interrupts. The VGA answers its ports; a port
  // no device owns reads as an empty bus, takes writes to nowhere, and is noted. In and Out
  // are always inlined, into the contract's port calls and through them into the pixel path,
  // which selects a plane with every pixel.
  [[gnu::always_inline]] uint8_t In(uint16_t port) {
    if (vga::Vga::OwnsPort(port)) return vga.ReadPort(port);
    return ReadUnownedPort(port);
  }
  [[gnu::always_inline]] void Out(uint16_t port, uint8_t value) {
    if (vga::Vga::OwnsPort(port)) {
      vga.WritePort(port, value);
    } else {
      WriteUnownedPort(port);
    }
  }
  uint8_t ReadByte(uint16_t segment, uint16_t offset) {
    return memory.Read(Linear(segment, offset));
  }
  // Runs no event, whatever it writes: the page's build leaves it out of the park's
  // instrumentation (src/web/CMakeLists.txt), and a charge of CPU time here would break that.
  void WriteByte(uint16_t segment, uint16_t offset, uint8_t value) {
    memory.Write(Linear(segment, offset), value);
  }
  // Low byte first; the high byte is at offset + 1 within the same segment, as the CPU does it.
  uint16_t ReadWord(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(ReadByte(segment, offset) |
                                 ReadByte(segment, static_cast<uint16_t>(offset + 1)) << 8);
  }
  void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
    WriteByte(segment, offset, static_cast<uint8_t>(value));
    WriteByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
  void Interrupt(uint8_t number, platform::Registers& regs);

  // Waiting: the only way the machine's time moves, through the devices' events on the way.
  void WaitUntil(Picoseconds when) { scheduler.WaitUntil(when); }
  void WaitFor(Picoseconds duration) { scheduler.WaitUntil(clock.now() + duration); }
  uint64_t frame_count() const { return vga.retrace_count(); }

  const MachineOptions& options() const { return options_; }

  // The CPU's time for the contract's calls (contract.cpp): each charges its cost from the
  // table in cpu_costs.h, told apart by the port or memory it reaches and the call before it,
  // as the loop it sits in decides what KAAX.COM spends around it.
  uint8_t PollStatus(uint16_t port);
  // Told of every input status 1 value the program reads (kaax --timing's missed retraces).
  std::function<void(uint8_t status)> status_read_observer;
  enum class LastCall : uint8_t { Other, StatusPoll, DisplayMemoryRead };
  LastCall last_call = LastCall::Other;
  bool last_read_from_display_memory = true;  // else a font row: the pixels after it are glyph's

  // A stop asked for from outside the machine (a signal, a closed window), looked for by the
  // services that can keep the host busy between two retraces, such as reading a huge file:
  // `check` throws MachineStopped when there is one. Retraces see such stops on their own.
  void SetStopCheck(std::function<void()> check) { stop_check_ = std::move(check); }
  void CheckStop() const {
    if (stop_check_) stop_check_();
  }

  // Declared in the order they are built: the clock and its scheduler before the devices
  // that schedule events, the VGA before the memory that maps it, the firmware after both.
  UnmodelledNotices unmodelled;
  Clock clock;
  Scheduler scheduler;
  CpuTime cpu;
  vga::Vga vga;
  AddressSpace memory;
  VideoBios video_bios;
  Keyboard keyboard;
  Dos dos;

 private:
  // Out of line and cold: a call here costs the inlined In and Out as little as can be.
  [[gnu::cold, gnu::noinline]] uint8_t ReadUnownedPort(uint16_t port);
  [[gnu::cold, gnu::noinline]] void WriteUnownedPort(uint16_t port);

  MachineOptions options_;
  std::function<void()> stop_check_;
  uint8_t last_status_ = 0;
};

// While it lives, `machine` is the one the platform contract's functions reach.
class ContractBinding {
 public:
  explicit ContractBinding(Machine& machine);
  ~ContractBinding();
  ContractBinding(const ContractBinding&) = delete;
  ContractBinding& operator=(const ContractBinding&) = delete;

 private:
  Machine* previous_;
};
Machine& CurrentMachine();
// Charges the current machine's CPU for a call the table prices as a whole (contract.cpp).
void ChargeService(cpu_costs::Cost cost);

// How a program run on the machine ended, carried out of the program by unwinding.
struct ProgramEnded {
  uint8_t exit_code;
  bool runtime_error;  // ended by the run-time error report rather than Exit
};
// Thrown by an observer that stops the machine (a run's last frame, a closed window).
struct MachineStopped {
  int exit_code;
};

// Runs `program` on `machine` in-process and returns its exit code: 0 when it returns,
// the code of Exit or RunTimeError, or the MachineStopped code when an observer stopped it.
int RunProgram(Machine& machine, void (*program)());

}  // namespace pc
