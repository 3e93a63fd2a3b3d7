// PROBE.COM: the DOS run-time's services on a real PC, for the host's test to check. Run as
// PROBE (results in RESULTS.TXT, one "name: values" line each), PROBE HEAP (allocates until
// the heap runs out), PROBE SHORT (a block read past the end without count-read) or PROBE
// MODES (the VGA's registers after the video BIOS's mode sets, in MODES.TXT). Built on
// the boot floppy's system, the same probe runs in QEMU (tests/qemu/).
#include "mode_registers.h"
#include "platform/real_pc/check.h"
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"

// The probe's own interrupt handler: every register comes back as the one before it in the
// record's order (AX gets BX, ..., ES gets AX), and CF set, so each must have been loaded.
asm(R"(
        .pushsection .text
        .code16
probe_handler:
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %bp
        pushw   %si
        pushw   %di
        pushw   %ds
        pushw   %es
        popw    %ds
        popw    %di
        popw    %si
        popw    %bp
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
        popw    %es
        stc
        lretw   $2
        .code16gcc
        .popsection
)");
extern "C" char probe_handler[];

namespace {

constexpr uint8_t ProbeInterrupt = 0x60;  // a user vector, free on any PC

real_pc::TextBuffer<1024> Out;

void Text(const char* s) { Out.Append(s); }
void Number(uint32_t value) {
  Out.AppendNumber(value);
  Out.Append(" ");
}

// A results file on DOS's drive, or on QEMU's debug console from the boot floppy, which has no
// disk to write.
template <uint16_t Capacity>
void WriteResults(const char* name, const real_pc::TextBuffer<Capacity>& results) {
  const int16_t handle = check::Create(name);
  check::WriteNear(handle, results.text, results.length);
  check::Close(handle);
}

real_pc::TextBuffer<8192> ModeResults;  // two modes' registers and DACs: about 6 KB

// The clock read just before and just after the seeding: when both agree, that is the seed.
void ProbeRandom() {
  uint32_t before = 0;
  for (;;) {
    before = real_pc::SystemTimeOfDay();
    platform::SeedRandom();
    if (real_pc::SystemTimeOfDay() == before) break;
  }
  Text("clock: ");
  Number(before >> 24);
  Number(before >> 16 & 0xFF);
  Number(before >> 8 & 0xFF);
  Number(before & 0xFF);
  Text("\r\nrandom: ");
  constexpr uint16_t Ranges[] = {0, 1, 2, 160, 65535, 4, 100};
  for (uint16_t n : Ranges) Number(platform::Random(n));
  Text("\r\n");
}

void ProbeInterruptCall() {
  const uint16_t vector = ProbeInterrupt * 4;
  const uint16_t old_offset = platform::PeekWord(0, vector);
  const uint16_t old_segment = platform::PeekWord(0, static_cast<uint16_t>(vector + 2));
  platform::PokeWord(0, vector, static_cast<uint16_t>(reinterpret_cast<uintptr_t>(probe_handler)));
  platform::PokeWord(0, static_cast<uint16_t>(vector + 2), real_pc::ProgramSegment());
  platform::Registers regs{0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                           0x6666, 0x7777, 0x8888, 0x9999, 0};
  platform::Interrupt(ProbeInterrupt, regs);
  platform::PokeWord(0, vector, old_offset);
  platform::PokeWord(0, static_cast<uint16_t>(vector + 2), old_segment);
  Text("interrupt: ");
  const uint16_t fields[] = {regs.ax, regs.bx, regs.cx, regs.dx, regs.bp,
                             regs.si, regs.di, regs.ds, regs.es};
  for (uint16_t field : fields) Number(field);
  Number(regs.flags & platform::CarryFlag);
  Text("\r\n");
}

// An extended key (Up: scan code 48h, character 0), then 'a', put in the BIOS's buffer.
void ProbeKeys() {
  constexpr uint16_t Keys[] = {0x4800, 0x1E61};
  for (uint16_t key : Keys) {
    platform::Registers regs{};
    regs.set_ah(real_pc::StoreKey);
    regs.cx = key;
    platform::Interrupt(real_pc::KeyboardBios, regs);
  }
  Text("keys: ");
  Number(platform::KeyAvailable());
  Number(static_cast<uint8_t>(platform::ReadKey()));
  Number(platform::KeyAvailable());
  Number(static_cast<uint8_t>(platform::ReadKey()));
  Number(static_cast<uint8_t>(platform::ReadKey()));
  Number(platform::KeyAvailable());
  Text("\r\n");
}

void ProbeHeap() {
  auto at = [](void* p) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p)); };
  const uint16_t a = at(platform::Allocate(10));
  const uint16_t b = at(platform::Allocate(0));
  const uint16_t c = at(platform::Allocate(17));
  const uint16_t d = at(platform::Allocate(1));
  Text("heap: ");
  Number(a % 16);
  Number(static_cast<uint16_t>(b - a));
  Number(static_cast<uint16_t>(c - b));
  Number(static_cast<uint16_t>(d - c));
  Number(platform::FarAddressOf(platform::Allocate(1)).segment == real_pc::ProgramSegment());
  Text("\r\n");
}

