// The check variant KAAXCHK.COM (built with KAAX_CHECK): run as KAAXCHK PASSES SEED FILE, it seeds
// the random numbers with SEED, dumps display memory to FILE after PASSES frame-loop passes,
// presses a key, appends the text screen when the program ends, and counts missed retraces, those
// of the text changes apart from the others.
#ifdef KAAX_CHECK

#include "platform/dos/dos.h"
#include "platform/dump_layout.h"
#include "show/show.h"

// check_font.S: the emulated PC's 8x8 glyphs behind INT 10h AX=1130h BH=03h while the program runs.
extern "C" void CheckInstallFont();
extern "C" void CheckRemoveFont();

namespace {

// ---- The dump: its layout is dump_layout's, the same as kaax --dump's ---------------------
constexpr uint16_t PlaneHalf = dump_layout::PlaneBytes / 2;   // a plane goes out in two writes
constexpr uint16_t DacBytes = dump_layout::DacBytes;
constexpr uint16_t TextBufferBytes = dump_layout::TextBytes;

constexpr uint16_t GraphicsIndex = 0x3CE;  // Graphics Controller; data at 3CFh
constexpr uint16_t GraphicsData = 0x3CF;
constexpr uint8_t ReadMapSelect = 0x04;
constexpr uint16_t DacReadIndex = 0x3C7;
constexpr uint16_t DacData = 0x3C9;
constexpr uint16_t CrtcIndex = 0x3D4;
constexpr uint16_t CrtcData = 0x3D5;
constexpr uint8_t StartAddressHigh = 0x0C;
constexpr uint8_t StartAddressLow = 0x0D;
constexpr uint16_t VideoSegment = 0xA000;

constexpr uint16_t SpaceKey = dump_layout::SpaceScanCode << 8 | dump_layout::SpaceCharacter;
constexpr uint8_t ErrorDiskWrite = 101;    // DOS wrote fewer bytes than asked: the disk is full

// ---- The timer: channel 0 of the PIT as a clock of 1.193182 MHz -----------------------------
// Set to mode 2 with the BIOS's divisor 65536, so it counts down by one and the timer ticks
// keep their rate; mode 3, the BIOS's, counts by two and cannot be read as one clock.
constexpr uint16_t PitControl = 0x43;
constexpr uint16_t PitChannel0 = 0x40;
constexpr uint8_t Channel0Mode2 = 0x34;    // channel 0, low then high byte, mode 2, binary
constexpr uint8_t Channel0Mode3 = 0x36;    // the BIOS's setting: mode 3
constexpr uint8_t LatchChannel0 = 0x00;
// One frame of the VGA's 70 Hz modes in PIT counts: 1193182 / 70.086.
constexpr uint32_t FrameCounts = 17025;

constexpr uint16_t InputStatus = 0x3DA;
constexpr uint8_t VerticalRetrace = 0x08;

uint16_t DumpAfterPasses = 0;
uint32_t Seed = 0;
char DumpName[13];           // 8.3 and the terminating 0
int16_t DumpHandle = -1;
uint8_t DacTable[DacBytes];

uint16_t KeyTests = 0;       // all of the program's, from the first
bool InFrameLoop = false;
bool LastReadInRetrace = false;
bool HaveRetraceStart = false;
uint32_t LastRetraceStart = 0;
bool PassMissed = false;
uint16_t PassMissedRetraces = 0;
bool Ending = false;         // a failure while ending must not end twice

// A text change's two passes wait on retraces for their scroll steps and draw the text pixel
// by pixel, by design; every other pass must fit its frame. The frame loop's TextPhase is below
// steady at the start or the end of each of the two, and at neither in any other pass.
constexpr int16_t TextSteady = 2;
int16_t TextPhaseAtPassStart = TextSteady;

// The passes of one kind, how many of them missed a retrace, and the retraces that went by unseen.
struct PassTiming {
  uint16_t passes;
  uint16_t missed;
  uint16_t retraces;

