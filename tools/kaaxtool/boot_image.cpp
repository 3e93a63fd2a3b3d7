// kaax.img written and read: the boot sector's load words filled in, the file table, the files
// on sectors of their own, then the program's prefix and the program, as boot_layout.h has them.
#include "boot_image.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "pcx.h"
#include "platform/real_pc/boot/boot_layout.h"

namespace kaaxtool {

namespace bl = boot_layout;

namespace {

// Integer division drops the remainder, so adding a sector less one byte first rounds up: with
// 512-byte sectors, 1 gives 512, 512 stays 512 and 513 gives 1024. Zero stays zero, so an empty
// file takes no sector.
uint32_t RoundUpToSector(uint32_t bytes) {
  return (bytes + bl::SectorBytes - 1) / bl::SectorBytes * bl::SectorBytes;
}

// Low byte first, as the PC reads words: 1234h is stored as 34h, 12h. Bits above the low 16 are
// dropped, and the caller must see that both bytes lie inside the vector.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutDword(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  PutWord(bytes, at, value & 0xFFFF);
  PutWord(bytes, at + 2, value >> 16);
}

uint32_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

// The low word comes first, matching PutDword, so what the writer stores in a table entry reads
// back unchanged.
uint32_t Dword(std::span<const uint8_t> bytes, size_t at) {
  return Word(bytes, at) | Word(bytes, at + 2) << 16;
}

// The name in capitals, as DOS keeps names, when it is a plain 8.3 name.
std::string DosName(std::string_view name) {
  const size_t dot = name.find('.');
  // Without a dot, find gives npos and the minimum makes the whole name the base; the extension
  // then counts as 0.
  const size_t base = std::min(dot, name.size());
  const size_t extension = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
  const bool characters_ok = std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  });
  // The extension is counted from the first dot, so "A.B.C" would pass the length test with 3 and
  // is refused only by the count of dots. ".DAT" and an empty name fail on their empty base.
  if (base == 0 || base > 8 || extension > 3 || std::count(name.begin(), name.end(), '.') > 1 ||
      !characters_ok)
    throw InputError(fmt::format("'{}' is no DOS file name (8 characters, a dot, 3 more)", name));
  std::string capitals(name);
  for (char& c : capitals)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return capitals;
}

// The 16-bit sum the boot sector makes of what it loaded: the load words and every word loaded.
uint16_t LoadedSum(std::span<const uint8_t> image, uint32_t load_sectors,
                   uint32_t program_segment) {
  // The load words lie in the boot sector, outside the range summed below, so they are added here.
  // The sum may run past 16 bits, or even wrap at 32, without changing the low 16 bits that are
  // returned.
  uint32_t sum = load_sectors + program_segment;
  // The load starts at the second sector, hence the one added: 3 load sectors cover bytes 512 to
  // 2047.
  const size_t end = bl::SectorBytes * (size_t{load_sectors} + 1);
  for (size_t at = bl::SectorBytes; at < end; at += 2) sum += Word(image, at);
  return static_cast<uint16_t>(sum);
}

}  // namespace

// The size is tested first because the signature and mark tests read at fixed offsets.
void CheckBootSector(std::span<const uint8_t> sector, std::string_view name) {
  if (sector.size() != bl::SectorBytes)
    throw InputError(fmt::format("{}: a boot sector has {} bytes, this has {}", name,
                                 bl::SectorBytes, sector.size()));
  if (sector[bl::SignatureOffset] != bl::Signature[0] ||
      sector[bl::SignatureOffset + 1] != bl::Signature[1])
    throw InputError(fmt::format("{}: no boot sector: it does not end in 55h AAh", name));
  if (std::memcmp(sector.data() + bl::BootMarkOffset, bl::BootMark, bl::BootMarkBytes) != 0)
    throw InputError(
        fmt::format("{}: not kaax's boot sector: it has no {} mark", name, bl::BootMark));
}

