// The retrace status as back-to-back reads of 3DAh meet it. The retrace lasts two lines, about
// 64 us, and one port read takes about a microsecond, so a read right after one that saw the
// retrace begin sees it still in progress: the waits built on that come out one frame long.
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace kaax_test {
namespace {

using namespace pc::vga::ports;  // the ports as the machine names them, apart from the intro

class RetraceStatus : public DisplayTest {};

TEST_F(RetraceStatus, AReadRightAfterOneThatSawTheRetraceBeginStillSeesTheRetrace) {
  WaitRetraceStart();  // its last read saw bit 3 turn on
  const uint64_t frames = Frames();
  const pc::Picoseconds began = Now();
  EXPECT_NE(platform::InPort(InputStatus1ColourPort) & VerticalRetrace, 0);
  EXPECT_LT(Now() - began, RetracePs()) << "the read did not wait for the retrace to end";
  EXPECT_EQ(Frames(), frames);
}

TEST_F(RetraceStatus, AReadRightAfterOneThatSawTheRetraceEndStillSeesItEnded) {
  WaitRetraceEnd();  // its last read saw bit 3 turn off
  const pc::Picoseconds ended = Now();
  EXPECT_EQ(platform::InPort(InputStatus1ColourPort) & VerticalRetrace, 0);
  EXPECT_LT(Now() - ended, FramePs() - RetracePs()) << "the read did not wait for the next retrace";
}

}  // namespace
}  // namespace kaax_test
