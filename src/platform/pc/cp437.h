// Code page 437, the PC's character set, against Unicode: what each of the 256 codes shows on
// the screen (00h-1Fh and 7Fh are the VGA's graphic symbols, not controls), and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The character each code shows. 00h shows nothing and stands for U+0000.
extern const std::array<char32_t, 256> Cp437Characters;

inline char32_t Cp437ToUnicode(uint8_t code) { return Cp437Characters[code]; }

// Every byte of `text` as the UTF-8 of the character it shows.
std::string Cp437ToUtf8(std::string_view text);

// The code that shows `character`, if code page 437 has one. A few look-alikes that fonts
// list beside the usual character (Greek small beta for sharp s, the ohm sign for omega,
// ...) map to the same code. Unicode's control characters have none: 01h-1Fh show symbols.
std::optional<uint8_t> UnicodeToCp437(char32_t character);

}  // namespace pc
