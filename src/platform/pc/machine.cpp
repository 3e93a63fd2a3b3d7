// The machine's wiring: which device answers a port or an interrupt, power-on order, and the
// in-process run of a program with its exit code.
#include "platform/pc/machine.h"

#include "platform/pc/cpu_costs.h"

namespace pc {

Machine::Machine(const MachineOptions& options)
    : unmodelled(options.unmodelled_output),
      clock(options.clock),
      scheduler(clock),
      cpu(scheduler, options.cycles),
      vga(scheduler, unmodelled),
      memory(vga),
      video_bios(*this, options.card),
      keyboard(*this),
      dos(*this),
      options_(options) {
  video_bios.PowerOn();
  keyboard.PowerOn();
  dos.PowerOn();
}

uint8_t Machine::ReadUnownedPort(uint16_t port) {
  unmodelled.Note("port", port, "read");
  return vga::OpenBus;
}

void Machine::WriteUnownedPort(uint16_t port) { unmodelled.Note("port", port, "written"); }

// Interrupts without a handler of ours return at once, as an IRET stub in the vector table
// would: the registers come back as they went in, and the interrupt is noted.
void Machine::Interrupt(uint8_t number, platform::Registers& regs) {
  switch (number) {
    case VideoInterrupt: video_bios.Handle(regs); break;
    case KeyboardInterrupt: keyboard.Handle(regs); break;
    default: unmodelled.Note("INT", number); break;
  }
}

// A read of input status 1 is one turn of a retrace wait's loop. When the turn before was the
// same wait's and saw the same status, the loop goes on until the status changes: its turns
// are counted at once, to the first that reads the change, and that turn reads.
uint8_t Machine::PollStatus(uint16_t port) {
  const uint32_t turn = cpu.QuartersOf(cpu_costs::Cost::StatusPoll, PortDelay::Read);
  cpu.Charge(cpu_costs::Cost::StatusPoll, PortDelay::Read);
  cpu.CountAsWaiting(cpu.QuartersOf(cpu_costs::Cost::StatusPoll));
  uint8_t status = In(port);
  if (last_call == LastCall::StatusPoll && status == last_status_) {
    scheduler.WaitUntil(
        cpu.FirstTurnAtOrAfter(clock.now(), vga.NextStatusChange(clock.now()), turn));
    status = In(port);
  }
  last_call = LastCall::StatusPoll;
  last_status_ = status;
  return status;
}

// However the program ends, the display shows the frame of the last retrace to its end, so
// every retrace has its frame; an observer may stop the machine there too.
int RunProgram(Machine& machine, void (*program)()) {
  ContractBinding binding(machine);
  int exit_code = 0;
  try {
    machine.dos.StartUp();  // the run-time's start comes before the program's first statement
    program();
  } catch (const ProgramEnded& ended) {
    exit_code = ended.exit_code;
  } catch (const MachineStopped& stopped) {
    return stopped.exit_code;
  }
  try {
    machine.vga.FinishFrame();
  } catch (const MachineStopped& stopped) {
    return stopped.exit_code;
  }
  return exit_code;
}

}  // namespace pc
