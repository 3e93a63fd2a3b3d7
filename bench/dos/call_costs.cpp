// CALLCOST.COM: the instructions the DOS build spends on the intro's routines that the emulated
// PC's cost table is made from, each counted by single-stepping it; written to CALLCOST.TXT as
// "name N" lines. bench/dos_figures.sh runs it in DOSBox; src/platform/pc/cpu_costs.h says
// how the table's figures follow from these.
#include "bobs/bobs.h"
#include "display/display.h"
#include "draw/draw.h"
#include "lights/lights.h"
#include "picture/picture.h"
#include "platform/real_pc/real_pc.h"
#include "platform/real_pc/text_buffer.h"
#include "result_file.h"
#include "scroller/scroller.h"

extern "C" {
void StepCountInstall();
void StepCountRemove();
void StepCountOn();
void StepCountOff();
extern uint32_t StepCount;
}

namespace {

constexpr char ResultName[] = "CALLCOST.TXT";
constexpr uint16_t BobWidth = 36;  // 9 groups
constexpr uint16_t BobHeight = 20;
uint8_t Mask[4 * ((BobWidth * BobHeight + 7) / 8)];

// Glyphs of our own, so the set bits of a row are known: 0 none, 1 all, 2 one a row.
constexpr uint8_t GlyphNone = 0, GlyphAll = 1, GlyphOne = 2;
uint8_t Glyphs[3 * GlyphSize];

BobImage Image;
Bob TheBob;

// Each measured routine runs through a volatile pointer, as the intro calls them: no
// inlining into the counter, no constant arguments.
using Routine = void (*)();
Routine volatile Measured = nullptr;

uint32_t Count(Routine routine) {
  Measured = routine;
  StepCountOn();
  Measured();
  StepCountOff();
  return StepCount;
}

void Nothing() {}
void Plain9x20() { Blit(3, 100, 0, 0, 160, 50, BobWidth, BobHeight, nullptr); }
void Plain9x1() { Blit(3, 100, 0, 0, 160, 50, BobWidth, 1, nullptr); }
void Plain1x20() { Blit(3, 100, 0, 0, 160, 50, 4, BobHeight, nullptr); }
void Masked9x20() { Blit(2, 100, 0, 0, 160, 50, BobWidth, BobHeight, Mask); }
void Masked9x1() { Blit(2, 100, 0, 0, 160, 50, BobWidth, 1, Mask); }
void Masked1x20() { Blit(2, 100, 0, 0, 160, 50, 4, BobHeight, Mask); }
void Line319() { DrawLine(1, 1, 319, 1, 20); }
void Line2() { DrawLine(1, 1, 2, 1, 20); }
void CharNone() { DrawChar(GlyphNone, 2, 1, 180, NoBackground); }
void CharAll() { DrawChar(GlyphAll, 2, 1, 180, NoBackground); }
void CharOne() { DrawChar(GlyphOne, 2, 1, 180, NoBackground); }
constexpr char FiveNone[] = {GlyphNone, GlyphNone, GlyphNone, GlyphNone, GlyphNone};
void TextOneNone() { DrawText(2, 1, 180, NoBackground, FiveNone, 1); }
void TextFiveNone() { DrawText(2, 1, 180, NoBackground, FiveNone, 5); }
void MoveOneBob() { MoveBob(TheBob, 0, 1, 1); }
void ChaseNoStep() {
  LedTimer = 0;
  ChaseLights();
}
void ChaseStep() {
  LedTimer = CallsPerLedStep - 1;
  ChaseLights();
}
void KeyTest() { platform::KeyAvailable(); }
void OneSetColour() { SetColour(7, 1, 2, 3); }
void PageFlipWrite() { WriteRegister(CrtcIndex, StartAddressHigh, 0x40); }
// The show's picture, decoded and drawn as the preparation draws it on each display page.
void Picture() { LoadPicture("kaax.dat", 1, 14); }
void Unchain() { InitUnchained(); }
// The show's first bob image, built as the preparation builds it: 4 x 20 x 36 pixels.
void ShowBobImage() { BuildImage(ArtTable[0].bytes, ArtRows, 3, 100, 'A', 16); }
// kaax.ovr's lines into the line table: the show's file, or whichever text the drive holds.
void TextLines() { FillTextLines(); }

struct Measurement {
  const char* name;
  Routine routine;
};
constexpr Measurement Measurements[] = {
    {"plain9x20", Plain9x20},     {"plain9x1", Plain9x1},   {"plain1x20", Plain1x20},
    {"masked9x20", Masked9x20},   {"masked9x1", Masked9x1}, {"masked1x20", Masked1x20},
    {"line319", Line319},         {"line2", Line2},         {"charnone", CharNone},
    {"charall", CharAll},         {"charone", CharOne},     {"text1none", TextOneNone},
    {"text5none", TextFiveNone},  {"movebob", MoveOneBob},  {"chasenostep", ChaseNoStep},
    {"chasestep", ChaseStep},     {"keytest", KeyTest},     {"setcolour", OneSetColour},
    {"flipwrite", PageFlipWrite}, {"picture", Picture},     {"unchain", Unchain},
    {"bobimage", ShowBobImage},   {"textlines", TextLines},
};
uint32_t Results[sizeof Measurements / sizeof Measurements[0]];

void WriteLine(uint16_t handle, const char* name, uint32_t instructions) {
  real_pc::TextBuffer<32> line;
  line.Append(name);
  line.Append(" ");
  line.AppendNumber(instructions);
  line.Append("\r\n");
  bench_dos::WriteResultText(handle, line);
}

}  // namespace

void IntroMain() {
  for (uint16_t i = 0; i < sizeof Mask; ++i) Mask[i] = static_cast<uint8_t>(i * 37);
  for (uint8_t r = 0; r < GlyphSize; ++r) {
    Glyphs[GlyphAll * GlyphSize + r] = 0xFF;
    Glyphs[GlyphOne * GlyphSize + r] = 0x10;
  }
  Image = BobImage{BobWidth, BobHeight, 2, sizeof Mask / 4, Mask, 0};
  TheBob.savePage = 3;
  TheBob.x[0] = 100;
  TheBob.y[0] = 60;
  TheBob.saveX = 0;
  TheBob.saveY = 100;
  TheBob.image = &Image;

  InitUnchained();
  FontPtr = platform::FarAddressOf(Glyphs);
  StepCountInstall();
  const uint32_t overhead = Count(Nothing);
  for (size_t i = 0; i < sizeof Measurements / sizeof Measurements[0]; ++i)
    Results[i] = Count(Measurements[i].routine) - overhead;
  StepCountRemove();
  platform::TextMode(TextMode80x25);

  const uint16_t handle = bench_dos::CreateResultFile(ResultName);
  for (size_t i = 0; i < sizeof Measurements / sizeof Measurements[0]; ++i)
    WriteLine(handle, Measurements[i].name, Results[i]);
  bench_dos::CloseResultFile(handle);
  platform::Exit(0);
}
