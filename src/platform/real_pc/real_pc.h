// The platform contract on a real PC, under DOS or booted from the floppy: what its files share -
// the DOS and BIOS calls they make, the program's one segment, the system layer beneath them and
// the check variant's hooks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The program's entry, which the program defines and the start-up calls once the run-time is
// ready, as a C start-up calls main: the intro, or a test program of the real-PC checks.
void IntroMain();

namespace real_pc {

// ---- Interrupts and their functions --------------------------------------------------------

constexpr uint8_t VideoBios = 0x10;
constexpr uint8_t SetVideoMode = 0x00;    // AH; AL = mode
constexpr uint8_t SetCursor = 0x02;       // AH; BH = page, DH = row, DL = column
constexpr uint8_t ScrollUpWindow = 0x06;  // AH; AL = lines (0 = blank), BH = attribute, CX..DX
constexpr uint8_t WriteTeletype = 0x0E;   // AH; AL = character, BH = page
constexpr uint8_t GetVideoMode = 0x0F;    // AH; AL = mode, AH = columns, BH = page

constexpr uint8_t SystemServices = 0x15;
constexpr uint8_t WaitMicroseconds = 0x86;  // AH; CX:DX = microseconds; CF set when not served

constexpr uint8_t KeyboardBios = 0x16;
constexpr uint8_t ReadKeyFunction = 0x00;  // AH; AH = scan code, AL = character
constexpr uint8_t KeyStatus = 0x01;        // AH; ZF clear when a key waits
constexpr uint8_t StoreKey = 0x05;         // AH; CH = scan code, CL = character

constexpr uint8_t DosServices = 0x21;
constexpr uint8_t CreateFile = 0x3C;       // AH; CX = attributes, DS:DX = name
constexpr uint8_t OpenFile = 0x3D;         // AH; AL = access mode, DS:DX = name; AX = handle
constexpr uint8_t CloseFile = 0x3E;        // AH; BX = handle
constexpr uint8_t ReadFile = 0x3F;         // AH; BX, CX = count, DS:DX = buffer; AX = count read
constexpr uint8_t WriteFile = 0x40;        // AH; BX, CX = count, DS:DX = data; AX = count written
constexpr uint8_t MoveFilePointer = 0x42;  // AH; AL = origin, BX, CX:DX = offset; DX:AX = position
constexpr uint8_t EndProgram = 0x4C;       // AH; AL = exit code
constexpr uint8_t GetTime = 0x2C;          // AH; CH:CL:DH:DL = hour, minute, second, hundredths

constexpr uint8_t ReadAccess = 0x00;  // AL of OpenFile
constexpr uint8_t ReadWriteAccess = 0x02;
constexpr uint8_t FromStart = 0x00;  // AL of MoveFilePointer
constexpr uint8_t FromCurrent = 0x01;
constexpr uint8_t FromEnd = 0x02;

// ---- Memory and segments ---------------------------------------------------------------------

constexpr uint16_t BiosDataSegment = 0x0040;
constexpr uint16_t TimerTicks = 0x006C;   // dword: timer interrupts since midnight, 18.2 a second
constexpr uint16_t TextSegment = 0xB800;  // the colour text buffer

// CS, DS, ES and SS all hold it: the segment of the program's prefix, code, data and stack.
uint16_t ProgramSegment();

// The registers as DOS calls want them: DS and ES the program's segment, everything else 0.
platform::Registers DosRegisters(uint8_t function);
// INT 21h; a call that sets CF ends the program with run-time error AX, the DOS error code.
void CallDos(platform::Registers& regs);

// The DOS codes the run-time's opens answer with before DOS is asked.
constexpr uint8_t ErrorTooManyOpenFiles = 4;    // the DOS code: no read-ahead slot is left
constexpr uint8_t ErrorInvalidAccessCode = 12;  // the DOS code: a record size of 0

// ---- The system beneath the run-time -----------------------------------------------------------
// What the run-time's files, clock and end stand on, one of two layers: DOS in a .COM (dos/), the
// boot floppy's file table, clock and restart on the disk image (boot/).

// Opens `name` with a DOS access mode: 0 and the handle, or the DOS error code (2: no such file).
uint16_t SystemOpen(const char* name, uint8_t access, int16_t& handle);
// Up to `count` bytes from the file pointer on; fewer at the end of the file.
uint16_t SystemRead(int16_t handle, void* buffer, uint16_t count);
// Moves the file pointer `offset` bytes from an origin and answers the new position.
uint32_t SystemMovePointer(int16_t handle, uint8_t origin, uint32_t offset);
void SystemClose(int16_t handle);
// The time of day as DOS packs it in CH:CL:DH:DL: hour, minute, second, hundredths.
uint32_t SystemTimeOfDay();
// The program's end with an exit code, after the run-time's own end.
[[noreturn]] void SystemEnd(uint8_t code);

// Writes the characters through the BIOS teletype at the cursor, in TeletypeColour where the
// mode draws in one (every graphics mode; a text mode keeps each cell's attribute).
constexpr uint8_t TeletypeColour = 0x0F;  // BL: white in every mode's default colours
void Teletype(const char* text, uint8_t length);
// In a graphics mode, the same mode set again, so that the teletype's text shows: the program's
// own changes to the VGA (unchained planes, a palette, a blanked screen, a display start on
// another page) would scatter or hide it. A text mode is left as it is.
void ReadableConsole();
// Writes `value` in decimal through the teletype.
void TeletypeNumber(uint16_t value);

// ---- The check variant ------------------------------------------------------------------------
// Compiled with KAAX_CHECK (check.cpp, check_timing.cpp): a fixed seed, a dump of display memory
// after a pass count given on the command line and pass sums up to it, a dump of the text screen
// at the end, and a count of the retraces the program missed. The pass cost counter of the
// benchmarks (KAAX_PASS_COST, bench/dos/) has hooks of its own; with KAAX_STEP_WATCH as well
// it keeps only those outside the frame loop, which it watches from the single-step trap, so
// that the loop's code is KAAX.COM's. Without either the hooks are empty and the compiler drops
// them.

#if defined(KAAX_CHECK) || defined(KAAX_PASS_COST)
void CheckStart();               // reads the command tail, before the program's first statement
bool CheckSeed(uint32_t& seed);  // true, with the fixed seed
void CheckEnd();                 // before the program ends
#else
inline void CheckStart() {}
inline bool CheckSeed(uint32_t&) { return false; }
inline void CheckEnd() {}
#endif
#if defined(KAAX_CHECK) || (defined(KAAX_PASS_COST) && !defined(KAAX_STEP_WATCH))
void CheckKeyTest();                                 // before each key test
void CheckStatusRead(uint16_t port, uint8_t value);  // after each port read
void CheckTextChangePass();                          // the program's word for its pass
#else
inline void CheckKeyTest() {}
inline void CheckStatusRead(uint16_t, uint8_t) {}
inline void CheckTextChangePass() {}
#endif

}  // namespace real_pc
