// TURNS.COM: how many turns of known loops (retrace_turns.S) fit from one retrace start to the
// next, with the timer's interrupt let through and masked, written to TURNS.TXT as "name timer
// on|off turns MIN MAX SUM" over 16 frames: a frame's instructions and port delays at the speed
// it runs at. bench/dos_figures.sh runs it in DOSBox beside the emulated PC's figures.
#include "display/display.h"
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"
#include "result_file.h"

extern "C" {
uint32_t TurnsOfStatusReads();
uint32_t TurnsOfLoops();
uint32_t TurnsOfByteWrites();
uint32_t TurnsOfWordWrites();
uint32_t TurnsOfReads();
uint32_t TurnsOfMoves();
uint32_t TurnsOfKeyTests();
}

namespace {

constexpr char ResultName[] = "TURNS.TXT";
constexpr uint16_t Frames = 16;
constexpr uint16_t PicMaskPort = 0x21;  // the interrupt controller's mask: bit 0 the timer
constexpr uint8_t TimerIrq = 0x01;

struct Measurement {
  const char* name;
  uint32_t (*turns)();
};
constexpr Measurement Measurements[] = {
    {"statusreads", TurnsOfStatusReads}, {"loops", TurnsOfLoops}, {"bytewrites", TurnsOfByteWrites},
    {"wordwrites", TurnsOfWordWrites},   {"reads", TurnsOfReads}, {"moves", TurnsOfMoves},
    {"keytests", TurnsOfKeyTests},
};
constexpr size_t Count = sizeof Measurements / sizeof Measurements[0];

struct Turns {
  uint32_t min = 0xFFFFFFFF, max = 0, sum = 0;
};
Turns Results[2][Count];

}  // namespace

void IntroMain() {
  InitUnchained();
  const uint8_t mask = platform::InPort(PicMaskPort);
  for (uint8_t masked = 0; masked < 2; ++masked) {
    platform::OutPort(PicMaskPort, masked ? static_cast<uint8_t>(mask | TimerIrq) : mask);
    for (size_t i = 0; i < Count; ++i) {
      Turns& t = Results[masked][i];
      Measurements[i].turns();  // the first frame after a change of loop may start late
      for (uint16_t frame = 0; frame < Frames; ++frame) {
        const uint32_t turns = Measurements[i].turns();
        if (turns < t.min) t.min = turns;
        if (turns > t.max) t.max = turns;
        t.sum += turns;
      }
    }
  }
  platform::OutPort(PicMaskPort, mask);
  platform::TextMode(TextMode80x25);

  const uint16_t handle = bench_dos::CreateResultFile(ResultName);
  for (uint8_t masked = 0; masked < 2; ++masked) {
    for (size_t i = 0; i < Count; ++i) {
      real_pc::TextBuffer<80> line;
      line.Append(Measurements[i].name);
      line.Append(masked ? " timer off turns " : " timer on turns ");
      line.AppendNumber(Results[masked][i].min);
      line.Append(" ");
      line.AppendNumber(Results[masked][i].max);
      line.Append(" ");
      line.AppendNumber(Results[masked][i].sum);
      line.Append("\r\n");
      bench_dos::WriteResultText(handle, line);
    }
  }
  bench_dos::CloseResultFile(handle);
  platform::Exit(0);
}
