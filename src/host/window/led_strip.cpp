// Drawing the LED strip: lamps with a bright core when lit, labels in the VGA's own 8x8 font.
#include "host/window/led_strip.h"

#include <algorithm>
#include <string_view>

#include "platform/pc/fonts.h"
#include "platform/pc/keyboard.h"

namespace host {

namespace {

// Everything is derived from the strip's size alone: Measure sets the proportions, PlaceLamps
// turns them into lamp rectangles, and DrawLedStrip paints the case, lamps and labels over one
// another in that order. No state is kept between calls, so placing and drawing agree as long as
// both are given the same size.
constexpr uint32_t LabelColour = 0xFFB8BCC4;
constexpr uint32_t LampRimColour = 0xFF101214;
constexpr uint32_t LampCoreColour = 0xFFD8FFDC;  // the hot middle of a lit lamp
constexpr std::string_view Labels[] = {"Num Lock", "Caps Lock", "Scroll Lock"};
constexpr int GlyphSize = 8;

struct Layout {
  int lamp_w, lamp_h, label_scale, gap, margin;
  int group_w[3];
  bool labels;
};

Layout Measure(Size size) {
  Layout m{};
  m.lamp_h = std::max(3, size.h * 2 / 5);
  m.lamp_w = m.lamp_h * 2;
  m.label_scale = std::max(1, size.h / 20);
  m.gap = std::max(2, size.h / 4);
  m.margin = std::max(4, size.h / 2);
  int total = m.margin;
  for (int i = 0; i < 3; ++i) {
    m.group_w[i] =
        m.lamp_w + m.gap + static_cast<int>(Labels[i].size()) * GlyphSize * m.label_scale;
    total += m.group_w[i] + m.margin;
  }
  // All three labels show or none do. A strip 16 high has groups of 80, 88 and 104 and four
  // margins of 8, so it needs a width of 304.
  m.labels = total <= size.w && GlyphSize * m.label_scale <= size.h;
  if (!m.labels) {
    // Without labels a group is just its lamp, so the lamps close up at the right.
    for (int& w : m.group_w) w = m.lamp_w;
  }
  return m;
}

void Fill(std::span<uint32_t> pixels, Size size, Rect r, uint32_t colour) {
  const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, size.w);
  const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, size.h);
  for (int y = y0; y < y1; ++y) {
    // Rows are packed without padding, so `pixels` must hold size.w * size.h entries.
    std::fill(pixels.begin() + y * size.w + x0, pixels.begin() + y * size.w + x1, colour);
  }
}

void DrawLabel(std::span<uint32_t> pixels, Size size, int x, int y, std::string_view text,
               int scale) {
  for (const char c : text) {
    const pc::fonts::Glyph8x8& glyph = pc::fonts::Font8x8[static_cast<uint8_t>(c)];
    for (int row = 0; row < GlyphSize; ++row) {
      for (int column = 0; column < GlyphSize; ++column) {
        // The top bit is the leftmost column; clear bits leave the case colour showing.
        if ((glyph[row] & (0x80 >> column)) == 0) continue;
        Fill(pixels, size, Rect{x + column * scale, y + row * scale, scale, scale}, LabelColour);
      }
    }
    x += GlyphSize * scale;
  }
}

void DrawLamp(std::span<uint32_t> pixels, Size size, Rect lamp, bool lit) {
  Fill(pixels, size, lamp, LampRimColour);
  const Rect body{lamp.x + 1, lamp.y + 1, lamp.w - 2, lamp.h - 2};
  Fill(pixels, size, body, lit ? LampLitColour : LampDarkColour);
  // Strips under 18 high give a body at most 4 high, so their lit lamps have no core.
  if (lit && body.w > 4 && body.h > 4) {
    Fill(pixels, size, Rect{body.x + body.w / 4, body.y + body.h / 4, body.w / 2, body.h / 2},
         LampCoreColour);
  }
}

}  // namespace

LampPlaces PlaceLamps(Size size) {
  const Layout m = Measure(size);
  int x = size.w - m.margin;
  // Works back from the right margin, with margins only between groups: 320x16 with labels starts
  // at 320 - 8 - 272 - 16 = 24.
  for (int i = 0; i < 3; ++i) x -= m.group_w[i] + (i > 0 ? m.margin : 0);
  Rect lamps[3];
  const int y = (size.h - m.lamp_h) / 2;
  for (int i = 0; i < 3; ++i) {
    lamps[i] = Rect{x, y, m.lamp_w, m.lamp_h};
    x += m.group_w[i] + m.margin;
  }
  return LampPlaces{lamps[0], lamps[1], lamps[2], m.labels};
}

void DrawLedStrip(std::span<uint32_t> pixels, Size size, uint8_t leds) {
  std::fill(pixels.begin(), pixels.end(), StripCaseColour);
  // Measured again because LampPlaces doesn't carry the gap or label scale.
  const Layout m = Measure(size);
  const LampPlaces places = PlaceLamps(size);
  const Rect lamps[] = {places.num, places.caps, places.scroll};
  // Same order as `lamps` and Labels, since one index picks from all three.
  const uint8_t bits[] = {pc::NumLockLed, pc::CapsLockLed, pc::ScrollLockLed};
  for (int i = 0; i < 3; ++i) {
    DrawLamp(pixels, size, lamps[i], (leds & bits[i]) != 0);
    if (m.labels) {
      const int label_y = (size.h - GlyphSize * m.label_scale) / 2;
      DrawLabel(pixels, size, lamps[i].x + m.lamp_w + m.gap, label_y, Labels[i], m.label_scale);
    }
  }
}

}  // namespace host
