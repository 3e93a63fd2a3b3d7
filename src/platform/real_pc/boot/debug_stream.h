// The check variant's output on the boot disk, which has no disk to write: its files go out as
// records on QEMU's debug console (port E9h), and the end on the debug-exit device.
#pragma once

#include <cstdint>

namespace debug_stream {

constexpr uint16_t ConsolePort = 0xE9;     // QEMU's isa-debugcon (Bochs's port E9h): bytes out
constexpr uint8_t ConsoleReadBack = 0xE9;  // what the port reads when the console is there
constexpr uint16_t ExitPort = 0xF4;        // QEMU's isa-debug-exit: QEMU ends with 2 x value + 1

// Records, each a tag byte and its fields; handles count from 0 in the order files are opened.
constexpr uint8_t OpenRecord = 'O';   // handle, the name's bytes, 0
constexpr uint8_t DataRecord = 'D';   // handle, count (word, low byte first), count bytes
constexpr uint8_t CloseRecord = 'C';  // handle
constexpr uint8_t EndRecord = 'E';    // the program's exit code; the last record

}  // namespace debug_stream