  void Count(bool missedOne, uint16_t unseen) {
    ++passes;
    if (missedOne) ++missed;
    retraces = static_cast<uint16_t>(retraces + unseen);
  }
};
PassTiming TextChangeTiming = {};
PassTiming OtherTiming = {};

uint32_t PitTime() {
  for (;;) {
    const uint16_t ticks = platform::PeekWord(dos::BiosDataSegment, dos::TimerTicks);
    platform::OutPort(PitControl, LatchChannel0);
    const uint8_t low = platform::InPort(PitChannel0);
    const uint8_t high = platform::InPort(PitChannel0);
    // A timer interrupt between the two tick reads would pair a count with the wrong tick.
    if (platform::PeekWord(dos::BiosDataSegment, dos::TimerTicks) != ticks) continue;
    const auto count = static_cast<uint16_t>(low | high << 8);
    return static_cast<uint32_t>(ticks) << 16 | static_cast<uint16_t>(0 - count);
  }
}

void SetPitMode(uint8_t mode) {
  platform::OutPort(PitControl, mode);
  platform::OutPort(PitChannel0, 0);
  platform::OutPort(PitChannel0, 0);
}

[[noreturn]] void Usage() {
  constexpr char Text[] = "Usage: KAAXCHK PASSES SEED FILE";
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
    return position < length ? static_cast<char>(platform::PeekByte(dos::ProgramSegment(),
                                                                    static_cast<uint16_t>(CommandTail + position)))
                             : '\0';
  }
  void SkipSpaces() {
    while (Peek() == ' ' || Peek() == '\t') ++position;
  }
  uint32_t Number() {
    SkipSpaces();
    if (Peek() < '0' || Peek() > '9') Usage();
    uint32_t value = 0;
    while (Peek() >= '0' && Peek() <= '9') value = value * 10 + static_cast<uint32_t>(Peek() - '0'), ++position;
    return value;
  }
};

void WriteOut(uint16_t segment, uint16_t offset, uint16_t count) {
  platform::Registers regs = dos::DosRegisters(dos::WriteFile);
  regs.bx = static_cast<uint16_t>(DumpHandle);
  regs.cx = count;
  regs.ds = segment;
  regs.dx = offset;
  dos::CallDos(regs);
  if (regs.ax != count) platform::RunTimeError(ErrorDiskWrite);
}

// Display memory as the CPU reads it, so the dump shows what the card holds, not what the
// program meant to write.
void DumpDisplay() {
  platform::Registers regs = dos::DosRegisters(dos::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(DumpName));
  dos::CallDos(regs);
  DumpHandle = static_cast<int16_t>(regs.ax);

  platform::OutPort(GraphicsIndex, ReadMapSelect);
  const uint8_t readMap = platform::InPort(GraphicsData);
  for (uint8_t plane = 0; plane < 4; ++plane) {
    platform::OutPortWord(GraphicsIndex, static_cast<uint16_t>(ReadMapSelect | plane << 8));
    WriteOut(VideoSegment, 0, PlaneHalf);
    WriteOut(VideoSegment, PlaneHalf, PlaneHalf);
  }
  platform::OutPortWord(GraphicsIndex, static_cast<uint16_t>(ReadMapSelect | readMap << 8));

  platform::OutPort(DacReadIndex, 0);
  for (uint8_t& level : DacTable) level = platform::InPort(DacData);
  WriteOut(dos::ProgramSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(DacTable)), DacBytes);

  uint8_t start[dump_layout::StartAddressBytes];
  platform::OutPort(CrtcIndex, StartAddressHigh);
  start[0] = platform::InPort(CrtcData);
  platform::OutPort(CrtcIndex, StartAddressLow);
  start[1] = platform::InPort(CrtcData);
  WriteOut(dos::ProgramSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(start)), sizeof start);
}

// The timing figures as text, put together before they are written.
struct LineBuilder {
  char line[3 * 56];   // three lines of at most 56 characters, numbers of five digits
  uint8_t length = 0;

  void Text(const char* s) {
    while (*s != '\0') line[length++] = *s++;
  }
  void Number(uint16_t value) {
    char digits[5];
    uint8_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value = static_cast<uint16_t>(value / 10);
    } while (value != 0);
    while (count > 0) line[length++] = digits[--count];
  }
  void Timing(const char* what, const PassTiming& timing) {
    Text(what);
    Number(timing.passes);
    Text(" missed ");
    Number(timing.missed);
    Text(" retraces ");
    Number(timing.retraces);
    Text("\r\n");
  }
};

