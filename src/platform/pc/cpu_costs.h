// What each contract call costs the CPU: instructions of KAAX.COM, the DOS build, for the call
// with its share of the loop the intro makes it from, in quarters of an instruction.
#pragma once

#include <cstdint>

// Where the figures come from. CALLCOST.COM (bench/dos/call_costs.cpp) single-steps the DOS
// build's routines in DOSBox and counts their instructions:
//   plain9x20 412, plain9x1 46, plain1x20 252       latch copy, 9 groups x 20 rows and smaller
//   masked9x20 2399, masked9x1 198, masked1x20 399   the same through a mask
//   line319 5426, line2 37                           DrawLine of 319 and of 2 pixels
//   charnone 758, charall 1462, charone 846          DrawChar of 0, 64 and 8 set bits
//   text1none 758, text5none 3819                    DrawText of 1 and 5 characters
//   movebob 3503                                     MoveBob that moves: 3 latch copies + 280
//   chasenostep 1, chasestep 184                     ChaseLights without and with a step
//   keytest 79, setcolour 64, flipwrite 3            KeyAvailable, SetColour, ShowPage's write
// The retrace waits and the scroll step are read off KAAX.COM's disassembly.
namespace pc::cpu_costs {

constexpr uint32_t Quarters = 4;  // cost units an instruction

// Ports.
constexpr uint32_t StatusPoll = 3 * Quarters;  // in, test, jump: one turn of a retrace wait
constexpr uint32_t PortAccess = 1 * Quarters;  // one in or out, its operands already set
// Graphics index written first in a latch copy: its set-up, (412 - 20 x 19) - 4 port calls = 28,
// and a third of MoveBob's own 280 instructions between its three copies (93).
constexpr uint32_t BlitStart = (28 + 93) * Quarters;
// Sequencer index written alone: the masked copy's set-up and row ends, what masked9x20 spends
// beyond the plain copy's set-up and its 180 groups: 2399 - 32 - 180 x 12.5 = 117, plus MoveBob's
// last instruction.
constexpr uint32_t MaskedBlitStart = (117 + 1) * Quarters;
// Sequencer data: one group of the masked copy, its latch read and write included,
// (2399 - 198) / (180 - 9) and (399 - 198) / 11 round to 12.5 a group.
constexpr uint32_t MaskedGroup = 50;
// A block move, one row of the plain copy: REP MOVSB a byte at a time and the row's loop,
// (412 - 252) / (20 x 8) = 1 a byte, (412 - 46) / 19 - 9 = about 10 a row.
constexpr uint32_t BlockMoveRow = 10 * Quarters;
constexpr uint32_t BlockMoveByte = 1 * Quarters;

// Memory.
constexpr uint32_t MemoryAccess = 1 * Quarters;  // one mov to or from memory
// A pixel of DrawLine: (5426 - 37) / 317 = 17 with its Map Mask write (PortAccess).
constexpr uint32_t LinePixel = 17 * Quarters - PortAccess;
// A set bit of DrawChar: (1462 - 758) / 64 = 11 more than a clear one, its Map Mask write included.
constexpr uint32_t GlyphPixel = 11 * Quarters - PortAccess;
// A glyph row read from the font: the row's eight bit tests and its loop, 758 / 8, with
// DrawText's share, 3819 / 40 = 95.5.
constexpr uint32_t GlyphRow = 382;
// The word a scroll step leaves in the BIOS data area: the step's own instructions around its
// waits and its caller's loop (disassembly: 15 before the first wait, 4 setting the waits up,
// 12 after them, 8 in the caller's loop).
constexpr uint32_t ScrollStepWord = 39 * Quarters;

// BIOS and run-time calls.
// The key test carries the frame loop's own work, which calls nothing of the contract: an
// ordinary pass, single-stepped whole, is about 21486 instructions, of which the six bobs'
// moves (6 x movebob), the key test (79), the idle chase (1) and the page flip's write (3) are
// 21101; the rest, 385, is the loop's and MoveBobs' bookkeeping.
constexpr uint32_t KeyTest = (79 + 1 + 385) * Quarters;
constexpr uint32_t KeyboardService = 91 * Quarters;  // INT 16h of the chase: (184 - 2) / 2
constexpr uint32_t VideoService = 64 * Quarters;     // INT 10h: setcolour
constexpr uint32_t RunTimeService = 100 * Quarters;  // the other services, not timed in the show
constexpr uint32_t ServiceByte = 1 * Quarters;       // each byte a service moves (reads, lines)

}  // namespace pc::cpu_costs
