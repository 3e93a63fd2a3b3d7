// kaaxtool's boot floppy: the image's layout as the boot sector and the run-time read it, what
// it refuses, and `kaaxtool boot-image` as a user runs it on files of their own.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "boot_image.h"
#include "converters.h"
#include "ovr_codec.h"
#include "pcx.h"
#include "platform/real_pc/boot/boot_layout.h"
#include "test_files.h"

namespace kaax_test {
namespace {

namespace bl = boot_layout;
using kaaxtool::BootFile;
using kaaxtool::BootSystem;

// Low byte first, as the 8086 stores words: 34h 12h reads as 1234h. Because at() throws past the
// end, a wrong offset fails the test instead of reading foreign memory.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes.at(at) | bytes.at(at + 1) << 8);
}
// The low word comes first. Word returns an unsigned 32-bit value, so shifting the high word by 16
// cannot overflow a signed int.
uint32_t Dword(const std::vector<uint8_t>& bytes, size_t at) {
  return Word(bytes, at) | Word(bytes, at + 2) << 16;
}

// A boot sector as the tool sees one: the mark, the signature, a byte of code.
std::vector<uint8_t> MarkedSector() {
  // The rest stays zero, including the two words that WriteBootImage fills in: the number of
  // sectors to load and the program's segment.
  std::vector<uint8_t> sector(bl::SectorBytes, 0);
  sector[0] = 0xEB;
  std::copy(bl::BootMark, bl::BootMark + bl::BootMarkBytes, sector.begin() + bl::BootMarkOffset);
  sector[bl::SignatureOffset] = 0x55;
  sector[bl::SignatureOffset + 1] = 0xAA;
  return sector;
}

std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  // Neighbouring bytes differ by 7 modulo 256, so a copy that is one byte off does not compare
  // equal. The seed sets the contents apart: 2 gives 2, 9, 16 and 3 gives 3, 10, 17.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

// Not a whole number of sectors, so the rounding of the load count is exercised.
const BootSystem kSystem{MarkedSector(), Bytes(3000, 1)};
// The names are in small letters on purpose, because the image must hold them in capitals. Both
// sizes end inside a sector, so each file needs padding before whatever follows it.
const std::vector<BootFile> kFiles{{"kaax.dat", Bytes(13612, 2)}, {"kaax.ovr", Bytes(1032, 3)}};

TEST(BootImage, HoldsTheFilesTablePrefixAndProgramWhereTheBootSectorLoadsThem) {
  // The last argument is the name that error messages give the boot sector; the refusal cases look
  // for it as "s: ".
  const std::vector<uint8_t> image = kaaxtool::WriteBootImage(kSystem, kFiles, " 20 7 DUMP", "s");
  ASSERT_EQ(image.size(), 1474560u);
  EXPECT_EQ(image[510], 0x55);
  EXPECT_EQ(image[511], 0xAA);

  // The file table right after the boot sector, each file from a sector of its own.
  const size_t table = bl::SectorBytes;
  EXPECT_EQ(std::string(image.begin() + table, image.begin() + table + 8), "KAAXFILE");
  EXPECT_EQ(Word(image, table + bl::TableCountOffset), 2u);
  const char* names[] = {"KAAX.DAT", "KAAX.OVR"};
  for (size_t i = 0; i < kFiles.size(); ++i) {
    const size_t entry = table + bl::TableHeaderBytes + bl::EntryBytes * i;
    // Built from a plain char pointer, so the name must end in a zero byte inside its entry.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[entry])), names[i]);
    // Offsets count from the start of the table, not of the image, because the boot sector itself
    // is not part of the loaded area. That is why the comparison below adds the table's position.
    const uint32_t offset = Dword(image, entry + bl::EntryOffsetOffset);
    EXPECT_EQ(offset % bl::SectorBytes, 0u) << names[i];
    ASSERT_EQ(Dword(image, entry + bl::EntrySizeOffset), kFiles[i].bytes.size());
    EXPECT_TRUE(
        std::equal(kFiles[i].bytes.begin(), kFiles[i].bytes.end(), image.begin() + table + offset))
        << names[i];
  }

  // The program's segment right after the files, on a sector; its prefix as DOS makes one.
  const uint32_t segment = Word(image, bl::ProgramSegmentOffset);
  // 13612 bytes round up to 27 sectors, 13824 bytes, and 1032 to 3 sectors, 1536 bytes. With the
  // table's sector this makes 15872.
  const uint32_t files_end = 512 + 13824 + 1536;  // the table's sector and the files' sectors
  // A segment counts units of 16 bytes: 15872 / 16 = 992 above the load segment.
  EXPECT_EQ(segment, bl::LoadSegment + files_end / 16);
  // The way back from memory to the image: 992 * 16 = 15872 bytes past the table, so the prefix
  // starts at byte 512 + 15872 = 16384.
  const size_t prefix = table + (segment - bl::LoadSegment) * 16;
  // CDh 20h is INT 20h, DOS's call to end a program, which a DOS prefix starts with.
  EXPECT_EQ(image[prefix], 0xCD);
  EXPECT_EQ(image[prefix + 1], 0x20);
  // 1000h paragraphs are 64 KiB, the one segment the program and its prefix share.
  EXPECT_EQ(Word(image, prefix + bl::PrefixMemoryTopOffset), segment + 0x1000);
  // The length counts the ten characters of the tail but not the CR after them, so the text below
  // is eleven bytes, from 81h up to 8Ch.
  EXPECT_EQ(image[prefix + bl::PrefixTailLengthOffset], 10);
  EXPECT_EQ(std::string(image.begin() + prefix + 0x81, image.begin() + prefix + 0x8C),
            " 20 7 DUMP\r");
  EXPECT_TRUE(std::equal(kSystem.program.begin(), kSystem.program.end(),
                         image.begin() + prefix + bl::PrefixBytes));
  // Everything up to the program's last sector is loaded, nothing after it.
  EXPECT_EQ(Word(image, bl::LoadSectorsOffset), (files_end + 256 + 3000 + 511) / 512);
}

// What the boot sector checks after its load: the load words and every word it loaded add up
// to LoadSum, which a load of zeros never does.
TEST(BootImage, BalancesWhatTheBootSectorLoadsToItsSum) {
  for (const std::string tail : {"", " 20 7 DUMP"}) {
    const std::vector<uint8_t> image = kaaxtool::WriteBootImage(kSystem, kFiles, tail, "s");
    const uint32_t load_sectors = Word(image, bl::LoadSectorsOffset);
    uint32_t sum = load_sectors + Word(image, bl::ProgramSegmentOffset);
    for (size_t at = bl::SectorBytes; at < (load_sectors + 1) * bl::SectorBytes; at += 2)
      sum += Word(image, at);
    EXPECT_EQ(sum & 0xFFFF, bl::LoadSum) << "tail '" << tail << "'";
    EXPECT_NE((load_sectors + Word(image, bl::ProgramSegmentOffset)) & 0xFFFF, bl::LoadSum);
  }
}

TEST(BootImage, ReadsBackWhatItWrote) {
  const std::vector<uint8_t> image = kaaxtool::WriteBootImage(kSystem, kFiles, " 1 2 X", "s");
  const kaaxtool::BootImageContents contents = kaaxtool::ReadBootImage(image, "kaax.img");
  // Compared with the image's first sector and not with kSystem's, since writing has filled in the
  // load words.
  EXPECT_EQ(contents.system.boot_sector, std::vector<uint8_t>(image.begin(), image.begin() + 512));
  // The length must come back too: 3000 bytes, without the padding that fills the last sector.
  EXPECT_EQ(contents.system.program, kSystem.program);
  ASSERT_EQ(contents.files.size(), 2u);
  EXPECT_EQ(contents.files[0].name, "KAAX.DAT");
  EXPECT_EQ(contents.files[0].bytes, kFiles[0].bytes);
  EXPECT_EQ(contents.files[1].bytes, kFiles[1].bytes);
  EXPECT_EQ(contents.command_tail, " 1 2 X");
  // One more than the load count, for the boot sector: 39 * 512 = 19968 bytes.
  EXPECT_EQ(contents.used_bytes, (Word(image, bl::LoadSectorsOffset) + 1) * 512);
  // Written again from what was read, the image is the same to the byte.
  EXPECT_EQ(kaaxtool::WriteBootImage(contents.system, contents.files, contents.command_tail, "s"),
            image);
}

struct RefusalCase {
  const char* what;
  BootSystem system;
  std::vector<BootFile> files;
  std::string tail;
  std::string message;  // what the error must say
};

// The vector is taken by value, so the caller's bytes stay as they were and each case gets its own
// damaged copy.
std::vector<uint8_t> Without(std::vector<uint8_t> bytes, size_t at) {
  bytes[at] = 0;
  return bytes;
}

// The table's sector and one file fill the 448 KiB between the load segment and the program's
// 64 KiB below 576 KiB.
constexpr size_t LargestFile = 448 * 1024 - 512;

// Uses kSystem and kFiles, so it must stay below them: globals of one file are initialised in the
// order they are defined. Each case has one fault, which ties the message to it. Several lie one
// past a limit: 65281 bytes of program plus the 256 of the prefix make 65537, and 127 characters
// exceed the 126 that fit between the length byte and the CR in 128 bytes. One byte over
// LargestFile takes a new sector, 448.5 KiB in all, reported as 449.
const RefusalCase kRefusalCases[] = {
    {"a sector of 511 bytes",
     {Bytes(511, 0), Bytes(10, 0)},
     kFiles,
     "",
     "s: a boot sector has 512"},
    {"no 55h AAh",
     {Without(MarkedSector(), 510), Bytes(10, 0)},
     kFiles,
     "",
     "does not end in 55h AAh"},
    {"another system's boot sector",
     {Without(MarkedSector(), bl::BootMarkOffset), Bytes(10, 0)},
     kFiles,
     "",
     "no KAAXBOOT mark"},
    {"no program", {MarkedSector(), {}}, kFiles, "", "does not fit its 64 KiB segment"},
    {"a program past its segment",
     {MarkedSector(), Bytes(65536 - 255, 0)},
     kFiles,
     "",
     "does not fit its 64 KiB segment"},
    {"a name of nine characters",
     kSystem,
     {{"kaaxintro.dat", {}}},
     "",
     "'kaaxintro.dat' is no DOS"},
    {"an extension of four", kSystem, {{"kaax.data", {}}}, "", "'kaax.data' is no DOS"},
    {"two dots", kSystem, {{"a.b.c", {}}}, "", "'a.b.c' is no DOS"},
    {"a path", kSystem, {{"dir/kaax.dat", {}}}, "", "'dir/kaax.dat' is no DOS"},
    {"one name twice in two cases",
     kSystem,
     {{"kaax.dat", {}}, {"KAAX.DAT", {}}},
     "",
     "two files named KAAX.DAT"},
    {"a tail of 127 characters", kSystem, kFiles, std::string(127, 'x'), "126 characters at most"},
    {"a tail with a CR", kSystem, kFiles, "1 2\r3", "126 characters at most and no CR"},
    {"files a byte beyond memory",
     kSystem,
     {{"kaax.dat", Bytes(LargestFile + 1, 0)}},
     "",
     "the files take 449 KiB; with the program's 64 KiB they must fit in 448 KiB"},
};

TEST(BootImage, RefusesWhatCouldNotBootAndSaysWhy) {
  // The accepted side of the limit comes first: with the largest file, the program's 64 KiB must
  // end exactly at the end of memory. The last refusal case is this file plus one byte.
  const std::vector<BootFile> largest{{"kaax.dat", Bytes(LargestFile, 0)}};
  const std::vector<uint8_t> image = kaaxtool::WriteBootImage(kSystem, largest, "", "s");
  EXPECT_EQ(Word(image, bl::ProgramSegmentOffset) + 0x1000, bl::MemoryEndParagraph);
  for (const RefusalCase& c : kRefusalCases) {
    try {
      kaaxtool::WriteBootImage(c.system, c.files, c.tail, "s");
      // Reached only when nothing was thrown. An exception of another type is not caught here and
      // fails the test, so a refusal has to be an InputError.
      ADD_FAILURE() << c.what << ": written";
    } catch (const kaaxtool::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

TEST(BootImage, ReadingRefusesImagesItDidNotWrite) {
  const std::vector<uint8_t> good = kaaxtool::WriteBootImage(kSystem, kFiles, "", "s");
  std::vector<uint8_t> no_table = good;
  no_table[bl::SectorBytes] = 'X';
  std::vector<uint8_t> far_file = good;
  far_file[bl::SectorBytes + bl::TableHeaderBytes + bl::EntrySizeOffset + 3] = 0x7F;
  std::vector<uint8_t> changed_program = good;  // one bit of the program's last byte
  changed_program[(Word(good, bl::LoadSectorsOffset) + 1) * bl::SectorBytes - 1024] ^= 0x10;
  std::vector<uint8_t> fat_floppy(bl::ImageBytes, 0);  // a formatted floppy's sector, no mark
  fat_floppy[510] = 0x55;
  fat_floppy[511] = 0xAA;
  const struct {
    const char* what;
    std::vector<uint8_t> image;
    const char* message;
  } cases[] = {
      {"a 720 KB floppy", std::vector<uint8_t>(737280, 0), "has 1474560 bytes, this has 737280"},
      {"another system's floppy", fat_floppy, "no KAAXBOOT mark"},
      {"no file table", no_table, "no file table"},
      {"a file past the table's area", far_file, "a file lies outside"},
      {"a bit of the program changed", changed_program, "does not add up: it is damaged"},
  };
  for (const auto& c : cases) {
    try {
      kaaxtool::ReadBootImage(c.image, "x.img");
      ADD_FAILURE() << c.what << ": read";
    } catch (const kaaxtool::InputError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.what << ": " << error.what();
    }
  }
}

#ifdef KAAX_BOOT_IMAGE
// The boot sector's parameter block gives the geometry its reads use: the floppy's own.
TEST(BootSector, DescribesTheFloppyItIsOnAndCarriesItsLoadWords) {
  const std::vector<uint8_t> sector = kaax_test::ReadBytes(KAAX_BOOT_SECTOR);
  ASSERT_EQ(sector.size(), bl::SectorBytes);
  EXPECT_NO_THROW(kaaxtool::CheckBootSector(sector, "BOOTSECT.BIN"));
  EXPECT_EQ(Word(sector, 0x0B), bl::SectorBytes);
  EXPECT_EQ(Word(sector, 0x13), bl::ImageSectors);
  EXPECT_EQ(Word(sector, 0x18), bl::SectorsPerTrack);
  EXPECT_EQ(Word(sector, 0x1A), bl::Heads);
  EXPECT_EQ(sector[0x10], 0) << "no FATs: no system may take the disk for a file system";
  EXPECT_EQ(Word(sector, bl::LoadSectorsOffset), 0u) << "kaaxtool's to fill in";
  EXPECT_EQ(Word(sector, bl::ProgramSegmentOffset), 0u) << "kaaxtool's to fill in";
}

// The boot sector disassembled as 8086 code from `start` on, one instruction a line: its first
// bytes and its mnemonic.
struct Instruction {
  std::vector<uint8_t> bytes;
  std::string mnemonic;
};
std::vector<Instruction> Disassemble(const char* file, size_t start) {
  const std::string command =
      fmt::format("'{}' -D -b binary -mi8086 --start-address={} '{}'", KAAX_OBJDUMP, start, file);
  std::FILE* pipe = ::popen(command.c_str(), "r");
  std::vector<Instruction> code;
  char line[512];
  while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
    // "  4a:\tfa                   \tcli"
    const std::string text(line);
    const size_t first_tab = text.find('\t');
    const size_t second_tab = text.find('\t', first_tab + 1);
    if (first_tab == std::string::npos || second_tab == std::string::npos) continue;
    Instruction instruction;
    std::istringstream bytes(text.substr(first_tab + 1, second_tab - first_tab - 1));
    for (std::string hex; bytes >> hex;)
      instruction.bytes.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    std::istringstream(text.substr(second_tab + 1)) >> instruction.mnemonic;
    code.push_back(std::move(instruction));
  }
  if (pipe != nullptr) ::pclose(pipe);
  return code;
}

// An 8086 or a 286 must get as far as the line that says a 386 is needed: up to the jump that
// ends the check for one, no instruction is one that only a 186 or a 386 has.
TEST(BootSector, RunsOnly8086InstructionsUntilItHasFoundA386) {
  const std::vector<uint8_t> sector = kaax_test::ReadBytes(KAAX_BOOT_SECTOR);
  ASSERT_EQ(sector.at(0), 0xEB) << "no short jump to the code";
  const std::vector<Instruction> code = Disassemble(KAAX_BOOT_SECTOR, 2 + sector[1]);
  // Two-byte opcodes (MOVZX, near conditional jumps), 60h-6Fh (PUSHA, POPA, BOUND, FS, GS,
  // the size prefixes, PUSH and IMUL with an immediate, INS, OUTS), shifts by an immediate,
  // ENTER and LEAVE.
  const auto only_later_cpus = [](uint8_t opcode) {
    return opcode == 0x0F || (opcode >= 0x60 && opcode <= 0x6F) || opcode == 0xC0 ||
           opcode == 0xC1 || opcode == 0xC8 || opcode == 0xC9;
  };
  bool flags_tested = false;
  size_t checked = 0;
  for (const Instruction& instruction : code) {
    ASSERT_FALSE(instruction.bytes.empty());
    size_t at = 0;  // past the segment prefixes an 8086 has
    while (at + 1 < instruction.bytes.size() &&
           (instruction.bytes[at] == 0x26 || instruction.bytes[at] == 0x2E ||
            instruction.bytes[at] == 0x36 || instruction.bytes[at] == 0x3E))
      ++at;
    EXPECT_FALSE(only_later_cpus(instruction.bytes[at]))
        << "instruction " << checked << " (" << instruction.mnemonic
        << ") before the 386 check's end";
    ++checked;
    if (instruction.mnemonic == "pushf") flags_tested = true;
    const bool conditional_jump = instruction.mnemonic[0] == 'j' && instruction.mnemonic != "jmp";
    if (flags_tested && conditional_jump) return;
  }
  ADD_FAILURE() << "no check for a 386 found in " << checked << " instructions";
}

// Standard output to `output`, appended to: a file the shell does not cut short first. `user`
// runs the tool as another user (a setpriv command line), empty as this one.
int RunTool(const std::filesystem::path& folder, const std::string& args,
            const std::string& output = "out.txt", const std::string& user = "") {
  const std::string command = "cd '" + folder.string() + "' && " + user + " '" KAAXTOOL_PATH "' " +
                              args + " >> '" + output + "' 2> err.txt";
  std::filesystem::remove(folder / "out.txt");
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = kaax_test::ReadBytes(file);
  return std::string(bytes.begin(), bytes.end());
}

// A user's own picture and scroller file, as kaaxtool pcx and kaaxtool ovr encode make them,
// and the raw files they came from.
class BootImageCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kaaxtool_boot." + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    kaaxtool::RgbaImage photo{12, 6, std::vector<uint8_t>(12 * 6 * 4, 0xFF)};
    for (size_t i = 0; i < photo.rgba.size(); i += 4) photo.rgba[i] = static_cast<uint8_t>(i);
    const kaaxtool::Converted picture = kaaxtool::IntroPictureFromImage(photo, "photo.png", {});
    ASSERT_TRUE(picture.ok()) << picture.error;
    WriteBytes(folder / "mine.pcx", picture.bytes);
    const std::string text = "A line of my own\nAnd another one\n";
    const kaaxtool::ovr::Encoded lines = kaaxtool::ovr::EncodeText(text);
    ASSERT_TRUE(lines.problems.empty());
    WriteBytes(folder / "lines.ovr", lines.bytes);
    std::ofstream(folder / "lines.txt", std::ios::binary) << text;
    // A PNG's signature and header: what boot-image must tell from a PCX.
    WriteBytes(folder / "photo.png",
               {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D',
                'R',  0,   0,   0,   12,   0,    0,    0,    6, 8, 6, 0,  0,   0});
    std::filesystem::copy_file(KAAX_BOOT_SECTOR, folder / "boot.bin");
    std::filesystem::copy_file(KAAX_BOOT_PROGRAM, folder / "program.com");
    std::filesystem::copy_file(KAAX_BOOT_IMAGE, folder / "system.img");
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Every file of the folder (not its folders) and its bytes: what a refusal must leave as it was.
  std::map<std::string, std::vector<uint8_t>> Snapshot() const {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "out.txt" && name != "err.txt")
        files[name] = kaax_test::ReadBytes(entry.path());
    }
    return files;
  }
  std::filesystem::path folder;
};

