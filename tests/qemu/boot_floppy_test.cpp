// The build's kaax.img booted in QEMU as a user boots it, from a floppy or a USB stick: the show
// starts, a key ends it with the farewell and a line that asks for a key, and that key restarts
// the PC into the show; a floppy cut short or damaged says so instead of hanging.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "boot_image.h"
#include "platform/real_pc/boot/boot_layout.h"
#include "qemu_monitor.h"
#include "qemu_support.h"

namespace kaax_test {
namespace {

constexpr uint32_t BiosVideoMode = 0x449;  // the BIOS data area's byte: the current mode
constexpr uint32_t TextBuffer = 0xB8000;
constexpr uint8_t GraphicsMode = 0x13;  // the mode the show's unchained layout starts from
constexpr uint8_t TextMode = 0x03;

// The characters of row `row` of the 80x25 text screen, trailing blanks dropped.
std::string TextRow(QemuWithMonitor& qemu, uint32_t row) {
  const std::vector<uint8_t> cells = qemu.Memory(TextBuffer + row * 160, 160);
  std::string text;
  for (size_t i = 0; i < cells.size(); i += 2) text.push_back(static_cast<char>(cells[i]));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string DriveName(QemuWithMonitor::Drive drive) {
  return drive == QemuWithMonitor::Drive::Floppy ? "AsAFloppy" : "AsAHardDisk";
}

class BootFloppy : public ::testing::TestWithParam<QemuWithMonitor::Drive> {};

TEST_P(BootFloppy, BootsIntoTheShowEndsOnAKeyAndRestartsOnTheNext) {
  QemuWithMonitor qemu(KAAX_BOOT_IMAGE, GetParam());
  const auto mode = [&] { return qemu.Memory(BiosVideoMode, 1)[0]; };

  ASSERT_TRUE(qemu.WaitFor(60, [&] { return mode() == GraphicsMode; })) << "the show did not start";
  // The show's preparation takes a key pressed during it away: press until the show ends.
  int presses = 0;
  ASSERT_TRUE(qemu.WaitFor(30,
                           [&] {
                             if (TextRow(qemu, 1) == "Press a key to restart.") return true;
                             if (++presses % 10 == 1) qemu.Command("sendkey spc");
                             return false;
                           }))
      << "after the show, row 0: '" << TextRow(qemu, 0) << "', row 1: '" << TextRow(qemu, 1) << "'";
  EXPECT_EQ(mode(), TextMode);
  EXPECT_FALSE(TextRow(qemu, 0).empty()) << "no farewell line above";

  qemu.Command("sendkey a");
  EXPECT_TRUE(qemu.WaitFor(60, [&] { return mode() == GraphicsMode; }))
      << "the key did not restart the PC into the show";
}

// As a floppy, and as a hard disk, whose geometry the boot sector asks the BIOS for.
INSTANTIATE_TEST_SUITE_P(Drives, BootFloppy,
                         ::testing::Values(QemuWithMonitor::Drive::Floppy,
                                           QemuWithMonitor::Drive::HardDisk),
                         [](const ::testing::TestParamInfo<QemuWithMonitor::Drive>& param_info) {
                           return DriveName(param_info.param);
                         });

// The first rows of the text screen, where the BIOS's lines and the boot sector's stand.
std::string TopRows(QemuWithMonitor& qemu) {
  std::string rows;
  for (uint32_t row = 0; row < 6; ++row) rows += TextRow(qemu, row) + "\n";
  return rows;
}

void PutWord(std::vector<uint8_t>& image, size_t at, uint16_t value) {
  image.at(at) = static_cast<uint8_t>(value);
  image.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

struct BrokenFloppy {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> damage;
  const char* line;  // what the boot sector says
};

// Cut short, damaged or crafted: each stops at once with a line that says what is wrong and
// waits for a key, where it used to hang after "Booting from Floppy...".
TEST(BootFloppy, SaysWhatIsWrongWithAFloppyCutShortOrDamaged) {
  namespace bl = boot_layout;
  const auto cut = [](size_t bytes) {
    return [bytes](std::vector<uint8_t>& i) { i.resize(bytes); };
  };
  const auto word = [](size_t at, uint16_t value) {
    return [at, value](std::vector<uint8_t>& i) { PutWord(i, at, value); };
  };
  constexpr size_t SectorsPerTrackOffset = 0x18;  // the parameter block's
  constexpr size_t HeadCountOffset = 0x1A;
  const BrokenFloppy cases[] = {
      {"cut to 1000 bytes", cut(1000), "kaax: disk damaged or cut short. Press a key."},
      {"cut to 20000 bytes", cut(20000), "kaax: disk damaged or cut short. Press a key."},
      {"a 720 KB floppy's size", cut(737280), "kaax: disk damaged or cut short. Press a key."},
      {"a byte of the program changed",
       [](std::vector<uint8_t>& i) { i.at(bl::SectorBytes * 40) ^= 1; },
       "kaax: disk damaged or cut short. Press a key."},
      {"load words FFFFh sectors", word(bl::LoadSectorsOffset, 0xFFFF),
       "kaax: disk damaged or cut short. Press a key."},
      {"the program at F800h", word(bl::ProgramSegmentOffset, 0xF800),
       "kaax: disk damaged or cut short. Press a key."},
      {"no sectors to load", word(bl::LoadSectorsOffset, 0),
       "kaax: disk damaged or cut short. Press a key."},
      {"0 sectors per track", word(SectorsPerTrackOffset, 0), "kaax: bad geometry. Press a key."},
      {"0 heads", word(HeadCountOffset, 0), "kaax: bad geometry. Press a key."},
  };
  const std::filesystem::path folder = FreshFolder("broken");
  const std::vector<uint8_t> good = ReadBytes(KAAX_BOOT_IMAGE);
  for (const BrokenFloppy& c : cases) {
    std::vector<uint8_t> image = good;
    c.damage(image);
    const std::filesystem::path file = folder / "broken.img";
    WriteBytes(file, image);
    QemuWithMonitor qemu(file, QemuWithMonitor::Drive::Floppy);
    EXPECT_TRUE(qemu.WaitFor(30, [&] { return TopRows(qemu).find(c.line) != std::string::npos; }))
        << c.what << ": the screen says\n"
        << TopRows(qemu);
  }
}

// QEMU's picture of the screen, as it shows it: the PPM its monitor's screendump writes.
struct Screen {
  size_t width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool Bright(size_t x, size_t y) const { return rgb.at(3 * (y * width + x)) > 128; }
  // The rightmost bright column of rows [top, bottom), or -1 when the band is black.
  long RightmostBright(size_t top, size_t bottom) const {
    long right = -1;
    for (size_t y = top; y < bottom && y < height; ++y)
      for (size_t x = 0; x < width; ++x)
        if (Bright(x, y) && static_cast<long>(x) > right) right = static_cast<long>(x);
    return right;
  }
};

Screen DumpScreen(QemuWithMonitor& qemu, const std::filesystem::path& file) {
  std::filesystem::remove(file);
  qemu.Command("screendump " + file.string());
  Screen screen;
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int maximum = 0;
  if (!(in >> magic >> screen.width >> screen.height >> maximum) || magic != "P6") return {};
  in.get();
  screen.rgb.resize(screen.width * screen.height * 3);
  in.read(reinterpret_cast<char*>(screen.rgb.data()),
          static_cast<std::streamsize>(screen.rgb.size()));
  if (!in) return {};
  return screen;
}

// A picture cut short of its palette block ends the show in run-time error 100 while the screen
// is in graphics, unchained, in the picture's colours: the report and the line that asks for a
// key must be there to read, not drawn black on black.
TEST(BootFloppy, ARunTimeErrorInGraphicsIsReadable) {
  constexpr size_t PictureBytes = 700;  // a header and some pixels, less than a palette block
  const std::vector<uint8_t> picture = ReadBytes(KAAX_PICTURE_FILE);
  const std::vector<kaaxtool::BootFile> files{
      {"KAAX.DAT", {picture.begin(), picture.begin() + PictureBytes}},
      {"KAAX.OVR", ReadBytes(KAAX_SCROLLER_FILE)}};
  const kaaxtool::BootSystem system{ReadBytes(KAAX_BOOT_SECTOR), ReadBytes(KAAX_BOOT_PROGRAM)};
  const std::filesystem::path folder = FreshFolder("runtime-error");
  WriteBytes(folder / "short.img", kaaxtool::WriteBootImage(system, files, "", "BOOTSECT.BIN"));
  QemuWithMonitor qemu(folder / "short.img", QemuWithMonitor::Drive::Floppy);

  // Mode 13h's 8 x 8 characters, doubled to 16 x 16 in QEMU's 640 x 400 picture; the report
  // starts on the second line, after the line break that puts it on a line of its own.
  constexpr size_t CharacterPixels = 16;
  const auto line_end = [](const Screen& screen, size_t line) {
    return screen.RightmostBright(line * CharacterPixels, (line + 1) * CharacterPixels) + 1;
  };
  // "Runtime error 100" and "Press a key to restart.": 17 and 23 characters, nothing above.
  const auto within = [](long end, size_t characters) {
    return end > static_cast<long>((characters - 1) * CharacterPixels) &&
           end <= static_cast<long>(characters * CharacterPixels);
  };
  Screen screen;
  const bool shown = qemu.WaitFor(60, [&] {
    screen = DumpScreen(qemu, folder / "screen.ppm");
    return screen.width == 640 && line_end(screen, 0) == 0 && within(line_end(screen, 1), 17) &&
           within(line_end(screen, 2), 23);
  });
  EXPECT_TRUE(shown) << "the lines end at " << line_end(screen, 0) << ", " << line_end(screen, 1)
                     << " and " << line_end(screen, 2) << " pixels; the screen is "
                     << folder / "screen.ppm";
  EXPECT_EQ(qemu.Memory(BiosVideoMode, 1)[0], GraphicsMode) << "the mode is the show's";
}

}  // namespace
}  // namespace kaax_test
