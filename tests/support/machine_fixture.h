// A fresh emulated PC bound to the platform contract for each test, on the virtual clock.
// Tests drive it the way the intro does: ports, memory, interrupts and services.
#pragma once

#include <gtest/gtest.h>

#include "platform/pc/machine.h"
#include "platform/pc/vga/ports.h"
#include "platform/platform.h"

namespace kaax_test {

class MachineTest : public ::testing::Test {
 protected:
  explicit MachineTest(const pc::MachineOptions& options = {})
      : machine(options), binding(machine) {}

  pc::Machine machine;
  pc::ContractBinding binding;
};

// Polls input status 1 through the display period after the retrace that just ended, to its
// end: the beam has shown that retrace's frame, and the frame has gone to the observers.
inline void WaitFrameShown() {
  using pc::vga::InputStatus1ColourPort;
  constexpr uint8_t DisplayDisabled = 0x01;
  while (platform::InPort(InputStatus1ColourPort) & DisplayDisabled) {}
  while (!(platform::InPort(InputStatus1ColourPort) & DisplayDisabled)) {}
}

}  // namespace kaax_test
