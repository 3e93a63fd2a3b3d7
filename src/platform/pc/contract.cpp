// The platform contract on the emulated PC: ports, memory, interrupts and far addresses all go
// to the machine that a ContractBinding names.
#include "platform/pc/cpu_costs.h"
#include "platform/pc/machine.h"

namespace pc {
namespace {
Machine* current_machine = nullptr;
}  // namespace

ContractBinding::ContractBinding(Machine& machine) : previous_(current_machine) {
  current_machine = &machine;
}
ContractBinding::~ContractBinding() { current_machine = previous_; }

Machine& CurrentMachine() { return *current_machine; }

namespace {

bool InDisplayMemory(uint16_t segment, uint16_t offset) {
  return (Linear(segment, offset) >> 16) == 0xA;  // A000:0000-FFFF
}

// What the port call costs, besides DOSBox's delay: the latch copy's and the masked copy's
// set-up are charged at their first port write, each group of the masked copy at its Map Mask.
cpu_costs::Cost PortWriteCost(uint16_t port) {
  switch (port) {
    case vga::GraphicsIndexPort: return cpu_costs::Cost::BlitStart;
    case vga::SequencerIndexPort: return cpu_costs::Cost::MaskedBlitStart;
    case vga::SequencerDataPort: return cpu_costs::Cost::MaskedGroup;
    default: return cpu_costs::Cost::PortAccess;
  }
}

// A byte written to display memory right after one was read from it is the latch copy's write,
// charged with its group; after a font row it is a glyph's pixel; otherwise a line's pixel.
void ChargeDisplayWrite(Machine& machine) {
  if (machine.last_call == Machine::LastCall::DisplayMemoryRead) return;
  machine.cpu.Charge(machine.last_read_from_display_memory ? cpu_costs::Cost::LinePixel
                                                           : cpu_costs::Cost::GlyphPixel);
}

}  // namespace

// A glyph's row ends at any other call than its pixels' port and display writes: what the
// program draws after a service is not a glyph's pixel.
void ChargeService(cpu_costs::Cost cost) {
  Machine& machine = CurrentMachine();
  machine.cpu.Charge(cost);
  machine.last_call = Machine::LastCall::Other;
  machine.last_read_from_display_memory = true;
}

}  // namespace pc

namespace platform {

using pc::CurrentMachine;
namespace cpu_costs = pc::cpu_costs;
using LastCall = pc::Machine::LastCall;

uint8_t InPort(uint16_t port) {
  pc::Machine& machine = CurrentMachine();
  if (port == pc::vga::InputStatus1ColourPort || port == pc::vga::InputStatus1MonoPort) {
    const uint8_t status = machine.cpu.charges() ? machine.PollStatus(port) : machine.In(port);
    if (machine.status_read_observer) machine.status_read_observer(status);
    return status;
  }
  if (machine.cpu.charges()) {
    machine.cpu.Charge(cpu_costs::Cost::PortAccess, pc::PortDelay::Read);
    machine.last_call = LastCall::Other;
  }
  return machine.In(port);
}
void OutPort(uint16_t port, uint8_t value) {
  pc::Machine& machine = CurrentMachine();
  if (machine.cpu.charges()) {
    machine.cpu.Charge(pc::PortWriteCost(port), pc::PortDelay::Write);
    machine.last_call = LastCall::Other;
  }
  machine.Out(port, value);
}
void OutPortWord(uint16_t port, uint16_t value) {
  pc::Machine& machine = CurrentMachine();
  if (machine.cpu.charges()) {
    machine.cpu.Charge(cpu_costs::Cost::PortAccess, pc::PortDelay::Write);
    machine.last_call = LastCall::Other;
  }
  machine.Out(port, static_cast<uint8_t>(value));
  machine.Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

// A read of display memory is the latch copy's, charged with its group; the intro reads other
// memory only for its font's rows.
uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  pc::Machine& machine = CurrentMachine();
  if (machine.cpu.charges()) {
    const bool display = pc::InDisplayMemory(segment, offset);
    if (!display) machine.cpu.Charge(cpu_costs::Cost::GlyphRow);
    machine.last_call = display ? LastCall::DisplayMemoryRead : LastCall::Other;
    machine.last_read_from_display_memory = display;
  }
  return machine.ReadByte(segment, offset);
}
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  pc::ChargeService(cpu_costs::Cost::MemoryAccess);
  return CurrentMachine().ReadWord(segment, offset);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  pc::Machine& machine = CurrentMachine();
  if (machine.cpu.charges()) {
    if (pc::InDisplayMemory(segment, offset)) {
      pc::ChargeDisplayWrite(machine);
    } else {
      machine.cpu.Charge(cpu_costs::Cost::MemoryAccess);
    }
    machine.last_call = LastCall::Other;
  }
  machine.WriteByte(segment, offset, value);
}
// Display memory takes words from the mode set's clear; the intro writes other memory by the
// word only for the scroll step's display start.
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  pc::ChargeService(pc::InDisplayMemory(segment, offset) ? cpu_costs::Cost::ClearWord
                                                         : cpu_costs::Cost::ScrollStepWord);
  CurrentMachine().WriteWord(segment, offset, value);
}
// The program has one thread and the keyboard's interrupt is not preemptive here: a read and
// a write of the machine's memory in one call cannot be split.
void OrByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  pc::ChargeService(cpu_costs::Cost::MemoryAccess);
  pc::Machine& machine = CurrentMachine();
  machine.WriteByte(segment, offset,
                    static_cast<uint8_t>(machine.ReadByte(segment, offset) | bits));
}
void AndByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  pc::ChargeService(cpu_costs::Cost::MemoryAccess);
  pc::Machine& machine = CurrentMachine();
  machine.WriteByte(segment, offset,
                    static_cast<uint8_t>(machine.ReadByte(segment, offset) & bits));
}

