// The run-time's start and end, its small services - delay, random numbers, the heap - and
// the DOS call with the run-time error report that every failed call ends in.
#include "platform/real_pc/real_pc.h"

namespace {

constexpr uint8_t ColourTextMode = 0x03;
constexpr uint8_t MonochromeTextMode = 0x07;

// The same generator as the emulated PC's run-time: seed = seed * 134775813 + 1, then the high
// word of the seed scaled into 0 .. n - 1.
constexpr uint32_t RandomMultiplier = 134775813;
constexpr uint32_t RandomIncrement = 1;
uint32_t RandomSeed = 0;

// The heap runs from the end of the BSS up to the stack's reserve below the segment's top.
constexpr uint16_t StackBytes = 0x2000;
constexpr uint16_t StackTop = 0xFFFC;
constexpr uint16_t HeapEnd = StackTop - StackBytes;
constexpr uint16_t HeapGranularity = 16;  // blocks start on paragraphs, as on the emulated PC
uint16_t HeapTop = 0;

constexpr uint32_t MicrosecondsPerMillisecond = 1000;
constexpr uint16_t MillisecondsPerTick = 55;  // the timer's 18.2 interrupts a second

// The time-of-day wait for a BIOS without INT 15h AH=86h: whole timer ticks, at least one.
void WaitTicks(uint16_t delay_ms) {
  uint16_t ticks =
      static_cast<uint16_t>((delay_ms + MillisecondsPerTick - 1) / MillisecondsPerTick);
  uint16_t last = platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks);
  while (ticks > 0) {
    const uint16_t now = platform::PeekWord(real_pc::BiosDataSegment, real_pc::TimerTicks);
    if (now != last) {
      last = now;
      --ticks;
    }
  }
}

}  // namespace

extern "C" char __heap_start[];

// Entered from the start-up code with the stack set and the BSS clear; never returns.
extern "C" [[noreturn]] void KaaxStart() {
  HeapTop = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(__heap_start));
  real_pc::CheckStart();
  platform::Registers regs{};
  regs.set_ah(real_pc::GetVideoMode);
  platform::Interrupt(real_pc::VideoBios, regs);
  const uint8_t mode = static_cast<uint8_t>(regs.al() & 0x7F);  // bit 7: memory kept by the set
  if (mode > ColourTextMode && mode != MonochromeTextMode) platform::TextMode(ColourTextMode);
  IntroMain();
  platform::Exit(0);
}

namespace real_pc {

platform::Registers DosRegisters(uint8_t function) {
  platform::Registers regs{};
  regs.set_ah(function);
  regs.ds = ProgramSegment();
  regs.es = regs.ds;
  return regs;
}

void CallDos(platform::Registers& regs) {
  platform::Interrupt(DosServices, regs);
  if (regs.flags & platform::CarryFlag) platform::RunTimeError(static_cast<uint8_t>(regs.ax));
}

void Teletype(const char* text, uint8_t length) {
  for (uint8_t i = 0; i < length; ++i) {
    platform::Registers regs{};
    regs.set_ah(WriteTeletype);
    regs.set_al(static_cast<uint8_t>(text[i]));
    regs.set_bl(TeletypeColour);
    platform::Interrupt(VideoBios, regs);
  }
}

void TeletypeNumber(uint16_t value) {
  char digits[5];
  uint8_t count = 0;
  do {
    digits[4 - count++] = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  Teletype(digits + 5 - count, count);
}

}  // namespace real_pc

namespace platform {

void TextChangePass() { real_pc::CheckTextChangePass(); }
void OwnWork(Work, uint32_t) {}

void Exit(uint8_t code) {
  real_pc::CheckEnd();
  real_pc::SystemEnd(code);
}

// At the cursor, on a line of its own; the video mode and the lock states stay as they are. In
// a graphics mode the screen is made one the BIOS's text shows on first.
void RunTimeError(uint8_t number) {
  constexpr char Report[] = "\r\nRuntime error ";
  constexpr char LineBreak[] = "\r\n";
  real_pc::ReadableConsole();
  real_pc::Teletype(Report, sizeof Report - 1);
  real_pc::TeletypeNumber(number);
  real_pc::Teletype(LineBreak, sizeof LineBreak - 1);
  Exit(number);
}

// INT 15h AH=86h waits CX:DX microseconds on any AT BIOS; the timer ticks stand in elsewhere.
void Delay(uint16_t delay_ms) {
  const uint32_t microseconds = delay_ms * MicrosecondsPerMillisecond;
  Registers regs{};
  regs.set_ah(real_pc::WaitMicroseconds);
  regs.cx = static_cast<uint16_t>(microseconds >> 16);
  regs.dx = static_cast<uint16_t>(microseconds);
  Interrupt(real_pc::SystemServices, regs);
  if (regs.flags & CarryFlag) WaitTicks(delay_ms);
}

// The clock packed as DOS packs it, CH:CL:DH:DL = hour, minute, second, hundredths, as on the
// emulated PC.
void SeedRandom() {
  uint32_t seed = 0;
  if (!real_pc::CheckSeed(seed)) seed = real_pc::SystemTimeOfDay();
  RandomSeed = seed;
}

uint16_t Random(uint16_t n) {
  RandomSeed = RandomSeed * RandomMultiplier + RandomIncrement;
  return static_cast<uint16_t>(((RandomSeed >> 16) * n) >> 16);
}

void* Allocate(uint16_t size) {
  if (size > HeapEnd - HeapTop) RunTimeError(ErrorHeapOverflow);
  void* block = reinterpret_cast<void*>(static_cast<uintptr_t>(HeapTop));
  const uint32_t rounded =
      (static_cast<uint32_t>(size) + HeapGranularity - 1) / HeapGranularity * HeapGranularity;
  HeapTop = static_cast<uint16_t>(HeapTop + rounded);
  return block;
}

}  // namespace platform