std::vector<uint8_t> WriteBootImage(const BootSystem& system, std::span<const BootFile> files,
                                    std::string_view command_tail, std::string_view system_name) {
  CheckBootSector(system.boot_sector, system_name);
  // The prefix and the program share one segment, so the prefix counts against the 64 KiB too.
  const uint32_t program_bytes = bl::PrefixBytes + static_cast<uint32_t>(system.program.size());
  if (system.program.empty() || program_bytes > bl::SegmentParagraphs * 16)
    throw InputError(fmt::format("{}: a program of {} bytes does not fit its 64 KiB segment",
                                 system_name, system.program.size()));
  if (files.size() > bl::MaximumEntries)
    throw InputError(fmt::format("the file table holds {} files at most", bl::MaximumEntries));
  // A CR ends the tail in the prefix, so one inside it would cut it short.
  if (command_tail.size() > bl::MaximumTailBytes ||
      command_tail.find('\r') != std::string_view::npos)
    throw InputError(fmt::format("the command tail holds {} characters at most and no CR",
                                 bl::MaximumTailBytes));

  // The table, then each file from a sector of its own; the program's prefix after the last.
  std::vector<std::string> names;
  // This starts as the size of the table alone and grows with each file, so it is always the next
  // free offset, counted from the table's start. With a one-sector table, a first file of 700
  // bytes gets offset 512 and the next one 1536.
  uint32_t table_area =
      RoundUpToSector(static_cast<uint32_t>(bl::TableHeaderBytes + bl::EntryBytes * files.size()));
  std::vector<uint32_t> offsets;
  for (const BootFile& file : files) {
    names.push_back(DosName(file.name));
    // Names are compared after capitalising, so "kaax.dat" and "KAAX.DAT" count as the same file.
    if (std::count(names.begin(), names.end(), names.back()) > 1)
      throw InputError(fmt::format("two files named {}", names.back()));
    if (file.bytes.size() > bl::MemoryEndParagraph * 16)
      throw InputError(
          fmt::format("{}: {} bytes will not fit in memory", file.name, file.bytes.size()));
    offsets.push_back(table_area);
    table_area += RoundUpToSector(static_cast<uint32_t>(file.bytes.size()));
  }
  // The area is whole sectors, so it divides evenly into 16-byte paragraphs and the program's
  // prefix starts exactly on a segment.
  const uint32_t program_segment = bl::LoadSegment + table_area / 16;
  const uint32_t load_bytes = table_area + RoundUpToSector(program_bytes);
  // The whole 64 KiB segment is reserved however short the program is, since the prefix names its
  // end as the top of memory.
  if (program_segment + bl::SegmentParagraphs > bl::MemoryEndParagraph)
    throw InputError(fmt::format(
        "the files take {} KiB; with the program's 64 KiB they must fit in {} KiB of memory",
        (table_area + 1023) / 1024,
        (bl::MemoryEndParagraph - bl::LoadSegment - bl::SegmentParagraphs) / 64));

  std::vector<uint8_t> image(bl::ImageBytes, 0);
  std::copy(system.boot_sector.begin(), system.boot_sector.end(), image.begin());
  // Both load words are set anew, so a boot sector taken from an earlier image does not keep that
  // image's values.
  PutWord(image, bl::LoadSectorsOffset, load_bytes / bl::SectorBytes);
  PutWord(image, bl::ProgramSegmentOffset, program_segment);

  const size_t table = bl::SectorBytes;
  std::memcpy(image.data() + table, bl::TableMark, bl::TableMarkBytes);
  PutWord(image, table + bl::TableCountOffset, static_cast<uint32_t>(files.size()));
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t entry = table + bl::TableHeaderBytes + bl::EntryBytes * i;
    // Only the name's own characters are copied; the rest of the field keeps the image's zeros,
    // which ReadBootImage relies on to find the name's end.
    std::memcpy(image.data() + entry, names[i].data(), names[i].size());
    PutDword(image, entry + bl::EntryOffsetOffset, offsets[i]);
    PutDword(image, entry + bl::EntrySizeOffset, static_cast<uint32_t>(files[i].bytes.size()));
    std::copy(files[i].bytes.begin(), files[i].bytes.end(), image.begin() + table + offsets[i]);
  }

  // The prefix as DOS makes it for a .COM with this command tail and the whole segment.
  const size_t prefix = table + table_area;
  image[prefix] = bl::PrefixExitCall[0];
  image[prefix + 1] = bl::PrefixExitCall[1];
  PutWord(image, prefix + bl::PrefixMemoryTopOffset, program_segment + bl::SegmentParagraphs);
  image[prefix + bl::PrefixTailLengthOffset] = static_cast<uint8_t>(command_tail.size());
  std::copy(command_tail.begin(), command_tail.end(),
            image.begin() + prefix + bl::PrefixTailOffset);
  // The CR follows the tail but is not counted in the length byte.
  image[prefix + bl::PrefixTailOffset + command_tail.size()] = '\r';
  std::copy(system.program.begin(), system.program.end(), image.begin() + prefix + bl::PrefixBytes);
  // This must come after everything else is written, while the balance word is still zero, because
  // the sum covers the table, files, prefix and program.
  const uint16_t sum = LoadedSum(image, load_bytes / bl::SectorBytes, program_segment);
  // The balance brings the total to LoadSum modulo 65536: were the sum one more than LoadSum, the
  // balance would be FFFFh.
  PutWord(image, table + bl::TableBalanceOffset, static_cast<uint16_t>(bl::LoadSum - sum));
  return image;
}

