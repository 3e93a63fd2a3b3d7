// What the two halves of the check variant share (KAAX_CHECK): check.cpp's command line, dump
// and pass sums, check_timing.cpp's missed retraces; and the output files both write, which the
// test programs write their results through too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/real_pc/real_pc.h"

namespace check {

// ---- Files: DOS's (check_files.cpp), or the boot disk's debug port (boot/check_port.cpp) ------
// Create ends the program with a run-time error when the system refuses; TryCreate gives -1.
int16_t Create(const char* name);
int16_t TryCreate(const char* name);
// All `count` bytes at segment:offset, or run-time error 101 (disk full).
void Write(int16_t handle, uint16_t segment, uint16_t offset, uint16_t count);
inline void WriteNear(int16_t handle, const void* data, uint16_t count) {
  Write(handle, real_pc::ProgramSegment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(data)),
        count);
}
void Close(int16_t handle);

// ---- Timing (check_timing.cpp) ----------------------------------------------------------------
void TimingStart();                    // the PIT as a clock, before the program
void TimingKeyTest(uint16_t keyTest);  // at each key test, counted from 1
void TimingStatusRead(uint16_t port, uint8_t value);
void TimingTextChangePass();  // the pass under way is one of a text change's
void TimingEnd();             // the PIT back, and KAAXTIME.TXT written

}  // namespace check
