// The run-time's lifecycle and its small services: start-up, exit, the run-time error report,
// delay, the random seed and the heap.
#include "platform/pc/runtime/dos.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <iostream>

#include "platform/pc/machine.h"

namespace pc {

namespace {

// What the report calls each error, so that a user can tell the numbers apart.
const char* ErrorName(uint8_t number) {
  switch (number) {
    case dos_error::FileNotFound: return "file not found";
    case dos_error::PathNotFound: return "path not found";
    case dos_error::TooManyOpenFiles: return "too many open files";
    case dos_error::AccessDenied: return "file access denied";
    case dos_error::InvalidHandle: return "invalid file handle";
    case dos_error::InvalidAccessCode: return "invalid file access code";
    case dos_error::ReadFault: return "read fault";
    case dos_error::GeneralFailure: return "general failure";
    case platform::ErrorDiskRead: return "disk read error";
    case platform::ErrorFileNotOpen: return "file not open";
    case platform::ErrorFileNotOpenForInput: return "file not open for input";
    case platform::ErrorHeapOverflow: return "heap overflow error";
    case platform::ErrorInvalidPointer: return "invalid pointer operation";
    // A number without a name here still gets reported: Fail then prints it alone, with no colon
    // or text after it.
    default: return nullptr;
  }
}

}  // namespace

// The heap works directly in the machine's RAM below A0000h, so the machine's memory must be built
// before this object and outlive it.
Dos::Dos(Machine& machine) : machine_(machine), heap_(machine.memory.ram()) {}

Dos::~Dos() {
  // A program ended by an exception may leave files open, so their host descriptors are released
  // here.
  for (auto& open : files_)
    if (open) ::close(open->fd);
}

// Runs after the video BIOS has powered on, because StartUp reads the current mode. RunProgram
// calls StartUp again but not this, so heap and random state carry over into the run.
void Dos::PowerOn() {
  heap_.Reset();
  random_.Seed(0);
  StartUp();
}

void Dos::StartUp() {
  // If ReadKey has returned 0 for an extended key, its scan code is still owed; left set, it would
  // be the next program's first key.
  pending_scan_code_ = 0;
  if (!IsTextMode(machine_.video_bios.mode())) machine_.video_bios.SetMode(ColourTextMode);
}

// Unwinds through the program's frames to RunProgram, which returns the code.
void Dos::Exit(uint8_t code) { throw ProgramEnded{code, false}; }

void Dos::Fail(uint8_t number, std::string_view where) {
  std::ostream& out =
      machine_.options().error_output ? *machine_.options().error_output : std::cerr;
  // The cast makes the stream print digits; a uint8_t would come out as a character.
  out << "Runtime error " << static_cast<int>(number);
  if (const char* name = ErrorName(number)) out << ": " << name;
  if (!where.empty()) out << " (" << where << ")";
  out << std::endl;
  throw ProgramEnded{number, true};
}

// Device events run during the wait, so scheduled keys arrive, and an observer's MachineStopped
// can leave through here.
void Dos::Delay(uint16_t delay_ms) { machine_.WaitFor(delay_ms * PicosecondsPerMillisecond); }

void Dos::SeedRandom() {
  if (machine_.options().seed) return random_.Seed(*machine_.options().seed);
  // The host's local time of day, read the way DOS's clock reports it.
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // Only the part within the second is kept: 1,234,567 ms gives 567, passed on below as 56
  // hundredths.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  random_.Seed(RandomGenerator::TimeOfDaySeed(
      static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
      static_cast<uint8_t>(local.tm_sec), static_cast<uint8_t>(millis / 10)));
}

void* Dos::Allocate(uint16_t size) {
  void* block = heap_.Allocate(size);
  // Fail throws, so a caller never sees a null block.
  if (block == nullptr)
    Fail(platform::ErrorHeapOverflow, "Allocate of " + std::to_string(size) + " bytes, " +
                                          std::to_string(heap_.bytes_free()) + " left");
  return block;
}

}  // namespace pc
