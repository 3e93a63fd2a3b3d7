// The layout of kaax.img, the intro's boot floppy: what the boot sector, the program's prefix and
// the file table hold and where the boot sector loads them. Shared by kaaxtool and the run-time.
#pragma once

#include <cstdint>

namespace boot_layout {

// ---- The disk: a 1.44 MB floppy, 80 cylinders of 2 heads of 18 sectors ------------------------
constexpr uint32_t SectorBytes = 512;
constexpr uint16_t SectorsPerTrack = 18;
constexpr uint16_t Heads = 2;
constexpr uint16_t Cylinders = 80;
constexpr uint32_t ImageSectors = uint32_t{Cylinders} * Heads * SectorsPerTrack;
constexpr uint32_t ImageBytes = ImageSectors * SectorBytes;

// ---- Sector 0: the boot sector (boot_sector.S) -----------------------------------------------
// A BIOS parameter block with the geometry and no file system (no FATs), then the two words
// kaaxtool fills in, behind a mark that says they are there; 55h AAh at the end.
constexpr uint16_t BootMarkOffset = 0x3E;  // "KAAXBOOT"
constexpr char BootMark[] = "KAAXBOOT";
constexpr uint16_t BootMarkBytes = 8;
constexpr uint16_t LoadSectorsOffset = 0x46;     // word: sectors the boot sector loads after itself
constexpr uint16_t ProgramSegmentOffset = 0x48;  // word: the program's segment
constexpr uint16_t SignatureOffset = 0x1FE;
constexpr uint8_t Signature[2] = {0x55, 0xAA};

// ---- Sector 1 on: loaded in one run to LoadSegment:0000 --------------------------------------
// First the file table and the files, then the program's prefix and the program, each started
// on a sector, so every read ends on a sector and none crosses a 64 KiB boundary in between.
constexpr uint16_t LoadSegment = 0x1000;
constexpr uint16_t ParagraphsPerSector = SectorBytes / 16;
// Everything loaded, and the program's whole segment above it, stays below 576 KiB: the top of
// conventional memory is the BIOS's (its extended data area) on many PCs.
constexpr uint32_t MemoryEndParagraph = 0x9000;
constexpr uint32_t SegmentParagraphs = 0x1000;  // the program's 64 KiB

// The file table at LoadSegment:0000: a header, then one entry per file; each file's bytes start
// on a sector of their own at `offset` bytes from the table's start. All numbers little-endian.
constexpr char TableMark[] = "KAAXFILE";
constexpr uint16_t TableMarkBytes = 8;
constexpr uint16_t TableCountOffset = 8;  // word: the number of entries
// Word: chosen so that every word loaded and the two load words add up to LoadSum in 16 bits,
// which the boot sector checks after the load: a disk cut short or damaged adds up otherwise,
// and a load of zeros adds up to the load words alone.
constexpr uint16_t TableBalanceOffset = 10;
constexpr uint16_t LoadSum = 0x4B41;
constexpr uint16_t TableHeaderBytes = 16;
constexpr uint16_t EntryBytes = 24;
constexpr uint16_t EntryNameBytes = 16;     // 8.3 in capitals, padded with 0
constexpr uint16_t EntryOffsetOffset = 16;  // dword: the file's first byte, from the table's start
constexpr uint16_t EntrySizeOffset = 20;    // dword: the file's size in bytes
constexpr uint16_t MaximumEntries = 20;

// The program's prefix at ProgramSegment:0000, as DOS builds it for a .COM: the program runs
// from 0100h with CS = DS = ES = SS = ProgramSegment.
constexpr uint16_t PrefixBytes = 0x100;
constexpr uint16_t PrefixMemoryTopOffset = 0x02;   // word: the first paragraph past the segment
constexpr uint16_t PrefixTailLengthOffset = 0x80;  // byte: the command tail's length
constexpr uint16_t PrefixTailOffset = 0x81;        // the tail, ended by CR
constexpr uint16_t MaximumTailBytes = 126;
constexpr uint8_t PrefixExitCall[2] = {0xCD, 0x20};  // INT 20h at offset 0, where a near RET lands

}  // namespace boot_layout