// A user's own files on the build's system: the same boot sector and program, their bytes.
TEST_F(BootImageCommand, PutsAUsersOwnFilesOnTheSystemOfAnImage) {
  ASSERT_EQ(RunTool(folder, "boot-image --from system.img mine.pcx lines.ovr mine.img"), 0)
      << ReadText(folder / "err.txt");
  EXPECT_NE(ReadText(folder / "out.txt").find("mine.img: a 1.44 MB boot floppy"),
            std::string::npos);
  const std::vector<uint8_t> theirs = kaax_test::ReadBytes(KAAX_BOOT_IMAGE);
  const std::vector<uint8_t> mine = kaax_test::ReadBytes(folder / "mine.img");
  const auto build = kaaxtool::ReadBootImage(theirs, "kaax.img");
  const auto own = kaaxtool::ReadBootImage(mine, "mine.img");
  EXPECT_EQ(own.system.program, build.system.program);
  EXPECT_TRUE(std::equal(mine.begin() + 0x4A, mine.begin() + 510, theirs.begin() + 0x4A))
      << "the boot sector's code changed";
  ASSERT_EQ(own.files.size(), 2u);
  EXPECT_EQ(own.files[0].name, "KAAX.DAT");
  EXPECT_EQ(own.files[0].bytes, kaax_test::ReadBytes(folder / "mine.pcx"));
  EXPECT_EQ(own.files[1].name, "KAAX.OVR");
  EXPECT_EQ(own.files[1].bytes, kaax_test::ReadBytes(folder / "lines.ovr"));

  // The same from the two parts.
  ASSERT_EQ(RunTool(folder,
                    "boot-image --boot-sector boot.bin --program program.com mine.pcx "
                    "lines.ovr parts.img"),
            0)
      << ReadText(folder / "err.txt");
  EXPECT_EQ(kaax_test::ReadBytes(folder / "parts.img"), mine);
}

