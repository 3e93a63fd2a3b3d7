// The show's preparation: the picture with frame and signature on pages 0 and 1, its slide into
// view, the five bob images in pages 2 and 3, and the six bobs placed on both display pages.
#include "show/show.h"

#include "bobs/bobs.h"
#include "display/display.h"
#include "draw/draw.h"
#include "lights/lights.h"
#include "picture/picture.h"
#include "platform/platform.h"

BobImage* ImageSlots[BobCount];
Bob* Bobs[BobCount];
BobMotion Motions[BobCount];

namespace {

constexpr char PictureFile[] = "kaax.dat";
constexpr uint16_t PictureLeft = 1;
constexpr uint16_t PictureTop = 14;
constexpr uint8_t FrameColour = 250;
constexpr int16_t FrameLeft = 1;  // the frame runs round the picture, one row above it
constexpr int16_t FrameTop = 13;
constexpr int16_t FrameRight = 319;
constexpr int16_t FrameBottom = 199;
constexpr char Signature[] = "MARVOKS";
constexpr int16_t SignatureX = 260;
constexpr int16_t SignatureY = 191;
constexpr uint8_t SignatureColour = 220;
constexpr uint16_t SlideSteps = 80;  // two rows a step: the picture comes in from 160 rows down

// The images in building order, and which of them each bob wears.
struct ImagePlan {
  uint8_t block;  // index into ArtTable
  uint8_t page;
  int16_t top;
  char firstChar;
  uint8_t colourBase;
};
constexpr ImagePlan Images[] = {
    {1, 2, 0, 'A', 150},  // K
    {2, 3, 0, 'A', 60},   // A, worn twice
    {0, 3, 30, 'A', 60},  // X
    {3, 2, 40, 'A', 50},  // ARE / PROUD / TO
    {4, 2, 80, 'F', 30},  // PRE / SENT
};
constexpr uint8_t ImageOfBob[BobCount] = {0, 1, 1, 2, 3, 4};

// The save slots lie in page 3 below its two images (rows 0-49), so no saved background ever
// lands on an image copy that a bob draws from.
constexpr uint8_t SavePage = 3;
constexpr int16_t SlotColumnStep = 100;
constexpr int16_t SlotFirstRow = 60;
constexpr int16_t SlotRowStep = 30;

constexpr int16_t BobColumnStep = 53;
constexpr int16_t BobFirstColumn = 6;
constexpr uint16_t StartRows = 160;  // a bob's first row is random in 0..159
constexpr uint16_t Speeds = 4;       // and its speed 1..4 rows a frame

void DrawFramedPicture(uint16_t page) {
  SetDrawPage(page);
  LoadPicture(PictureFile, PictureLeft, PictureTop);
  DrawLine(FrameLeft, FrameTop, FrameRight, FrameTop, FrameColour);
  DrawLine(FrameLeft, FrameBottom, FrameRight, FrameBottom, FrameColour);
  DrawLine(FrameLeft, FrameTop, FrameLeft, FrameBottom, FrameColour);
  DrawLine(FrameRight, FrameTop, FrameRight, FrameBottom, FrameColour);
  DrawText(SignatureX, SignatureY, SignatureColour, NoBackground, Signature, sizeof Signature - 1);
}

}  // namespace

void PrepareShow() {
  platform::SeedRandom();
  ScrollX = 0;
  ScrollY = 0;

  ScreenOff();
  DrawFramedPicture(0);
  for (uint16_t step = 0; step < SlideSteps; ++step) ScrollDown();
  ScreenOn();
  for (uint16_t step = 0; step < SlideSteps; ++step) ScrollUp();
  DrawFramedPicture(1);

  BobImage* built[sizeof Images / sizeof Images[0]];
  for (size_t k = 0; k < sizeof Images / sizeof Images[0]; ++k) {
    const ImagePlan& plan = Images[k];
    built[k] = BuildImage(ArtTable[plan.block].bytes, ArtRows, plan.page, plan.top, plan.firstChar,
                          plan.colourBase);
  }
  for (uint8_t i = 0; i < BobCount; ++i) ImageSlots[i] = built[ImageOfBob[i]];

  // The first text change comes in pass 20, the first light step in pass 1.
  TextPhase = 2;
  FrameCount = 160;
  LineIndex = 0;
  LedTimer = 29;
  LedStep = 0;
  SetColour(BandColour, 0, 0, 0);

  // Page 1 starts half a page step behind page 0. A random row below the step would put page
  // 1's rectangle above the page; it starts at row 0 instead, which its first move reflects.
  for (int16_t i = 1; i <= BobCount; ++i) {
    Bob* bob = CreateBob(ImageSlots[i - 1], SavePage, static_cast<int16_t>(i % 3 * SlotColumnStep),
                         static_cast<int16_t>(SlotFirstRow + i / 3 * SlotRowStep));
    Bobs[i - 1] = bob;
    const int16_t dx = 0;
    const int16_t dy = static_cast<int16_t>(1 + platform::Random(Speeds));
    const int16_t stepX = static_cast<int16_t>(2 * dx);
    const int16_t stepY = static_cast<int16_t>(2 * dy);
    Motions[i - 1] = BobMotion{bob, {stepX, stepX}, {stepY, stepY}};
    const int16_t x = static_cast<int16_t>(BobColumnStep * (i - 1) + BobFirstColumn);
    const int16_t y = static_cast<int16_t>(platform::Random(StartRows));
    const int16_t behind = static_cast<int16_t>(y - dy < 0 ? 0 : y - dy);
    PlaceBob(*bob, x, y, static_cast<int16_t>(x - dx), behind);
  }

  if (platform::KeyAvailable()) platform::ReadKey();
}
