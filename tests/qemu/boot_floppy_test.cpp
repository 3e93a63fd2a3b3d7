// The build's kaax.img booted in QEMU as a user boots it, from a floppy or a USB stick: the show
// starts, a key ends it with the farewell and a line that asks for a key, and that key restarts
// the PC into the show.
#include <string>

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

}  // namespace
}  // namespace kaax_test