// Three lines for the timing figures: all passes, the text changes' and the others', each as
// "passes N missed M retraces R".
void WriteTiming() {
  constexpr char TimingName[] = "KAAXTIME.TXT";
  platform::Registers regs = dos::DosRegisters(dos::CreateFile);
  regs.dx = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(TimingName));
  platform::Interrupt(dos::DosServices, regs);
  if (regs.flags & platform::CarryFlag) return;
  const int16_t saved = DumpHandle;
  DumpHandle = static_cast<int16_t>(regs.ax);

  const PassTiming all = {static_cast<uint16_t>(TextChangeTiming.passes + OtherTiming.passes),
                          static_cast<uint16_t>(TextChangeTiming.missed + OtherTiming.missed),
                          static_cast<uint16_t>(TextChangeTiming.retraces + OtherTiming.retraces)};
  LineBuilder out;
  out.Timing("passes ", all);
  out.Timing("text changes: passes ", TextChangeTiming);
  out.Timing("elsewhere: passes ", OtherTiming);
  WriteOut(dos::ProgramSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(out.line)), out.length);

  regs = dos::DosRegisters(dos::CloseFile);
  regs.bx = static_cast<uint16_t>(DumpHandle);
  platform::Interrupt(dos::DosServices, regs);
  DumpHandle = saved;
}

}  // namespace

namespace dos {

void CheckStart() {
  TailReader tail{platform::PeekByte(ProgramSegment(), CommandTailLength), 0};
  const uint32_t passes = tail.Number();
  if (passes > 0xFFF0) Usage();
  DumpAfterPasses = static_cast<uint16_t>(passes);
  Seed = tail.Number();
  tail.SkipSpaces();
  uint8_t length = 0;
  while (tail.Peek() != '\0' && tail.Peek() != ' ' && tail.Peek() != '\r') {
    if (length == sizeof DumpName - 1) Usage();
    DumpName[length++] = tail.Peek();
    ++tail.position;
  }
  if (length == 0) Usage();
  DumpName[length] = '\0';
  SetPitMode(Channel0Mode2);
  CheckInstallFont();
}

bool CheckSeed(uint32_t& seed) {
  seed = Seed;
  return true;
}

void CheckKeyTest() {
  ++KeyTests;
  if (KeyTests == dump_layout::KeyTestsBeforeFrameLoop + 1) {
    InFrameLoop = true;
    HaveRetraceStart = false;   // the preparation's last wait is no measure for the first pass
  } else if (InFrameLoop) {
    const bool textChange = TextPhaseAtPassStart < TextSteady || TextPhase < TextSteady;
    (textChange ? TextChangeTiming : OtherTiming).Count(PassMissed, PassMissedRetraces);
  }
  TextPhaseAtPassStart = TextPhase;
  PassMissed = false;
  PassMissedRetraces = 0;
  if (KeyTests == dump_layout::KeyTestOfDump(DumpAfterPasses)) {
    DumpDisplay();
    platform::Registers regs{};
    regs.set_ah(StoreKey);
    regs.cx = SpaceKey;
    platform::Interrupt(KeyboardBios, regs);
  }
}

// A retrace start is the first of the program's status reads to find the retrace bit set.
void CheckStatusRead(uint16_t port, uint8_t value) {
  if (port != InputStatus) return;
  const bool inRetrace = (value & VerticalRetrace) != 0;
  if (inRetrace && !LastReadInRetrace && InFrameLoop) {
    const uint32_t now = PitTime();
    if (HaveRetraceStart) {
      const uint32_t frames = (now - LastRetraceStart + FrameCounts / 2) / FrameCounts;
      if (frames >= 2 && frames < 0x8000) {
        PassMissed = true;
        PassMissedRetraces = static_cast<uint16_t>(PassMissedRetraces + frames - 1);
      }
    }
    LastRetraceStart = now;
    HaveRetraceStart = true;
  }
  LastReadInRetrace = inRetrace;
}

void CheckEnd() {
  if (Ending) return;
  Ending = true;
  CheckRemoveFont();
  SetPitMode(Channel0Mode3);
  if (DumpHandle >= 0) {
    WriteOut(TextSegment, 0, TextBufferBytes);
    platform::Registers regs = DosRegisters(CloseFile);
    regs.bx = static_cast<uint16_t>(DumpHandle);
    DumpHandle = -1;
    CallDos(regs);
  }
  WriteTiming();
}

}  // namespace dos

#endif  // KAAX_CHECK
