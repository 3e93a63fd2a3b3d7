// A machine in the intro's unchained layout, with the views a test asserts on: plane bytes,
// registers read back through their ports, and the machine's clock in frames.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "display/display.h"
#include "machine_fixture.h"
#include "platform/platform.h"

namespace kaax_test {

// A register as a program reads it back: index port, then data port. The index port keeps the
// new index, so read an index left by the code under test before this.
inline uint8_t ReadRegister(uint16_t indexPort, uint8_t index) {
  platform::OutPort(indexPort, index);
  return platform::InPort(static_cast<uint16_t>(indexPort + 1));
}

class DisplayTest : public MachineTest {
 protected:
  // The show starts scrolling from 0; the globals outlive a test, so each test starts there.
  void SetUp() override {
    ScrollX = 0;
    ScrollY = 0;
    PanValue = 0;
    InitUnchained();
  }

  void SetPlaneByte(int plane, uint32_t offset, uint8_t value) {
    machine.vga.planes.SetByte(plane, offset, value);
  }

  pc::Picoseconds Now() const { return machine.clock.now(); }
  pc::Picoseconds FramePs() const { return machine.vga.timing().frame_ps(); }
  pc::Picoseconds RetracePs() const {
    const pc::vga::DisplayTiming timing = machine.vga.timing();
    return (timing.retrace_end_line - timing.retrace_start_line) * timing.line_ps;
  }
  uint64_t Frames() const { return machine.frame_count(); }
  uint16_t DisplayedStart() const { return machine.vga.latched_start_address(); }

  // Moves the clock to a point of the display period, `lines` into it, without polling.
  void WaitIntoDisplay(uint32_t lines) {
    WaitRetraceEnd();
    machine.WaitFor(lines * machine.vga.timing().line_ps);
  }

  pc::Frame ComposeNow() const {
    pc::Frame frame;
    machine.vga.Compose(frame);
    return frame;
  }
};

}  // namespace kaax_test
