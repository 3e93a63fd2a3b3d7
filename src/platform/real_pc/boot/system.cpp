// The system beneath the run-time on the boot disk, where there is no DOS: the files of the
// image's file table, the BIOS clock for the seed, and an end that waits for a key and restarts.
#include "platform/real_pc/boot/boot_layout.h"
#include "platform/real_pc/boot/debug_stream.h"
#include "platform/real_pc/real_pc.h"

namespace {

// The DOS codes a DOS would answer with in the same cases.
constexpr uint16_t ErrorFileNotFound = 2;
constexpr uint16_t ErrorTooManyOpenFiles = 4;
constexpr uint8_t ErrorInvalidHandle = 6;

constexpr uint16_t FirstHandle = 5;  // DOS's first free handle, after the five standard ones

// ---- The file table at LoadSegment:0000 ------------------------------------------------------

uint32_t PeekDword(uint32_t linear) {
  const auto segment = static_cast<uint16_t>(linear >> 4);
  const auto offset = static_cast<uint16_t>(linear & 0xF);
  return static_cast<uint32_t>(platform::PeekWord(segment, offset)) |
         static_cast<uint32_t>(platform::PeekWord(segment, static_cast<uint16_t>(offset + 2)))
             << 16;
}

constexpr uint32_t TableLinear = static_cast<uint32_t>(boot_layout::LoadSegment) << 4;

uint8_t TableByte(uint16_t offset) { return platform::PeekByte(boot_layout::LoadSegment, offset); }

bool TableMarked() {
  for (uint16_t i = 0; i < boot_layout::TableMarkBytes; ++i) {
    if (TableByte(i) != static_cast<uint8_t>(boot_layout::TableMark[i])) return false;
  }
  return true;
}

char Capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The entry whose name is `name` in any case, as DOS matches names; -1 when none is.
int16_t FindEntry(const char* name) {
  if (!TableMarked()) return -1;
  const uint16_t count =
      platform::PeekWord(boot_layout::LoadSegment, boot_layout::TableCountOffset);
  for (uint16_t entry = 0; entry < count && entry < boot_layout::MaximumEntries; ++entry) {
    const auto at =
        static_cast<uint16_t>(boot_layout::TableHeaderBytes + entry * boot_layout::EntryBytes);
    uint16_t i = 0;
    while (i < boot_layout::EntryNameBytes && name[i] != '\0' &&
           Capital(name[i]) == static_cast<char>(TableByte(static_cast<uint16_t>(at + i))))
      ++i;
    if (name[i] == '\0' &&
        (i == boot_layout::EntryNameBytes || TableByte(static_cast<uint16_t>(at + i)) == 0))
      return static_cast<int16_t>(entry);
  }
  return -1;
}

// ---- Open files --------------------------------------------------------------------------------

struct ImageFile {
  bool open;
  uint32_t start;  // linear address of the first byte
  uint32_t size;
  uint32_t position;
};
constexpr uint8_t OpenFileSlots = 8;
ImageFile OpenFiles[OpenFileSlots];

// The open file of a handle; a handle that names none is DOS's error 6, as a run-time error.
ImageFile& FileOf(int16_t handle) {
  const int16_t slot = static_cast<int16_t>(handle - FirstHandle);
  if (slot < 0 || slot >= OpenFileSlots || !OpenFiles[slot].open)
    platform::RunTimeError(ErrorInvalidHandle);
  return OpenFiles[slot];
}

// ---- The end -------------------------------------------------------------------------------
#ifndef KAAX_DEBUG_EXIT

constexpr uint16_t WarmBootFlag = 0x0072;  // BIOS data area word: 1234h skips the memory test
constexpr uint16_t WarmBoot = 0x1234;
constexpr uint16_t KeyboardController = 0x64;
constexpr uint8_t PulseReset = 0xFE;  // the 8042's command that pulses the CPU's reset line

void WaitForKey() {
  platform::Registers regs{};
  for (;;) {  // keys pressed before the line was shown do not count
    regs = platform::Registers{};
    regs.set_ah(real_pc::KeyStatus);
    platform::Interrupt(real_pc::KeyboardBios, regs);
    if (regs.flags & platform::ZeroFlag) break;
    regs = platform::Registers{};
    regs.set_ah(real_pc::ReadKeyFunction);
    platform::Interrupt(real_pc::KeyboardBios, regs);
  }
  regs = platform::Registers{};
  regs.set_ah(real_pc::ReadKeyFunction);
  platform::Interrupt(real_pc::KeyboardBios, regs);
}

[[noreturn]] void Restart() {
  platform::PokeWord(real_pc::BiosDataSegment, WarmBootFlag, WarmBoot);
  platform::OutPort(KeyboardController, PulseReset);
  // A PC without an 8042 that listens: the processor's own reset entry, as a warm boot.
  asm volatile("ljmpw $0xFFFF, $0x0000");
  __builtin_unreachable();
}

#endif
}  // namespace

