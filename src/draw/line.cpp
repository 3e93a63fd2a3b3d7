// DrawLine: the integer Bresenham line, walked along its major axis in 16-bit arithmetic.
// Ties go diagonal (d >= 0) and |dx| = |dy| is x-major, which makes a 45-degree line exact.
#include "display/display.h"
#include "draw/draw.h"

namespace {

// Exchanges two integers in place: how a line is turned to run along increasing major axis.
void Swap(int16_t& a, int16_t& b) {
  const int16_t kept = a;
  a = b;
  b = kept;
}

// The 16-bit sum, difference and absolute value, wrapping as the machine's registers do.
int16_t Add(int16_t a, int16_t b) { return static_cast<int16_t>(a + b); }
int16_t Sub(int16_t a, int16_t b) { return static_cast<int16_t>(a - b); }
int16_t Abs(int16_t a) { return a < 0 ? static_cast<int16_t>(-a) : a; }

}  // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
  const int16_t ax = Abs(Sub(x2, x1));
  const int16_t ay = Abs(Sub(y2, y1));
  if (ax < ay) {
    // y-major: one pixel per row, from the upper end down.
    if (y1 > y2) {
      Swap(x1, x2);
      Swap(y1, y2);
    }
    const int16_t sx = x2 > x1 ? 1 : -1;
    const int16_t dy = Sub(y2, y1);
    const int16_t dx = Abs(Sub(x2, x1));
    int16_t d = Sub(Add(dx, dx), dy);
    const int16_t diagonal = Add(Sub(dx, dy), Sub(dx, dy));
    const int16_t straight = Add(dx, dx);
    int16_t x = x1;
    PutPixel(x1, y1, colour);
    for (int16_t y = y1; y != y2;) {
      y = Add(y, 1);
      if (d >= 0) {
        x = Add(x, sx);
        d = Add(d, diagonal);
      } else {
        d = Add(d, straight);
      }
      PutPixel(x, y, colour);
    }
  } else {
    // x-major (ties included): one pixel per column, from the left end rightwards.
    if (x1 > x2) {
      Swap(x1, x2);
      Swap(y1, y2);
    }
    const int16_t sy = y2 > y1 ? 1 : -1;
    const int16_t dx = Sub(x2, x1);
    const int16_t dy = Abs(Sub(y2, y1));
    int16_t d = Sub(Add(dy, dy), dx);
    const int16_t diagonal = Add(Sub(dy, dx), Sub(dy, dx));
    const int16_t straight = Add(dy, dy);
    int16_t y = y1;
    PutPixel(x1, y1, colour);
    for (int16_t x = x1; x != x2;) {
      x = Add(x, 1);
      if (d >= 0) {
        y = Add(y, sy);
        d = Add(d, diagonal);
      } else {
        d = Add(d, straight);
      }
      PutPixel(x, y, colour);
    }
  }
}