// The same reads and writes as the intro's own loop would make, without finding the machine
// again for every byte.
void MoveBytes(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
               uint16_t destination_offset, uint16_t count) {
  pc::Machine& machine = CurrentMachine();
  if (machine.cpu.charges()) {
    // The row and its bytes at once: nothing reads the clock between the two.
    machine.cpu.ChargeQuarters(
        cpu_costs::QuartersOf[static_cast<size_t>(cpu_costs::Cost::BlockMoveRow)] +
        uint64_t{count} * cpu_costs::BlockMoveByte);
    machine.last_call = LastCall::Other;
  }
  // Display memory to display memory without a wrap of either offset, the latch copy's rows.
  const pc::vga::MemoryWindow window = machine.vga.window();
  const uint32_t from = pc::Linear(source_segment, source_offset) - window.base;
  const uint32_t to = pc::Linear(destination_segment, destination_offset) - window.base;
  if (uint32_t{source_offset} + count <= 0x10000 &&
      uint32_t{destination_offset} + count <= 0x10000 && from < window.size &&
      window.size - from >= count && to < window.size && window.size - to >= count &&
      machine.vga.MoveLatched(from, to, count))
    return;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t value =
        machine.ReadByte(source_segment, static_cast<uint16_t>(source_offset + i));
    machine.WriteByte(destination_segment, static_cast<uint16_t>(destination_offset + i), value);
  }
}

// The CPU loads the nine input fields as they stand; the handler's registers come back whole.
void Interrupt(uint8_t number, Registers& regs) {
  pc::ChargeService(number == pc::KeyboardInterrupt ? cpu_costs::Cost::KeyboardService
                    : number == pc::VideoInterrupt  ? cpu_costs::Cost::VideoService
                                                    : cpu_costs::Cost::RunTimeService);
  CurrentMachine().Interrupt(number, regs);
}

FarPtr FarAddressOf(const void* data) {
  pc::Machine& machine = CurrentMachine();
  const auto ram = machine.memory.ram();
  const auto* byte = static_cast<const uint8_t*>(data);
  if (byte < ram.data() || byte >= ram.data() + ram.size()) RunTimeError(ErrorInvalidPointer);
  const auto linear = static_cast<uint32_t>(byte - ram.data());
  // Normalised: the offset keeps the low nibble, so a block of up to 64 KiB - 15 never wraps.
  return FarPtr{static_cast<uint16_t>(linear & 0xF), static_cast<uint16_t>(linear >> 4)};
}

}  // namespace platform
