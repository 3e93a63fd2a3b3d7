// ZIP archives through libzip, made in memory: what `kaaxtool release` writes.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace kaaxtool {

struct ZipEntry {
  std::string name;  // as it is stored: plain ASCII, '/' between folders
  std::span<const uint8_t> bytes;
};

// The archive of `entries` in their order, deflated, each dated `modified`. std::runtime_error
// with libzip's words should it fail, which only a lack of memory makes it do.
std::vector<uint8_t> WriteZip(std::span<const ZipEntry> entries, std::time_t modified);

// When the files of a release are dated: SOURCE_DATE_EPOCH when it is set (a build that must
// give the same bytes every time), else now.
std::time_t ReleaseTime();

}  // namespace kaaxtool
