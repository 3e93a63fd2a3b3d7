// The 8-bit indexed PNG that kaax's screenshots and kaaxtool's png command write, and the
// truecolour one of a screenshot whose colours do not fit in one table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "images/colour.h"

namespace images {

// `pixels` (width x height indices, row by row) and the 256 colours of `palette` as the bytes
// of an 8-bit palette PNG, every index and colour kept as it is; or, in `failure`, what went
// wrong (too few pixels, an encoding error).
std::vector<uint8_t> EncodeIndexedPng(uint32_t width, uint32_t height,
                                      std::span<const uint8_t> pixels,
                                      std::span<const Rgb, 256> palette, std::string& failure);

// `rgb` (width x height pixels of red, green and blue bytes, row by row) as the bytes of an
// 8-bit truecolour PNG, for a picture whose colours no table of 256 holds; or, in `failure`,
// what went wrong.
std::vector<uint8_t> EncodeRgbPng(uint32_t width, uint32_t height, std::span<const uint8_t> rgb,
                                  std::string& failure);

// The indexed PNG as the file `file`, written as files::OutputFile writes an output: a failure
// leaves no half-written file. Gives nothing on success, else "cannot write FILE: " and what
// went wrong.
std::optional<std::string> WriteIndexedPng(const std::filesystem::path& file, uint32_t width,
                                           uint32_t height, std::span<const uint8_t> pixels,
                                           std::span<const Rgb, 256> palette);

}  // namespace images
