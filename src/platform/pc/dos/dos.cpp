// Placeholder DOS services: enough for the machine to build.
#include "platform/pc/dos/dos.h"

#include "platform/pc/machine.h"

namespace pc {
Dos::Dos(Machine& machine) : machine_(machine) {}
void Dos::PowerOn() {}
}  // namespace pc