// DATA.BIN holds 300 bytes i % 251; TEXT.TXT "one\r\ntwo\nthree\rfour" then Ctrl-Z and more.
void ProbeFiles() {
  platform::File file{-1, 1, false};
  Text("blocks: ");
  Number(platform::OpenForBlocks(file, "DATA.BIN", 1));
  Number(platform::FileSize(file));
  platform::Seek(file, 290);
  uint8_t buffer[20] = {};
  uint16_t count_read = 0;
  platform::BlockRead(file, buffer, sizeof buffer, count_read);
  Number(count_read);
  Number(buffer[0]);
  Number(buffer[9]);
  Number(platform::EndOfFile(file));
  platform::Close(file);
  platform::File missing{-1, 1, false};
  Number(platform::OpenForBlocks(missing, "MISSING.BIN", 1));
  Text("\r\n");

  platform::File text{-1, 1, false};
  Text("text: ");
  Number(platform::OpenText(text, "TEXT.TXT"));
  platform::ShortString<255> line;
  for (int i = 0; i < 3; ++i) {
    platform::ReadLine(text, line);
    Number(line.length);
    for (uint8_t k = 0; k < line.length; ++k) Number(static_cast<uint8_t>(line.text[k]));
  }
  Number(platform::EndOfFile(text));
  platform::Close(text);
  Text("\r\n");
}

void ProbeConsole() {
  platform::ClearScreen();
  constexpr char Line[] = "Probe line";
  platform::WriteLine(Line, sizeof Line - 1);
  Text("console: ");
  for (uint16_t i = 0; i < 2 * (sizeof Line - 1) + 2; ++i)
    Number(platform::PeekByte(real_pc::TextSegment, i));
  Number(platform::PeekByte(real_pc::BiosDataSegment, 0x50));  // cursor column, page 0
  Number(platform::PeekByte(real_pc::BiosDataSegment, 0x51));  // cursor row
  Text("\r\n");
}

// The block move in the four 64 KiB segments above the program's own: the cases of the emulated
// PC's test, each result byte in turn.
void ProbeMoves() {
  const auto segment = [](uint16_t k) {
    return static_cast<uint16_t>(real_pc::ProgramSegment() + k * 0x1000);
  };
  auto clear = [&] {
    for (uint16_t k = 1; k <= 4; ++k) {
      uint16_t offset = 0;
      do platform::PokeByte(segment(k), offset++, 0);
      while (offset != 0);
    }
  };
  auto ramp = [&] {
    for (uint8_t i = 0; i < 4; ++i)
      platform::PokeByte(segment(1), static_cast<uint16_t>(0x100 + i), static_cast<uint8_t>(1 + i));
  };
  auto result = [&](uint16_t k, uint16_t offset) {
    Number(platform::PeekByte(segment(k), offset));
  };
  Text("moves: ");
  clear();
  ramp();
  platform::MoveBytes(segment(1), 0x100, segment(2), 0x10, 4);
  for (uint16_t o = 0x10; o <= 0x14; ++o) result(2, o);
  clear();
  ramp();
  platform::MoveBytes(segment(1), 0x100, segment(1), 0x101, 3);
  for (uint16_t o = 0x100; o <= 0x103; ++o) result(1, o);
  clear();
  platform::PokeByte(segment(1), 0xFFFE, 11);
  platform::PokeByte(segment(1), 0xFFFF, 12);
  platform::PokeByte(segment(1), 0x0000, 13);
  platform::PokeByte(segment(2), 0x0000, 99);
  platform::MoveBytes(segment(1), 0xFFFE, segment(3), 0x20, 3);
  for (uint16_t o = 0x20; o <= 0x22; ++o) result(3, o);
  clear();
  ramp();
  platform::MoveBytes(segment(1), 0x100, segment(3), 0xFFFF, 3);
  result(3, 0xFFFF);
  result(3, 0x0000);
  result(3, 0x0001);
  result(4, 0x0000);
  result(4, 0x0001);
  clear();
  ramp();
  platform::MoveBytes(segment(1), 0x100, segment(2), 0x10, 0);
  result(2, 0x10);
  Text("\r\n");
}

bool TailIs(const char* word) {
  uint8_t i = 0;
  while (platform::PeekByte(real_pc::ProgramSegment(), static_cast<uint16_t>(0x81 + i)) == ' ') ++i;
  for (; *word != '\0'; ++word, ++i)
    if (platform::PeekByte(real_pc::ProgramSegment(), static_cast<uint16_t>(0x81 + i)) !=
        static_cast<uint8_t>(*word))
      return false;
  return true;
}

}  // namespace

void IntroMain() {
  if (TailIs("HEAP")) {
    for (;;) platform::Allocate(1000);
  }
  if (TailIs("SHORT")) {
    platform::File file{-1, 1, false};
    platform::OpenForBlocks(file, "DATA.BIN", 1);
    uint8_t buffer[400];
    platform::BlockRead(file, buffer, sizeof buffer);
    platform::Exit(0);
  }
  if (TailIs("MODES")) {
    mode_registers::AppendModeSets(ModeResults);
    WriteResults("MODES.TXT", ModeResults);
    platform::Exit(7);
  }
  ProbeConsole();
  ProbeRandom();
  ProbeInterruptCall();
  ProbeKeys();
  ProbeHeap();
  ProbeFiles();
  ProbeMoves();
  WriteResults("RESULTS.TXT", Out);
  platform::Exit(7);
}
