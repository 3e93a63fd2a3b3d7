// The DOS run-time services behind the platform contract: console, keyboard, delay, random,
// heap, files and the end of the program.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& machine);
  void PowerOn();

 private:
  Machine& machine_;
};

}  // namespace pc
