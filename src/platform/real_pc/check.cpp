// The check variant KAAXCHK.COM (built with KAAX_CHECK): run as KAAXCHK PASSES SEED FILE [SUMS],
// it seeds the random numbers with SEED, dumps display memory to FILE after PASSES frame-loop
// passes, presses a key and appends the text screen when the program ends; with SUMS it writes
// a line of pass sums there after every pass up to the dump. The timing is check_timing.cpp's.
// The boot floppy's check variant is the same, its command line written on the disk by kaaxtool
// and its files sent out on QEMU's debug console (src/platform/real_pc/boot/check_port.cpp).
#ifdef KAAX_CHECK

#include "platform/real_pc/check.h"
#include "platform/dump_layout.h"
#include "platform/pc/vga/ports.h"
#include "platform/real_pc/real_pc.h"

// check_font.S: the emulated PC's 8x8 glyphs behind INT 10h AX=1130h BH=03h while the program runs.
extern "C" void CheckInstallFont();
extern "C" void CheckRemoveFont();

namespace {

// ---- The dump and the pass sums: their layout is dump_layout's, the same as kaax's -----------
constexpr uint16_t PlaneHalf = dump_layout::PlaneBytes / 2;  // a plane goes out in two writes
constexpr uint16_t DacBytes = dump_layout::DacBytes;
constexpr uint16_t TextBufferBytes = dump_layout::TextBytes;

// The VGA's ports are the emulated PC's names for them; the registers are the check's own.
using namespace pc::vga::ports;
constexpr uint8_t ReadMapSelect = 0x04;
constexpr uint8_t StartAddressHigh = 0x0C;
constexpr uint8_t StartAddressLow = 0x0D;
constexpr uint16_t VideoSegment = 0xA000;

constexpr uint16_t SpaceKey = dump_layout::SpaceScanCode << 8 | dump_layout::SpaceCharacter;

constexpr uint8_t NameBytes = 13;  // 8.3 and the terminating 0
uint16_t DumpAfterPasses = 0;
uint32_t Seed = 0;
char DumpName[NameBytes];
char SumsName[NameBytes];  // empty: no pass sums
int16_t DumpHandle = -1;
int16_t SumsHandle = -1;
uint8_t DacTable[DacBytes];
uint16_t KeyTests = 0;  // all of the program's, from the first
bool Ending = false;    // a failure while ending must not end twice

[[noreturn]] void Usage() {
  constexpr char Text[] = "Usage: KAAXCHK PASSES SEED FILE [SUMS]";
  platform::WriteLine(Text, sizeof Text - 1);
  platform::Exit(1);
}

// ---- The command tail, at PSP:0080 (length) and PSP:0081 ------------------------------------
constexpr uint16_t CommandTailLength = 0x80;
constexpr uint16_t CommandTail = 0x81;

struct TailReader {
  uint8_t length;
  uint8_t position;

  char Peek() const {
    return position < length
               ? static_cast<char>(platform::PeekByte(
                     real_pc::ProgramSegment(), static_cast<uint16_t>(CommandTail + position)))
               : '\0';
  }
  void SkipSpaces() {
    while (Peek() == ' ' || Peek() == '\t') ++position;
  }
  uint32_t Number() {
    SkipSpaces();
    if (Peek() < '0' || Peek() > '9') Usage();
    uint32_t value = 0;
    while (Peek() >= '0' && Peek() <= '9')
      value = value * 10 + static_cast<uint32_t>(Peek() - '0'), ++position;
    return value;
  }
  // The next word, up to NameBytes - 1 characters; empty at the end of the tail.
  void Name(char (&name)[NameBytes]) {
    SkipSpaces();
    uint8_t count = 0;
    while (Peek() != '\0' && Peek() != ' ' && Peek() != '\t' && Peek() != '\r') {
      if (count == NameBytes - 1) Usage();
      name[count++] = Peek();
      ++position;
    }
    name[count] = '\0';
  }
};

// The selected plane's 64 KiB at A000:0000, hashed as 16384 words: the loop is the dump's read
// of every byte, four at a time, and ends when SI wraps to 0.
uint32_t HashSelectedPlane() {
  uint32_t h = dump_layout::HashStart;
  uint16_t offset = 0;
  uint32_t word;
  asm volatile(
      "movw %[segment], %%fs\n"
      "1:\n\t"
      "movl %%fs:(%%si), %[word]\n\t"
      "xorl %[word], %[h]\n\t"
      "imull %[prime], %[h], %[h]\n\t"
      "addw $4, %%si\n\t"
      "jnz 1b"
      : [h] "+r"(h), "+S"(offset), [word] "=&r"(word)
      : [segment] "r"(VideoSegment), [prime] "i"(dump_layout::HashPrime)
      : "cc", "memory");
  return h;
}

// The plane reads go through Read Map Select, which comes back as the program left it.
template <typename ReadPlane>
void ForEachPlane(ReadPlane readPlane) {
  platform::OutPort(GraphicsIndexPort, ReadMapSelect);
  const uint8_t readMap = platform::InPort(GraphicsDataPort);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    platform::OutPortWord(GraphicsIndexPort, static_cast<uint16_t>(ReadMapSelect | plane << 8));
    readPlane(plane);
  }
  platform::OutPortWord(GraphicsIndexPort, static_cast<uint16_t>(ReadMapSelect | readMap << 8));
}

