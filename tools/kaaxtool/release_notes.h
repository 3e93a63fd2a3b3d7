// What a release of someone's own intro carries besides its three files: the scene's
// description file, FILE_ID.DIZ, and the names the files go by. kaaxtool and the page share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kaaxtool {

// The names in a DOS release, as the intro and DOS look for them.
constexpr std::string_view ReleaseProgramName = "KAAX.COM";
constexpr std::string_view ReleasePictureName = "kaax.dat";
constexpr std::string_view ReleaseScrollerName = "kaax.ovr";
constexpr std::string_view ReleaseDescriptionName = "FILE_ID.DIZ";

// A description file's bounds, as BBS software shows one.
constexpr size_t DescriptionColumns = 45;
constexpr size_t DescriptionLines = 10;

// FILE_ID.DIZ: code page 437 text (plain ASCII here), lines ended by CR LF, within the bounds:
// the intro's name and what it is, what it needs (a 386 with a VGA) and how to start it.
std::vector<uint8_t> ReleaseDescription();

}  // namespace kaaxtool