// No input is written over, whichever form names it and however the output names it: the
// same name, another path, a link, a hard link, or standard output redirected onto it.
TEST_F(BootImageCommand, RefusesEveryInputAsItsOutputInEveryForm) {
  std::filesystem::create_symlink("program.com", folder / "link.com");
  std::filesystem::create_hard_link(folder / "boot.bin", folder / "same.bin");
  const std::string parts = "boot-image --boot-sector boot.bin --program program.com ";
  const std::string image = "boot-image --from system.img ";
  const struct {
    std::string args;
    const char* message;
    const char* standard_output = "out.txt";
  } cases[] = {
      {parts + "mine.pcx lines.ovr program.com", "program.com: is both the input and the output"},
      {parts + "mine.pcx lines.ovr boot.bin", "boot.bin: is both the input and the output"},
      {parts + "mine.pcx lines.ovr ./program.com", "./program.com: is the input program.com"},
      {parts + "mine.pcx lines.ovr link.com", "link.com: is the input program.com itself"},
      {parts + "mine.pcx lines.ovr same.bin", "same.bin: is the input boot.bin itself"},
      {parts + "mine.pcx lines.ovr -", "standard output: is the input program.com", "program.com"},
      {parts + "mine.pcx lines.ovr mine.pcx", "mine.pcx: is both the input and the output"},
      {parts + "mine.pcx lines.ovr lines.ovr", "lines.ovr: is both the input and the output"},
      {image + "mine.pcx lines.ovr system.img", "system.img: is both the input and the output"},
      {image + "mine.pcx lines.ovr -", "standard output: is the input lines.ovr", "lines.ovr"},
  };
  const auto before = Snapshot();
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(folder, c.args, c.standard_output), 1) << c.args;
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
    EXPECT_EQ(Snapshot(), before) << c.args << ": a file changed";
  }
}

