// The machine's wiring: which device answers a port or an interrupt, power-on order, and the
// in-process run of a program with its exit code.
#include "platform/pc/machine.h"

namespace pc {

Machine::Machine(const MachineOptions& options)
    : unmodelled(options.unmodelled_output),
      clock(options.clock),
      scheduler(clock),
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
