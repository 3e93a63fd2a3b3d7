// The output files on the boot disk of the check variant and the test programs: each file a
// series of records on QEMU's debug console at port E9h (debug_stream.h), which the host splits.

#include "platform/real_pc/boot/debug_stream.h"
#include "platform/real_pc/check.h"
#include "platform/real_pc/real_pc.h"

namespace {

constexpr uint8_t ErrorAccessDenied = 5;  // DOS's answer to a file it will not create
uint8_t FilesOpened = 0;

// The console reads back its own port number; an open bus reads FFh.
bool ConsolePresent() {
  return platform::InPort(debug_stream::ConsolePort) == debug_stream::ConsoleReadBack;
}

void Out(uint8_t value) { platform::OutPort(debug_stream::ConsolePort, value); }

}  // namespace

namespace check {

int16_t TryCreate(const char* name) {
  if (!ConsolePresent()) return -1;
  const uint8_t handle = FilesOpened++;
  Out(debug_stream::OpenRecord);
  Out(handle);
  while (*name != '\0') Out(static_cast<uint8_t>(*name++));
  Out(0);
  return handle;
}

int16_t Create(const char* name) {
  const int16_t handle = TryCreate(name);
  if (handle < 0) platform::RunTimeError(ErrorAccessDenied);
  return handle;
}

// The bytes in one REP OUTSB from segment:offset, through FS as the far reads go.
void Write(int16_t handle, uint16_t segment, uint16_t offset, uint16_t count) {
  Out(debug_stream::DataRecord);
  Out(static_cast<uint8_t>(handle));
  Out(static_cast<uint8_t>(count));
  Out(static_cast<uint8_t>(count >> 8));
  asm volatile(
      "movw %[segment], %%fs\n\t"
      "rep outsb %%fs:(%%si), %%dx"
      : "+S"(offset), "+c"(count)
      : [segment] "r"(segment), "d"(debug_stream::ConsolePort)
      : "memory");
}

void Close(int16_t handle) {
  Out(debug_stream::CloseRecord);
  Out(static_cast<uint8_t>(handle));
}

}  // namespace check