namespace real_pc {

// Every file of the image opens, for reading or for reading and writing: the files are ours.
uint16_t SystemOpen(const char* name, uint8_t, int16_t& handle) {
  const int16_t entry = FindEntry(name);
  if (entry < 0) return ErrorFileNotFound;
  for (uint8_t slot = 0; slot < OpenFileSlots; ++slot) {
    if (OpenFiles[slot].open) continue;
    const auto at =
        static_cast<uint16_t>(boot_layout::TableHeaderBytes + entry * boot_layout::EntryBytes);
    OpenFiles[slot] =
        ImageFile{true, TableLinear + PeekDword(TableLinear + at + boot_layout::EntryOffsetOffset),
                  PeekDword(TableLinear + at + boot_layout::EntrySizeOffset), 0};
    handle = static_cast<int16_t>(FirstHandle + slot);
    return platform::IoOk;
  }
  return ErrorTooManyOpenFiles;
}

// From the loaded image into the program's segment, in moves that keep the source offset inside
// its segment: a normalised address leaves 64 KiB - 16 bytes before it wraps.
uint16_t SystemRead(int16_t handle, void* buffer, uint16_t count) {
  ImageFile& file = FileOf(handle);
  const uint32_t left = file.position < file.size ? file.size - file.position : 0;
  const uint16_t total = left < count ? static_cast<uint16_t>(left) : count;
  auto destination = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
  uint16_t moved = 0;
  while (moved < total) {
    constexpr uint16_t LargestMove = 0xFFF0;
    const uint32_t source = file.start + file.position + moved;
    const uint16_t rest = static_cast<uint16_t>(total - moved);
    const uint16_t step = rest < LargestMove ? rest : LargestMove;
    platform::MoveBytes(static_cast<uint16_t>(source >> 4), static_cast<uint16_t>(source & 0xF),
                        ProgramSegment(), destination, step);
    destination = static_cast<uint16_t>(destination + step);
    moved = static_cast<uint16_t>(moved + step);
  }
  file.position += total;
  return total;
}

// As DOS moves it: anywhere, past the end too, where reads then deliver nothing.
uint32_t SystemMovePointer(int16_t handle, uint8_t origin, uint32_t offset) {
  ImageFile& file = FileOf(handle);
  if (origin == FromStart) file.position = offset;
  if (origin == FromCurrent) file.position += offset;
  if (origin == FromEnd) file.position = file.size + offset;
  return file.position;
}

void SystemClose(int16_t handle) { FileOf(handle).open = false; }

// INT 1Ah AH=00h counts the timer's interrupts since midnight, 1193180 / 65536 a second; DOS's
// clock is made from the same count: 5.4925 hundredths a tick, as 5 + 1/2 - 3/400.
uint32_t SystemTimeOfDay() {
  constexpr uint8_t TimeServices = 0x1A;
  constexpr uint8_t ReadTicks = 0x00;  // AH; CX:DX = ticks since midnight
  platform::Registers regs{};
  regs.set_ah(ReadTicks);
  platform::Interrupt(TimeServices, regs);
  const uint32_t ticks = static_cast<uint32_t>(regs.cx) << 16 | regs.dx;
  uint32_t hundredths = ticks * 5 + ticks / 2 - ticks * 3 / 400;
  constexpr uint32_t HundredthsPerDay = 24 * 3600 * 100;
  if (hundredths >= HundredthsPerDay) hundredths = HundredthsPerDay - 1;
  const uint32_t seconds = hundredths / 100;
  const uint32_t hour = seconds / 3600;
  const uint32_t minute = seconds / 60 % 60;
  return hour << 24 | minute << 16 | (seconds % 60) << 8 | hundredths % 100;
}

#ifdef KAAX_DEBUG_EXIT
// The end of the programs QEMU runs for the tests (KAAX_DEBUG_EXIT: the check variant, the
// probe): the exit code on the debug console, then QEMU told to stop; without the device, a halt.
void SystemEnd(uint8_t code) {
  platform::OutPort(debug_stream::ConsolePort, debug_stream::EndRecord);
  platform::OutPort(debug_stream::ConsolePort, code);
  platform::OutPort(debug_stream::ExitPort, code);
  for (;;) asm volatile("cli\n\thlt");
}
#else
// No prompt to return to: a line says how to go on, and a key boots the PC once more, from this
// disk when it is still in the drive.
void SystemEnd(uint8_t) {
  constexpr char Prompt[] = "Press a key to restart.";
  platform::WriteLine(Prompt, sizeof Prompt - 1);
  WaitForKey();
  Restart();
}
#endif

}  // namespace real_pc
