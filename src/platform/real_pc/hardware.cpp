// Ports, memory at segment:offset and far addresses on a real PC: one instruction each (a string
// move for a block), through FS, which the compiled code never uses, so DS, ES and SS stay put.
#include "platform/real_pc/real_pc.h"

namespace platform {

uint8_t InPort(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "Nd"(port));
  real_pc::CheckStatusRead(port, value);
  return value;
}

void OutPort(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

// OUT DX, AX: index and data in one bus cycle pair, as the VGA's index registers expect.
void OutPortWord(uint16_t port, uint16_t value) {
  asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port));
}

namespace {

void SelectSegment(uint16_t segment) { asm volatile("movw %0, %%fs" : : "rm"(segment)); }

}  // namespace

// The far accesses address through a 16-bit register, as real mode does: no widening of the
// offset, and the wrap at 64 KiB comes with it. Reads go through SI and writes through DI, as
// the string instructions have them, and a byte read lands in BL, away from the AL and DX of the
// port calls: a loop that writes a port and copies a byte (the masked blit) moves no register.
uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  SelectSegment(segment);
  asm volatile("movb %%fs:(%1), %0" : "=b"(value) : "S"(offset) : "memory");
  return value;
}

// A word at offset FFFFh would run past the segment's limit; it wraps byte by byte instead.
uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  if (offset == 0xFFFF)
    return static_cast<uint16_t>(PeekByte(segment, offset) | PeekByte(segment, 0) << 8);
  uint16_t value;
  SelectSegment(segment);
  asm volatile("movw %%fs:(%1), %0" : "=r"(value) : "S"(offset) : "memory");
  return value;
}

void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  SelectSegment(segment);
  asm volatile("movb %0, %%fs:(%1)" : : "q"(value), "D"(offset) : "memory");
}

void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  if (offset == 0xFFFF) {
    PokeByte(segment, offset, static_cast<uint8_t>(value));
    PokeByte(segment, 0, static_cast<uint8_t>(value >> 8));
    return;
  }
  SelectSegment(segment);
  asm volatile("movw %0, %%fs:(%1)" : : "r"(value), "D"(offset) : "memory");
}

// One OR or AND on memory: the keyboard interrupt comes before or after it, never inside.
void OrByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  SelectSegment(segment);
  asm volatile("orb %0, %%fs:(%1)" : : "q"(bits), "D"(offset) : "memory");
}

void AndByte(uint16_t segment, uint16_t offset, uint8_t bits) {
  SelectSegment(segment);
  asm volatile("andb %0, %%fs:(%1)" : : "q"(bits), "D"(offset) : "memory");
}

// REP MOVSB with 16-bit SI, DI and CX: forward, byte by byte, each offset wrapping in its
// segment (a 386 resumes an interrupted REP with its segment override). The source comes
// through FS; the destination must be ES, which the compiled code takes to be the program's
// segment, so ES is kept in a register and put back. No push: a segment operand relative to
// SP would be read after the push had moved SP, so both segments come in registers too.
void MoveBytes(uint16_t source_segment, uint16_t source_offset, uint16_t destination_segment,
               uint16_t destination_offset, uint16_t count) {
  uint16_t program_segment;
  asm volatile(
      "movw %%es, %[saved]\n\t"
      "movw %[source], %%fs\n\t"
      "movw %[destination], %%es\n\t"
      "rep movsb %%fs:(%%si), %%es:(%%di)\n\t"
      "movw %[saved], %%es"
      : [saved] "=&r"(program_segment), "+S"(source_offset), "+D"(destination_offset), "+c"(count)
      : [source] "r"(source_segment), [destination] "r"(destination_segment)
      : "memory");
}

// Everything the program owns lies in its one segment, so every pointer has an address.
FarPtr FarAddressOf(const void* data) {
  return FarPtr{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data)),
                real_pc::ProgramSegment()};
}

}  // namespace platform

namespace real_pc {

uint16_t ProgramSegment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

}  // namespace real_pc