void ReadDac() {
  platform::OutPort(DacReadIndexPort, 0);
  for (uint8_t& level : DacTable) level = platform::InPort(DacDataPort);
}

void ReadStartAddress(uint8_t (&start)[dump_layout::StartAddressBytes]) {
  platform::OutPort(CrtcIndexColourPort, StartAddressHigh);
  start[0] = platform::InPort(CrtcDataColourPort);
  platform::OutPort(CrtcIndexColourPort, StartAddressLow);
  start[1] = platform::InPort(CrtcDataColourPort);
}

// Display memory as the CPU reads it, so the dump shows what the card holds, not what the
// program meant to write.
void DumpDisplay() {
  DumpHandle = check::Create(DumpName);
  ForEachPlane([](uint8_t) {
    check::Write(DumpHandle, VideoSegment, 0, PlaneHalf);
    check::Write(DumpHandle, VideoSegment, PlaneHalf, PlaneHalf);
  });
  ReadDac();
  check::WriteNear(DumpHandle, DacTable, DacBytes);
  uint8_t start[dump_layout::StartAddressBytes];
  ReadStartAddress(start);
  check::WriteNear(DumpHandle, start, sizeof start);
}

void WritePassSums(uint16_t passes) {
  dump_layout::PassSums sums{};
  sums.passes = passes;
  ForEachPlane([&sums](uint8_t plane) { sums.planes[plane] = HashSelectedPlane(); });
  ReadDac();
  uint32_t h = dump_layout::HashStart;
  for (uint16_t i = 0; i < DacBytes; i = static_cast<uint16_t>(i + 4)) {
    const uint32_t word =
        static_cast<uint32_t>(DacTable[i]) | static_cast<uint32_t>(DacTable[i + 1]) << 8 |
        static_cast<uint32_t>(DacTable[i + 2]) << 16 | static_cast<uint32_t>(DacTable[i + 3]) << 24;
    h = dump_layout::HashStep(h, word);
  }
  sums.dac = h;
  ReadStartAddress(sums.start);
  char line[dump_layout::SumsLineBytes];
  dump_layout::FormatSumsLine(sums, line);
  check::WriteNear(SumsHandle, line, sizeof line);
}

}  // namespace

namespace real_pc {

void CheckStart() {
  TailReader tail{platform::PeekByte(ProgramSegment(), CommandTailLength), 0};
  const uint32_t passes = tail.Number();
  if (passes > 0xFFF0) Usage();
  DumpAfterPasses = static_cast<uint16_t>(passes);
  Seed = tail.Number();
  tail.Name(DumpName);
  if (DumpName[0] == '\0') Usage();
  tail.Name(SumsName);
  if (SumsName[0] != '\0') SumsHandle = check::Create(SumsName);
  check::TimingStart();
  CheckInstallFont();
}

bool CheckSeed(uint32_t& seed) {
  seed = Seed;
  return true;
}

// The pass sums from the frame loop's first key test to the dump's, then the dump and a Space.
void CheckKeyTest() {
  ++KeyTests;
  check::TimingKeyTest(KeyTests);
  const uint16_t first = dump_layout::KeyTestOfDump(0);
  const uint16_t dump = static_cast<uint16_t>(dump_layout::KeyTestOfDump(DumpAfterPasses));
  if (SumsHandle >= 0 && KeyTests >= first && KeyTests <= dump)
    WritePassSums(static_cast<uint16_t>(KeyTests - first));
  if (KeyTests == dump) {
    DumpDisplay();
    platform::Registers regs{};
    regs.set_ah(StoreKey);
    regs.cx = SpaceKey;
    platform::Interrupt(KeyboardBios, regs);
  }
}

void CheckStatusRead(uint16_t port, uint8_t value) { check::TimingStatusRead(port, value); }

void CheckTextChangePass() { check::TimingTextChangePass(); }

void CheckEnd() {
  if (Ending) return;
  Ending = true;
  CheckRemoveFont();
  if (DumpHandle >= 0) {
    check::Write(DumpHandle, TextSegment, 0, TextBufferBytes);
    const int16_t handle = DumpHandle;
    DumpHandle = -1;
    check::Close(handle);
  }
  if (SumsHandle >= 0) {
    const int16_t handle = SumsHandle;
    SumsHandle = -1;
    check::Close(handle);
  }
  check::TimingEnd();
}

}  // namespace real_pc

#endif  // KAAX_CHECK
