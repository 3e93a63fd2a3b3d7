// A fresh emulated PC bound to the platform contract for each test, on the virtual clock.
// Tests drive it the way the intro does: ports, memory, interrupts and services.
#pragma once

#include <gtest/gtest.h>

#include "platform/pc/machine.h"

namespace kaax_test {

class MachineTest : public ::testing::Test {
 protected:
  explicit MachineTest(const pc::MachineOptions& options = {})
      : machine(options), binding(machine) {}

  pc::Machine machine;
  pc::ContractBinding binding;
};

}  // namespace kaax_test
