// The platform contract on the emulated PC: ports, memory, interrupts and far addresses all go
// to the machine that a ContractBinding names.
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

}  // namespace pc

namespace platform {

using pc::CurrentMachine;

uint8_t InPort(uint16_t port) { return CurrentMachine().In(port); }
void OutPort(uint16_t port, uint8_t value) { CurrentMachine().Out(port, value); }
void OutPortWord(uint16_t port, uint16_t value) {
  pc::Machine& machine = CurrentMachine();
  machine.Out(port, static_cast<uint8_t>(value));
  machine.Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  return CurrentMachine().ReadByte(segment, offset);
}
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  return CurrentMachine().ReadWord(segment, offset);
}
void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  CurrentMachine().WriteByte(segment, offset, value);
}
void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  CurrentMachine().WriteWord(segment, offset, value);
}
// The program has one thread and the keyboard's interrupt is not preemptive here: a read and
// a write of the machine's memory in one call cannot be split.
void OrByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  pc::Machine& machine = CurrentMachine();
  machine.WriteByte(segment, offset,
                    static_cast<uint8_t>(machine.ReadByte(segment, offset) | bits));
}
void AndByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  pc::Machine& machine = CurrentMachine();
  machine.WriteByte(segment, offset,
                    static_cast<uint8_t>(machine.ReadByte(segment, offset) & bits));
}

// The same reads and writes as the intro's own loop would make, without finding the machine
// again for every byte.
void MoveBytes(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
               uint16_t destination_offset, uint16_t count) {
  pc::Machine& machine = CurrentMachine();
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t value =
        machine.ReadByte(source_segment, static_cast<uint16_t>(source_offset + i));
    machine.WriteByte(destination_segment, static_cast<uint16_t>(destination_offset + i), value);
  }
}

// The CPU loads the nine input fields as they stand; the handler's registers come back whole.
void Interrupt(uint8_t number, Registers& regs) { CurrentMachine().Interrupt(number, regs); }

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
