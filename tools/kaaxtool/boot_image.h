// kaax.img, the intro's boot floppy, as bytes: written from a boot sector, a program and the
// files it reads, and taken apart again; the layout is src/platform/real_pc/boot/boot_layout.h's.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kaaxtool {

// What boots: the boot sector (one sector ending in 55h AAh, with the load words' mark) and the
// program as a .COM's bytes, which run from offset 0100h of its segment.
struct BootSystem {
  std::vector<uint8_t> boot_sector;
  std::vector<uint8_t> program;
};

// A file of the image's table: an 8.3 name, stored in capitals, and its bytes.
struct BootFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// What the image holds besides the system, and how much of the disk it uses.
struct BootImageContents {
  BootSystem system;
  std::vector<BootFile> files;
  std::string command_tail;
  uint32_t used_bytes = 0;  // the boot sector and everything it loads
};

// The whole 1.44 MB image. InputError (naming `system_name`, a file or the tail) when the boot
// sector is not one, a name is no 8.3 name or comes twice, the tail is longer than 126 characters
// or holds a CR, or everything loaded and the program's segment would not fit below 576 KiB.
// The file table's balance word makes what the boot sector loads add up to its LoadSum.
std::vector<uint8_t> WriteBootImage(const BootSystem& system, std::span<const BootFile> files,
                                    std::string_view command_tail, std::string_view system_name);

// The contents of an image that WriteBootImage wrote; InputError naming `name` for anything else,
// a damaged one too (what the boot sector loads does not add up).
BootImageContents ReadBootImage(std::span<const uint8_t> image, std::string_view name);

// The checks of a boot sector alone: its size, its signature and the mark of its load words.
void CheckBootSector(std::span<const uint8_t> sector, std::string_view name);

}  // namespace kaaxtool