BootImageContents ReadBootImage(std::span<const uint8_t> image, std::string_view name) {
  if (image.size() != bl::ImageBytes)
    throw InputError(fmt::format("{}: a kaax boot floppy has {} bytes, this has {}", name,
                                 bl::ImageBytes, image.size()));
  CheckBootSector(image.first(bl::SectorBytes), name);
  const uint32_t load_sectors = Word(image, bl::LoadSectorsOffset);
  const uint32_t program_segment = Word(image, bl::ProgramSegmentOffset);
  // This only builds the error; each caller throws it.
  const auto malformed = [&](std::string_view what) {
    return InputError(fmt::format("{}: not an image kaaxtool wrote: {}", name, what));
  };
  const size_t table = bl::SectorBytes;
  if (std::memcmp(image.data() + table, bl::TableMark, bl::TableMarkBytes) != 0)
    throw malformed("no file table");
  // A segment below LoadSegment wraps to a huge value here, but the next test refuses it before
  // the area is used.
  const uint32_t table_area = (program_segment - bl::LoadSegment) * 16;
  if (program_segment < bl::LoadSegment || table_area % bl::SectorBytes != 0 ||
      load_sectors * bl::SectorBytes <= table_area + bl::PrefixBytes ||
      load_sectors >= bl::ImageSectors)
    throw malformed("its load words do not fit each other");

  BootImageContents contents;
  contents.system.boot_sector.assign(image.begin(), image.begin() + bl::SectorBytes);
  const uint32_t count = Word(image, table + bl::TableCountOffset);
  if (count > bl::MaximumEntries) throw malformed("its file table is too long");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = table + bl::TableHeaderBytes + bl::EntryBytes * i;
    const uint32_t offset = Dword(image, entry + bl::EntryOffsetOffset);
    const uint32_t size = Dword(image, entry + bl::EntrySizeOffset);
    // Subtracting avoids an overflow: offset 512 with size FFFFFFFFh would add up to 511 and seem
    // to fit.
    if (offset > table_area || size > table_area - offset) throw malformed("a file lies outside");
    const auto* first = reinterpret_cast<const char*>(image.data() + entry);
    // A name that fills its field has no zero after it, so the length is bounded by the field.
    BootFile file{std::string(first, strnlen(first, bl::EntryNameBytes)), {}};
    file.bytes.assign(image.begin() + table + offset, image.begin() + table + offset + size);
    contents.files.push_back(std::move(file));
  }
  const size_t prefix = table + table_area;
  const uint32_t load_end = bl::SectorBytes * (load_sectors + 1);
  const uint8_t tail_length = image[prefix + bl::PrefixTailLengthOffset];
  if (tail_length > bl::MaximumTailBytes) throw malformed("its command tail is too long");
  contents.command_tail.assign(image.begin() + prefix + bl::PrefixTailOffset,
                               image.begin() + prefix + bl::PrefixTailOffset + tail_length);
  // The program ends where its sectors do, less the zeros that fill its last sector: zeros it
  // ends in itself come back as the same zeros in the same sector when it is written again.
  size_t program_end = load_end;
  while (program_end > prefix + bl::PrefixBytes && image[program_end - 1] == 0) --program_end;
  contents.system.program.assign(image.begin() + prefix + bl::PrefixBytes,
                                 image.begin() + program_end);
  // The stored balance word is now part of the sum, so an intact image gives exactly LoadSum.
  if (LoadedSum(image, load_sectors, program_segment) != bl::LoadSum)
    throw malformed("what the boot sector loads does not add up: it is damaged");
  // The end is counted from the image's start, so the boot sector is included.
  contents.used_bytes = load_end;
  return contents;
}

}  // namespace kaaxtool
