// Fitting a picture to the show's frame of 318 x 185: scaled to cover it (centre crop) or to
// fit inside it on a background colour, with stb_image_resize, the same code in the page.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "converters.h"

namespace kaaxtool {

// "none", "cover", "contain" and back; nullopt for any other name.
std::optional<Fit> FitFromName(std::string_view name);
std::string_view FitName(Fit fit);

// "#rrggbb" or "rrggbb" (either case) as a colour; nullopt for anything else.
std::optional<std::array<uint8_t, 3>> ColourFromHex(std::string_view text);

// Whether `choice` changes a picture of this size: never one of exactly the frame's size, nor
// any picture under Fit::None.
bool Refits(const FitChoice& choice, uint32_t width, uint32_t height);

// The picture fitted to the frame, laid over black where it is transparent, opaque: exactly
// FramedWidth x FramedHeight. Scaled in linear light (sRGB decoded and encoded again) with
// stb_image_resize's default filters: Mitchell down, Catmull-Rom up. `image` must be a valid
// picture (width x height x 4 bytes, at least one pixel) for which Refits is true.
RgbaImage FittedToFrame(const RgbaImage& image, const FitChoice& choice);

}  // namespace kaaxtool
