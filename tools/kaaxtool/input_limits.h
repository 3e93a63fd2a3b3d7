// How much kaaxtool takes of an input, file or decoded picture, and the words its messages
// use when an input is larger: one definition for the commands' files and the converters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kaaxtool {

// What kaaxtool reads of a whole file at most: far more than any picture of the 64 Mi pixels
// it handles, or any scroller file or text of 199 lines.
constexpr size_t MaxPictureFileBytes = size_t{256} << 20;
constexpr size_t MaxTextFileBytes = size_t{1} << 20;

// A picture of 64 Mi pixels is no intro picture.
constexpr uint64_t MaxPicturePixels = uint64_t{1} << 26;

// A size as exactly as words say it: "1 MiB", "576 KiB", "1440 KiB", "512 bytes".
std::string ExactSize(size_t bytes);

// "NAME: larger than the 1 MiB kaaxtool reads of KIND" ("a text", "a picture file"), the cap
// said exactly.
std::string LargerThanCap(std::string_view name, size_t cap, std::string_view kind);

// "NAME: a picture of W x H pixels is larger than kaaxtool handles" when it has more than
// MaxPicturePixels pixels, else empty.
std::string PixelCountProblem(std::string_view name, uint64_t width, uint64_t height);

}  // namespace kaaxtool
