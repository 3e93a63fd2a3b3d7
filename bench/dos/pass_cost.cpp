// PASSCOST.COM: the intro itself (KAAX_PASS_COST), its frame loop single-stepped whole: for each
// of the first 205 passes, the instructions from one key test to the next, the status reads
// among them and the pass's own work, written to PASSCOST.TXT as "pass N instructions I reads R
// work W phase P" (P the text phase at the pass's end). A read that finds the status it found
// before is a further turn of the same wait: its instructions since the read before are the
// wait's, not the pass's work, and so is one turn for each read that ends or starts a wait.
// Seeded with 7 and drawn with the emulated PC's glyphs, as KAAXCHK 300 7 and kaax --seed 7
// draw. Before them, the instructions from the program's first statement to its first status
// read (the mode set, the first picture with its frame and signature) go to the line "start
// instructions I". The count comes from the single-step trap alone (step_watch.S), with no hook
// of ours in the frame loop (KAAX_STEP_WATCH): its code, and so its count, are KAAX.COM's.
// bench/dos_figures.sh runs it in DOSBox.
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"
#include "result_file.h"
#include "show/show.h"

extern "C" {
void StepWatchInstall();
void StepWatchRemove();
extern uint32_t StepWatchCount;
extern uint32_t StepWatchCaller;
extern uint16_t StepWatchPort;
extern uint8_t StepWatchValue;
extern bool StepWatchStop;
void CheckInstallFont();
void CheckRemoveFont();
}

namespace {

constexpr char ResultName[] = "PASSCOST.TXT";
constexpr uint16_t Passes = 205;  // the text changes of passes 20-21 and 200-201
constexpr uint16_t InputStatus = 0x3DA;
constexpr uint16_t SpaceKey = 0x3920;

uint32_t Counts[Passes];
uint16_t Reads[Passes];
uint32_t Works[Passes];
int16_t Phases[Passes];
uint16_t PassesCounted = 0;

// The waits, summed from the first status read on.
uint32_t WaitInstructions = 0;
uint32_t StatusReads = 0;
uint32_t LastCount = 0;  // at the last status read or pass start
uint32_t Turn = 0;
uint8_t LastStatus = 0;

// The first text change's pass: its work between one wait and the next, wait by wait.
constexpr uint16_t TracedPass = 20;
constexpr uint16_t TracedPieces = 64;
uint32_t Pieces[TracedPieces];
uint16_t PieceCount = 0;
uint32_t PieceMark = 0;

bool Starting = true;  // from the first statement to the first status read
uint32_t StartCount = 0;
uint32_t FirstReadCount = 0;  // at the first port read: the mode set's register changes begin
bool Read = false;
uint32_t LastStatusReadCount = 0;
uint32_t LastWaitCount = 0;  // from the preparation's last status read to its key test

// The keyboard BIOS's key test is also how the lights are set (the blink before the show and
// the chase in it), from other call sites: the frame loop's key test is the site called again
// with status reads between, and its first call, right after the preparation's key test,
// begins the first pass.
struct Site {
  uint32_t caller;
  uint32_t count;  // at its last call: the instructions, status reads and wait so far
  uint32_t reads;
  uint32_t wait;
  bool called;
  uint32_t before_first;  // the preparation's key test before the site's first call
  uint32_t read_before_first;
};
constexpr uint16_t MaxSites = 8;
Site Sites[MaxSites];
uint16_t SiteCount = 0;
const Site* FrameLoopSite = nullptr;
uint32_t LastCallCount = 0;  // at the key BIOS's last call, and the last status read before it
uint32_t ReadBeforeLastCall = 0;

Site& SiteOf(uint32_t caller) {
  for (uint16_t i = 0; i < SiteCount; ++i) {
    if (Sites[i].caller == caller) return Sites[i];
  }
  Site& site = Sites[SiteCount < MaxSites ? SiteCount++ : MaxSites - 1];
  site = Site{caller, 0, 0, 0, false, LastCallCount, ReadBeforeLastCall};
  return site;
}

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
  for (uint16_t pass = 0; pass < PassesCounted; ++pass) {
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

// A pass ends at `now`, at the key test that began it being `start`.
void CountPass(const Site& start, uint32_t now) {
  const uint16_t pass = PassesCounted++;
  Counts[pass] = now - start.count;
  Reads[pass] = static_cast<uint16_t>(StatusReads - start.reads);
  Works[pass] = Counts[pass] - (WaitInstructions - start.wait);
  Phases[pass] = TextPhase;
}

}  // namespace

namespace real_pc {

void CheckStart() {
  CheckInstallFont();
  StepWatchInstall();
}

bool CheckSeed(uint32_t& seed) {
  seed = 7;
  return true;
}

void CheckEnd() {
  StepWatchRemove();
  CheckRemoveFont();
  WriteResults();
}

}  // namespace real_pc

// A call of the keyboard BIOS's key test, from StepWatchCaller. The frame loop's each end a pass
// and begin the next; after the last pass counted the trap goes off and a key ends the show.
extern "C" void StepWatchKeyTest() {
  const uint32_t now = StepWatchCount;
  Site& site = SiteOf(StepWatchCaller);
  if (FrameLoopSite == nullptr && site.called && StatusReads != site.reads) {
    FrameLoopSite = &site;
    LastWaitCount = site.before_first - site.read_before_first;
  }
  const bool pass_ends = &site == FrameLoopSite;
  if (pass_ends) CountPass(site, now);
  if (pass_ends || FrameLoopSite == nullptr) {
    LastCount = now;
    PieceMark = 0;
  }
  site.count = now;
  site.reads = StatusReads;
  site.wait = WaitInstructions;
  site.called = true;
  LastCallCount = now;
  ReadBeforeLastCall = LastStatusReadCount;
  if (PassesCounted == Passes) {
    StepWatchStop = true;
    platform::Registers regs{};
    regs.set_ah(real_pc::StoreKey);
    regs.cx = SpaceKey;
    platform::Interrupt(real_pc::KeyboardBios, regs);
  }
}

// A port read; a status read is a further turn of a wait when it finds what the read before
// found.
extern "C" void StepWatchPortRead() {
  const uint32_t now = StepWatchCount;
  if (!Read) {
    Read = true;
    FirstReadCount = now;
  }
  if (StepWatchPort != InputStatus) return;
  if (Starting) {
    StartCount = now;
    Starting = false;
  }
  LastStatusReadCount = now;
  ++StatusReads;
  const uint32_t since = now - LastCount;
  const uint8_t value = StepWatchValue;
  if (value == LastStatus) {
    Turn = since;
    WaitInstructions += since;
  } else {
    WaitInstructions += Turn;
    // A new wait or a new status in one: the work since the last is one piece.
    if (FrameLoopSite != nullptr && PassesCounted == TracedPass - 1 && PieceCount < TracedPieces) {
      const uint32_t work = (now - FrameLoopSite->count) - (WaitInstructions - FrameLoopSite->wait);
      Pieces[PieceCount++] = work - PieceMark;
      PieceMark = work;
    }
  }
  LastStatus = value;
  LastCount = now;
}
