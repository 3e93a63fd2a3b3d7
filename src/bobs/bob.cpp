// The bob instances: a position and a background slot per display page, and the three latch
// copies that keep them in step - restore the old background, save the new, draw the art.
#include "bobs/bobs.h"

#include "display/display.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t GroupAlignment = 3;  // x mod 4: which pre-shifted block a column needs

uint16_t SlotColumn(const Bob& bob, uint8_t page) {
  return static_cast<uint16_t>(bob.saveX + page * bob.image->width);
}

}  // namespace

Bob* CreateBob(BobImage* image, uint8_t savePage, int16_t saveX, int16_t saveY) {
  Bob* bob = static_cast<Bob*>(platform::Allocate(sizeof(Bob)));
  bob->savePage = savePage;
  bob->saveX = saveX;
  bob->saveY = saveY;
  bob->image = image;
  return bob;
}

// Nothing is restored first: whatever the slot held before is overwritten.
void PlaceBob(Bob& bob, int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
  bob.x[0] = x0;
  bob.y[0] = y0;
  bob.x[1] = x1;
  bob.y[1] = y1;
  SaveBackground(bob, 0);
  SaveBackground(bob, 1);
  DrawBob(bob, 0);
  DrawBob(bob, 1);
}

// One reflection per axis: a step smaller than the band always lands inside it. The right-hand
// mirror is about 320 - w, so a bob that reaches 320 - w stays there and still reports the edge;
// the others mirror about the bound itself.
uint8_t MoveBob(Bob& bob, uint8_t page, int16_t dx, int16_t dy) {
  const int16_t w = bob.image->width;
  const int16_t rows = bob.image->rows;
  uint8_t flags = 0;

  int16_t nx = static_cast<int16_t>(bob.x[page] + dx);
  if (nx < BandLeft) {
    nx = static_cast<int16_t>(-nx);
    flags = LeftEdge;
  } else if (nx > BandRight - 1 - w) {
    nx = static_cast<int16_t>(2 * BandRight - nx - 2 * w);
    flags = RightEdge;
  }

  int16_t ny = static_cast<int16_t>(bob.y[page] + dy);
  if (ny < BandTop) {
    ny = static_cast<int16_t>(2 * BandTop - ny);
    flags |= TopEdge;
  } else if (ny + rows > BandBottom) {
    ny = static_cast<int16_t>(2 * BandBottom - ny - 2 * rows);
    flags |= BottomEdge;
  }

  if (nx != bob.x[page] || ny != bob.y[page]) {
    RestoreBackground(bob, page);
    bob.x[page] = nx;
    bob.y[page] = ny;
    SaveBackground(bob, page);
    DrawBob(bob, page);
  }
  return flags;
}

// Block a holds the art shifted a pixels, so copying whole groups from it to the bob's first
// group puts the art at x; mask a lets only the art's pixels through.
void DrawBob(Bob& bob, uint8_t page) {
  const BobImage& image = *bob.image;
  const uint8_t a = static_cast<uint8_t>(bob.x[page] & GroupAlignment);
  Blit(image.page, static_cast<uint16_t>(a * image.width), static_cast<uint16_t>(image.top), page,
       static_cast<uint16_t>(bob.x[page] - a), static_cast<uint16_t>(bob.y[page]), image.width,
       image.rows, image.masks + a * image.maskBytes);
}

// The blitter drops x's low two bits, so this is the group-aligned rectangle DrawBob writes.
void SaveBackground(Bob& bob, uint8_t page) {
  Blit(page, static_cast<uint16_t>(bob.x[page]), static_cast<uint16_t>(bob.y[page]), bob.savePage,
       SlotColumn(bob, page), static_cast<uint16_t>(bob.saveY), bob.image->width, bob.image->rows,
       nullptr);
}

void RestoreBackground(Bob& bob, uint8_t page) {
  Blit(bob.savePage, SlotColumn(bob, page), static_cast<uint16_t>(bob.saveY), page,
       static_cast<uint16_t>(bob.x[page]), static_cast<uint16_t>(bob.y[page]), bob.image->width,
       bob.image->rows, nullptr);
}
