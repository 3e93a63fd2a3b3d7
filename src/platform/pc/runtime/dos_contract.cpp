// The platform contract's DOS run-time services: each goes to the DOS of the machine that a
// ContractBinding names.
#include "platform/pc/cpu_costs.h"
#include "platform/pc/machine.h"

namespace platform {

namespace {
namespace cpu_costs = pc::cpu_costs;
// Each service charges the CPU before it runs: the key test its measured cost, the others a
// round figure and a unit a byte they move (none of them is timed in the show).
pc::Dos& CurrentDos(cpu_costs::Cost cost = cpu_costs::Cost::RunTimeService) {
  pc::ChargeService(cost);
  return pc::CurrentMachine().dos;
}
// A service that moves `count` bytes.
pc::Dos& CurrentDosMoving(uint32_t count) {
  pc::CurrentMachine().cpu.ChargeQuarters(uint64_t{count} * cpu_costs::ServiceByte);
  return CurrentDos();
}
}  // namespace

void ClearScreen() { CurrentDos().ClearScreen(); }
void WriteLine(const char* text, uint8_t length) {
  CurrentDosMoving(length).WriteLine({text, length});
}
void TextMode(uint8_t mode) { CurrentDos().TextMode(mode); }

bool KeyAvailable() { return CurrentDos(cpu_costs::Cost::KeyTest).KeyAvailable(); }
char ReadKey() { return static_cast<char>(CurrentDos().ReadKey()); }

void Delay(uint16_t delay_ms) { CurrentDos().Delay(delay_ms); }
void SeedRandom() { CurrentDos().SeedRandom(); }
uint16_t Random(uint16_t n) { return CurrentDos().Random(n); }

void* Allocate(uint16_t size) { return CurrentDos().Allocate(size); }

uint16_t OpenForBlocks(File& file, const char* name, uint16_t record_size) {
  return CurrentDos().OpenForBlocks(file, name, record_size);
}
void BlockRead(File& file, void* buffer, uint16_t count) {
  CurrentDosMoving(count).BlockRead(file, buffer, count, nullptr);
}
void BlockRead(File& file, void* buffer, uint16_t count, uint16_t& count_read) {
  CurrentDosMoving(count).BlockRead(file, buffer, count, &count_read);
}
void Seek(File& file, uint32_t offset) { CurrentDos().Seek(file, offset); }
uint32_t FileSize(File& file) { return CurrentDos().FileSize(file); }
uint16_t OpenText(File& file, const char* name) { return CurrentDos().OpenText(file, name); }
void ReadLine(File& file, ShortString<255>& line) { CurrentDos().ReadLine(file, line); }
bool EndOfFile(File& file) { return CurrentDos().EndOfFile(file); }
void Close(File& file) { CurrentDos().Close(file); }

void TextChangePass() { CurrentDos().TextChangePass(); }
void OwnWork(Work kind, uint32_t units) {
  pc::CurrentMachine().cpu.ChargeQuarters(uint64_t{units} * pc::cpu_costs::QuartersOfWork(kind));
}

void Exit(uint8_t code) { CurrentDos().Exit(code); }
void RunTimeError(uint8_t number) { CurrentDos().Fail(number); }

}  // namespace platform
