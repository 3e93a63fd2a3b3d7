// PASSCOST.COM: the intro itself (KAAX_PASS_COST), its frame loop single-stepped whole: for each
// of the first 205 passes, the instructions from one key test to the next, the status reads
// among them and the pass's own work, written to PASSCOST.TXT as "pass N instructions I reads R
// work W phase P" (P the text phase at the pass's end). A read that finds the status it found
// before is a further turn of the same wait: its instructions since the read before are the
// wait's, not the pass's work, and so is one turn for each read that ends or starts a wait.
// Seeded with 7 and drawn with the emulated PC's glyphs, as KAAXCHK 300 7 and kaax --seed 7
// draw. Before them, the instructions from the program's first statement to its first status
// read (the mode set, the first picture with its frame and signature) go to the line "start
// instructions I". bench/dos_figures.sh runs it in DOSBox.
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"
#include "result_file.h"
#include "show/show.h"

extern "C" {
void StepCountInstall();
void StepCountRemove();
void StepCountOn();
void StepCountPause();
void StepCountResume();
extern uint32_t StepCount;
void CheckInstallFont();
void CheckRemoveFont();
}

namespace {

constexpr char ResultName[] = "PASSCOST.TXT";
constexpr uint16_t Passes = 205;               // the text changes of passes 20-21 and 200-201
constexpr uint16_t FirstFrameLoopKeyTest = 2;  // the first is the preparation's
constexpr uint16_t InputStatus = 0x3DA;
constexpr uint16_t SpaceKey = 0x3920;

uint32_t Counts[Passes];
uint16_t Reads[Passes];
uint32_t Works[Passes];
uint32_t WaitInstructions = 0;
uint32_t LastCount = 0;
uint32_t Turn = 0;
uint8_t LastStatus = 0;
// The first text change's pass: its work between one wait and the next, wait by wait.
constexpr uint16_t TracedPass = 20;
constexpr uint16_t TracedPieces = 64;
uint32_t Pieces[TracedPieces];
uint16_t PieceCount = 0;
uint32_t PieceMark = 0;
int16_t Phases[Passes];
uint16_t KeyTests = 0;
uint16_t StatusReads = 0;
bool Counting = false;
bool Starting = true;  // from the first statement to the first status read
uint32_t StartCount = 0;
uint32_t FirstReadCount = 0;  // at the first port read: the mode set's register changes begin
bool Read = false;
uint32_t LastWaitCount = 0;  // from the preparation's last status read to its key test

void WriteResults() {
  const uint16_t handle = bench_dos::CreateResultFile(ResultName);
  real_pc::TextBuffer<80> start;
  start.Append("start instructions ");
  start.AppendNumber(StartCount);
  start.Append(" from the first read ");
  start.AppendNumber(StartCount - FirstReadCount);
  start.Append(" after the last ");
  start.AppendNumber(LastWaitCount);
  start.Append("\r\n");
  bench_dos::WriteResultText(handle, start);
  for (uint16_t pass = 0; pass < Passes; ++pass) {
    real_pc::TextBuffer<64> line;
    line.Append("pass ");
    line.AppendNumber(pass + 1u);
    line.Append(" instructions ");
    line.AppendNumber(Counts[pass]);
    line.Append(" reads ");
    line.AppendNumber(Reads[pass]);
    line.Append(" work ");
    line.AppendNumber(Works[pass]);
    line.Append(" phase ");
    line.AppendNumber(static_cast<uint16_t>(Phases[pass]));
    line.Append("\r\n");
    bench_dos::WriteResultText(handle, line);
  }
  real_pc::TextBuffer<16 * TracedPieces> pieces;
  pieces.Append("pass 20 pieces");
  for (uint16_t i = 0; i < PieceCount; ++i) {
    pieces.Append(" ");
    pieces.AppendNumber(Pieces[i]);
  }
  pieces.Append("\r\n");
  bench_dos::WriteResultText(handle, pieces);
  bench_dos::CloseResultFile(handle);
}

}  // namespace

namespace real_pc {

void CheckStart() {
  CheckInstallFont();
  StepCountInstall();
  StepCountOn();
}

bool CheckSeed(uint32_t& seed) {
  seed = 7;
  return true;
}

// Counting runs from the frame loop's first key test to the one after the last pass counted;
// each key test ends one pass's count and starts the next.
void CheckKeyTest() {
  if (KeyTests == 0) {
    StepCountPause();
    LastWaitCount = StepCount;
  }
  if (Counting) StepCountPause();
  ++KeyTests;
  if (KeyTests > FirstFrameLoopKeyTest) {
    const uint16_t pass = static_cast<uint16_t>(KeyTests - FirstFrameLoopKeyTest - 1);
    Counts[pass] = StepCount;
    Reads[pass] = StatusReads;
    Works[pass] = StepCount - WaitInstructions;
    Phases[pass] = TextPhase;
  }
  if (KeyTests == FirstFrameLoopKeyTest + Passes) {
    Counting = false;
    StepCountRemove();
    CheckRemoveFont();
    WriteResults();
    platform::Registers regs{};
    regs.set_ah(StoreKey);
    regs.cx = SpaceKey;
    platform::Interrupt(KeyboardBios, regs);
    return;
  }
  if (KeyTests >= FirstFrameLoopKeyTest) {
    StatusReads = 0;
    WaitInstructions = 0;
    LastCount = 0;
    PieceMark = 0;
    Counting = true;
    StepCountOn();
  }
}

// The preparation's reads mark its counts; the frame loop's are its passes' waits.
void PreparationStatusRead(uint16_t port) {
  if (Starting && !Read) {
    Read = true;
    FirstReadCount = StepCount;
  }
  if (Starting && port == InputStatus) {
    StepCountPause();
    StartCount = StepCount;
    Starting = false;
  }
  // Each of the preparation's status reads starts the count to its key test again.
  if (!Starting && KeyTests == 0 && port == InputStatus) StepCountOn();
}

void CheckStatusRead(uint16_t port, uint8_t value) {
  if (!Counting) return PreparationStatusRead(port);
  StepCountPause();
  if (port == InputStatus) {
    ++StatusReads;
    const uint32_t since = StepCount - LastCount;
    if (value == LastStatus) {
      Turn = since;
      WaitInstructions += since;
    } else {
      WaitInstructions += Turn;
      // A new wait or a new status in one: the work since the last is one piece.
      if (KeyTests == FirstFrameLoopKeyTest + TracedPass - 1 && PieceCount < TracedPieces) {
        const uint32_t work = StepCount - WaitInstructions;
        Pieces[PieceCount++] = work - PieceMark;
        PieceMark = work;
      }
    }
    LastStatus = value;
    LastCount = StepCount;
  }
  StepCountResume();
}

// Each pass's phase is read from the frame loop itself, beside its count.
void CheckTextChangePass() {}

void CheckEnd() {}

}  // namespace real_pc
