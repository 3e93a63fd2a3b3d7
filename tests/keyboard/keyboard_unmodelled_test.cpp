// What the keyboard BIOS does not serve, said once: each INT 16h function it lacks is a line
// of its own the first time and nothing after; the functions it serves say nothing.
#include <string>
#include <vector>

#include "platform/pc/keyboard.h"
#include "platform/platform.h"
#include "unmodelled_fixture.h"

namespace kaax_test {
namespace {

using KeyboardNotices = NoticesTest;

platform::Registers Int16(uint16_t ax, uint16_t cx = 0) {
  platform::Registers regs{};
  regs.ax = ax;
  regs.cx = cx;
  platform::Interrupt(0x16, regs);
  return regs;
}

struct UnservedCall {
  uint16_t ax;
  uint16_t cx;
  std::string kind;
};

const std::vector<UnservedCall>& UnservedCalls() {
  static const std::vector<UnservedCall> calls = {
      {0x0305, 0x0000, "INT 16h AH=03h"},  // typematic rate and delay
      {0x0400, 0x0000, "INT 16h AH=04h"},  // key click
      {0x0500, 0x1E61, "INT 16h AH=05h"},  // store a key in the buffer
      {0x0900, 0x0000, "INT 16h AH=09h"},  // keyboard functionality
      {0x0A00, 0x0000, "INT 16h AH=0Ah"},  // keyboard ID
      {0x1000, 0x0000, "INT 16h AH=10h"},  // enhanced read
      {0x1100, 0x0000, "INT 16h AH=11h"},  // enhanced status
      {0x1200, 0x0000, "INT 16h AH=12h"},  // enhanced shift flags
      {0x9200, 0x0000, "INT 16h AH=92h"},  // capability check
      {0xFF00, 0x0000, "INT 16h AH=FFh"},
  };
  return calls;
}

TEST_F(KeyboardNotices, EachUnservedFunctionIsOneLineTheFirstTimeAndNothingAfter) {
  machine.keyboard.Press(pc::Key{0x30, 'b'});
  size_t said = 0;
  for (const UnservedCall& call : UnservedCalls()) {
    Int16(call.ax, call.cx);
    const std::vector<std::string> lines = NoticeLines();
    ASSERT_EQ(lines.size(), said + 1) << call.kind;
    EXPECT_EQ(lines.back(), NoticeLine(call.kind));
    said = lines.size();
    Int16(call.ax, call.cx);
    Int16(static_cast<uint16_t>(call.ax | 0x00FF), call.cx);  // another AL: the same function
    EXPECT_EQ(NoticeLines().size(), said) << call.kind << " again";
  }
}

TEST_F(KeyboardNotices, ServedFunctionsAndTheRunTimesKeyServicesSayNothing) {
  machine.keyboard.Press(pc::Key{0x1E, 'a'});
  machine.keyboard.Press(pc::Key{0x85, 0x00});  // F11, passed over
  machine.keyboard.Press(pc::Key{0x3B, 0x00});  // F1
  machine.keyboard.Press(pc::Key{pc::CapsLockScanCode, 0});
  Int16(0x0100);
  Int16(0x0200);
  Int16(0x0000);
  EXPECT_TRUE(platform::KeyAvailable());
  EXPECT_EQ(platform::ReadKey(), 0);
  EXPECT_EQ(platform::ReadKey(), 0x3B);
  EXPECT_FALSE(platform::KeyAvailable());
  machine.keyboard.PressAt(machine.frame_count() + 2, pc::Key{0x1C, 0x0D});
  EXPECT_EQ(Int16(0x0000).ax, 0x1C0D);
  EXPECT_EQ(notices.str(), "");
}

using QuietKeyboard = MachineTest;

TEST_F(QuietKeyboard, WithoutAnOutputTheNoticesAreTakenAndNothingIsWritten) {
  std::vector<std::string> kinds;
  for (const UnservedCall& call : UnservedCalls()) kinds.emplace_back(call.kind);
  ExpectNoticedButNothingWritten(
      machine,
      [] {
        for (const UnservedCall& call : UnservedCalls()) Int16(call.ax, call.cx);
      },
      kinds);
}

}  // namespace
}  // namespace kaax_test