// As a user runs it: as nobody, on inputs that user may read and not write (root's, 0644), into
// a folder of their own; what they may not write is refused with the reason.
TEST_F(BootImageCommand, WorksForAUserWhoMayOnlyReadTheInputs) {
  if (::geteuid() != 0) GTEST_SKIP() << "becoming another user needs root";
  constexpr uid_t Nobody = 65534;
  const std::string as_nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";
  std::filesystem::create_directory(folder / "mine");
  ASSERT_EQ(::chown((folder / "mine").c_str(), Nobody, Nobody), 0);
  const auto before = Snapshot();
  const std::string image = "boot-image --from system.img mine.pcx lines.ovr ";

  ASSERT_EQ(RunTool(folder, image + "mine/mine.img", "out.txt", as_nobody), 0)
      << ReadText(folder / "err.txt");
  struct stat written {};
  ASSERT_EQ(::stat((folder / "mine/mine.img").c_str(), &written), 0);
  EXPECT_EQ(written.st_uid, Nobody);
  EXPECT_EQ(written.st_size, 1474560);

  const struct {
    std::string args;
    const char* message;
  } refusals[] = {
      {image + "mine.pcx", "mine.pcx: is both the input and the output"},
      {image + "theirs.img", "theirs.img"},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(RunTool(folder, c.args, "out.txt", as_nobody), 1) << c.args;
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
  }
  EXPECT_NE(ReadText(folder / "err.txt").find("Permission denied"), std::string::npos)
      << "no reason for the folder it may not write";
  EXPECT_EQ(Snapshot(), before) << "a file of root's changed";
}

