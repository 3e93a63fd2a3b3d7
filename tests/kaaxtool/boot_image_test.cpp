// kaaxtool's boot floppy: the image's layout as the boot sector and the run-time read it, what
// it refuses, and `kaaxtool boot-image` as a user runs it on files of their own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "boot_image.h"
#include "pcx.h"
#include "platform/boot/boot_layout.h"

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
  // Breaks the first letter of the table's KAAXFILE mark and leaves the boot sector intact, so the
  // check of the table has to catch it.
  no_table[bl::SectorBytes] = 'X';
  std::vector<uint8_t> far_file = good;
  // The size is stored low byte first, so + 3 is its highest byte: 13612, or 352Ch, becomes
  // 7F00352Ch, far past the image's end.
  far_file[bl::SectorBytes + bl::TableHeaderBytes + bl::EntrySizeOffset + 3] = 0x7F;
  std::vector<uint8_t> fat_floppy(bl::ImageBytes, 0);  // a formatted floppy's sector, no mark
  // With the signature in place, the refusal must come from the missing mark.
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
std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened gives an empty vector, not an error; the callers' checks of size
  // or content have to notice it.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The boot sector's parameter block gives the geometry its reads use: the floppy's own.
TEST(BootSector, DescribesTheFloppyItIsOnAndCarriesItsLoadWords) {
  const std::vector<uint8_t> sector = ReadFile(KAAX_BOOT_SECTOR);
  ASSERT_EQ(sector.size(), bl::SectorBytes);
  EXPECT_NO_THROW(kaaxtool::CheckBootSector(sector, "BOOTSECT.BIN"));
  // The offsets are those of the standard DOS parameter block: bytes per sector at 0Bh, total
  // sectors at 13h, sectors per track at 18h and heads at 1Ah.
  EXPECT_EQ(Word(sector, 0x0B), bl::SectorBytes);
  EXPECT_EQ(Word(sector, 0x13), bl::ImageSectors);
  EXPECT_EQ(Word(sector, 0x18), bl::SectorsPerTrack);
  EXPECT_EQ(Word(sector, 0x1A), bl::Heads);
  EXPECT_EQ(sector[0x10], 0) << "no FATs: no system may take the disk for a file system";
  EXPECT_EQ(Word(sector, bl::LoadSectorsOffset), 0u) << "kaaxtool's to fill in";
  EXPECT_EQ(Word(sector, bl::ProgramSegmentOffset), 0u) << "kaaxtool's to fill in";
}

int RunTool(const std::filesystem::path& folder, const std::string& args) {
  const std::string command =
      "cd '" + folder.string() + "' && '" KAAXTOOL_PATH "' " + args + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  // system() returns a wait status, not an exit code. A tool killed by a signal gives -1, which
  // matches none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadText(const std::filesystem::path& file) {
  const std::vector<uint8_t> bytes = ReadFile(file);
  return std::string(bytes.begin(), bytes.end());
}

class BootImageCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps tests that run at the same time apart; the folder is emptied first
    // in case an earlier process had the same number.
    folder = std::filesystem::path(::testing::TempDir()) /
             ("kaaxtool_boot." + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Not a real picture: the command takes the user's files as plain bytes, so 5000 letters serve
    // as well.
    std::ofstream(folder / "mine.pcx", std::ios::binary) << std::string(5000, 'p');
    std::ofstream(folder / "lines.ovr", std::ios::binary) << std::string(300, 'o');
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

// A user's own files on the build's system: the same boot sector and program, their bytes.
TEST_F(BootImageCommand, PutsAUsersOwnFilesOnTheSystemOfAnImage) {
  // Position decides the names, not the files' own: the first becomes KAAX.DAT and the second
  // KAAX.OVR.
  ASSERT_EQ(RunTool(folder, "boot-image --from '" KAAX_BOOT_IMAGE "' mine.pcx lines.ovr mine.img"),
            0)
      << ReadText(folder / "err.txt");
  EXPECT_NE(ReadText(folder / "out.txt").find("mine.img: a 1.44 MB boot floppy"),
            std::string::npos);
  const std::vector<uint8_t> theirs = ReadFile(KAAX_BOOT_IMAGE);
  const std::vector<uint8_t> mine = ReadFile(folder / "mine.img");
  const auto build = kaaxtool::ReadBootImage(theirs, "kaax.img");
  const auto own = kaaxtool::ReadBootImage(mine, "mine.img");
  EXPECT_EQ(own.system.program, build.system.program);
  // Compared from 4Ah up to the signature, because the load words depend on the files' sizes and
  // may differ between the two images.
  EXPECT_TRUE(std::equal(mine.begin() + 0x4A, mine.begin() + 510, theirs.begin() + 0x4A))
      << "the boot sector's code changed";
  ASSERT_EQ(own.files.size(), 2u);
  EXPECT_EQ(own.files[0].name, "KAAX.DAT");
  EXPECT_EQ(own.files[0].bytes, ReadFile(folder / "mine.pcx"));
  EXPECT_EQ(own.files[1].name, "KAAX.OVR");
  EXPECT_EQ(own.files[1].bytes, ReadFile(folder / "lines.ovr"));
}

TEST_F(BootImageCommand, RefusalsNameTheProblemAndEndWithTheirExitCodes) {
  const struct {
    const char* args;
    int exit_code;
    const char* message;
  } cases[] = {
      {"boot-image --from missing.img mine.pcx lines.ovr out.img", 1, "missing.img"},
      {"boot-image --from '" KAAX_BOOT_IMAGE "' absent.pcx lines.ovr out.img", 1, "absent.pcx"},
      {"boot-image --from mine.pcx mine.pcx lines.ovr out.img", 1, "mine.pcx"},
      {"boot-image --from '" KAAX_BOOT_IMAGE "' mine.pcx lines.ovr mine.pcx", 1, "mine.pcx"},
      {"boot-image --boot-sector '" KAAX_BOOT_SECTOR "' mine.pcx lines.ovr out.img", 2,
       "--program"},
      {"boot-image mine.pcx lines.ovr", 2, "OUT.img"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunTool(folder, c.args), c.exit_code) << c.args;
    const std::string err = ReadText(folder / "err.txt");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
    // No refusal may leave an output behind, not even a partial one.
    EXPECT_FALSE(std::filesystem::exists(folder / "out.img")) << c.args;
  }
  // SetUp wrote 5000 bytes; a boot image written over them would have changed the size.
  EXPECT_EQ(ReadFile(folder / "mine.pcx").size(), 5000u) << "an input was overwritten";
}
#endif

}  // namespace
}  // namespace kaax_test
