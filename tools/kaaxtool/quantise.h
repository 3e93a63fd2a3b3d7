// kaaxtool's colour quantiser: a true-colour picture into at most 256 DAC colours. Colours are
// reduced to the DAC's 6-bit levels first; when they then fit the free palette entries they are
// kept exactly, else median cut chooses the palette and k-means refines it. Deterministic: the
// same picture gives the same bytes. Floyd-Steinberg dithering is optional.
#pragma once

#include <array>
#include <optional>

#include "pcx.h"

namespace kaaxtool {

// Palette entries with a colour of their own that the picture's pixels never use.
using FixedEntries = std::array<std::optional<Rgb>, 256>;

struct QuantiseOptions {
  FixedEntries fixed{};
  bool dither = false;
};

struct Quantised {
  IndexedPicture picture;       // palette levels are widened 6-bit levels
  size_t distinct_colours = 0;  // after the reduction to 6-bit levels
  bool exact = false;           // every pixel kept its 6-bit colour
};

Quantised Quantise(const RgbPicture& picture, const QuantiseOptions& options);

// Mean over all pixels and channels of the squared difference of 8-bit levels between the
// picture and its indexed form: the quantiser's error as a viewer sees it.
double MeanSquaredError(const RgbPicture& original, const IndexedPicture& indexed);

}  // namespace kaaxtool