TEST_F(BootImageCommand, RefusalsNameTheProblemAndEndWithTheirExitCodes) {
  std::ofstream(folder / "short.pcx", std::ios::binary) << std::string(5000, 'p');
  std::ofstream(folder / "broken.ovr", std::ios::binary) << std::string(300, 'o');
  const std::string image = "boot-image --from system.img ";
  const struct {
    std::string args;
    int exit_code;
    const char* message;
  } cases[] = {
      {"boot-image --from missing.img mine.pcx lines.ovr out.img", 1, "missing.img"},
      {image + "absent.pcx lines.ovr out.img", 1, "absent.pcx"},
      {"boot-image --from mine.pcx mine.pcx lines.ovr out.img", 1, "mine.pcx"},
      {"boot-image --boot-sector boot.bin mine.pcx lines.ovr out.img", 2, "--program"},
      {"boot-image mine.pcx lines.ovr", 2, "OUT.img"},
      // What is not yet a data file: refused with the command that makes one of it.
      {image + "photo.png lines.ovr out.img", 1,
       "photo.png: a PNG, not the 8-bit PCX picture the intro draws; make one with 'kaaxtool pcx "
       "photo.png kaax.dat'"},
      {image + "mine.pcx lines.txt out.img", 1,
       "lines.txt: not a scroller file kaaxtool wrote: line 1, column 1: key byte 41h is not a "
       "key of the format. It reads as a text: make the scroller file with 'kaaxtool ovr encode "
       "lines.txt kaax.ovr'"},
      {image + "short.pcx lines.ovr out.img", 1,
       "short.pcx: not a picture for the floppy: the intro draws nothing: not a PCX file"},
      {image + "lines.ovr mine.pcx out.img", 1, "lines.ovr: not a picture for the floppy"},
      {image + "mine.pcx photo.png out.img", 1, ". A text becomes one with 'kaaxtool ovr encode'"},
      {image + "mine.pcx broken.ovr out.img", 1,
       "broken.ovr: not a scroller file kaaxtool wrote: line 1: 300 bytes; the intro reads only "
       "the first 255"},
      {image + "- - out.img < mine.pcx", 1, "standard input (-) can be only one of the inputs"},
      // Sizes said as they are, not rounded to whole MiB.
      {image + "big.dat lines.ovr out.img", 1,
       "big.dat: larger than the 576 KiB kaaxtool reads of a data file"},
      {"boot-image --from big.img mine.pcx lines.ovr out.img", 1,
       "big.img: larger than the 1440 KiB kaaxtool reads of a boot floppy"},
      {"boot-image --boot-sector big.img --program program.com mine.pcx lines.ovr out.img", 1,
       "big.img: larger than the 512 bytes kaaxtool reads of a boot sector"},
  };
  for (const auto& [name, bytes] :
       {std::pair{"big.dat", 576 * 1024 + 1}, {"big.img", 1474560 + 1}}) {
    std::ofstream(folder / name).close();
    std::filesystem::resize_file(folder / name, bytes);
  }
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(folder, c.args), c.exit_code) << c.args;
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.img")) << c.args;
  }
}
#endif

}  // namespace
}  // namespace kaax_test
