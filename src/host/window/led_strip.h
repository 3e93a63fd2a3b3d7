// The LED strip: the emulated keyboard's Num, Caps and Scroll Lock lights drawn as a
// keyboard's are, at its top right: a dark case, three lamps in a row, each labelled.
#pragma once

#include <cstdint>
#include <span>

#include "host/window/layout.h"

namespace host {

// 0xAARRGGBB, as the window's textures take them.
constexpr uint32_t StripCaseColour = 0xFF26282C;
constexpr uint32_t LampLitColour = 0xFF4CFF5A;
constexpr uint32_t LampDarkColour = 0xFF1E3A22;

// The lamps' places in a strip of `size`, left to right Num, Caps, Scroll Lock.
struct LampPlaces {
  Rect num, caps, scroll;
  bool labels;  // whether the labels fit beside them
};
LampPlaces PlaceLamps(Size size);

// Draws the strip for `leds` (the keyboard's LED bits) into `pixels`, `size.w` by `size.h`
// row by row.
void DrawLedStrip(std::span<uint32_t> pixels, Size size, uint8_t leds);

}  // namespace host
