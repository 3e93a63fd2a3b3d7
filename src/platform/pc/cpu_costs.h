// What each contract call costs the CPU: instructions of KAAX.COM, the DOS build, for the call
// with its share of the loop the intro makes it from, in quarters of an instruction.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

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
//   picture 2293129, unchain 196732                  LoadPicture of the show's picture, the
//                                                    mode set with its clear of display memory
//   bobimage 219366, textlines 68914 and 10174       BuildImage of the show's first image,
//                                                    FillTextLines of kaax.ovr, of short_text.txt
// PASSCOST.COM (bench/dos/pass_cost.cpp) single-steps KAAX.COM's own frame loop pass by pass,
// watching for its status reads and key tests from the trap alone, so the loop's code is
// KAAX.COM's to the instruction (a hook in the loop, as its first count had, cost 446 to 457
// instructions a pass, most of it at the latch copy's Graphics read):
//   an ordinary pass 21439 instructions of work besides its waits; the first text change's
//   passes 182954 and 54258, the second's 179688 and 50992 (seed 7, the emulated PC's glyphs);
//   before the frame loop, 2509268 from the first port read to the first status read.
// The retrace waits and the scroll step are read off KAAX.COM's disassembly.
//
// Why DOSBox's lowest speed without a miss outside the text changes (KAAXCHK 300 7) is 1660 at
// machine=vgaonly and ours 1598: DOSBox runs the CPU in slices that end at its next event, and
// each slice run to its end charges one cycle no instruction takes (its core loop leaves the
// count at -1). vgaonly draws every scan line from an event of its own, 400 a frame in the 70 Hz
// modes, so a frame there holds about 400 instructions fewer than cycles x 14.268 ms; the same
// run at machine=svga_s3, which draws a frame in four parts, misses nothing down to 1637
// (bisected to one cycle; bench/dos_figures.sh). TURNS.COM's loops of known length between two
// retrace starts show it: at fixed 1660, 220 turns of 105 instructions and a read a frame at
// vgaonly, 224 at svga_s3, 223 by the frame's length. Most of the 39 cycles a millisecond (556
// a frame) left between 1637 and 1598 are KAAXCHK's own: its hooks run at each key test and
// after every port read, the latch copy's Graphics read among them, where the call also costs
// the copy registers it would keep (hooks of that kind cost PASSCOST's first count 448
// instructions an ordinary pass against KAAX.COM's own 21439), and they read the PIT at each
// retrace start (three port accesses), making its retrace wait's turn 24 instructions to our 3,
// up to a turn later to see the retrace begin; none of that is KAAX.COM's; the rest is
// svga_s3's own 20 or so slices a frame. A 386 has neither slices nor the check, so the table
// charges what KAAX.COM's instructions cost and nothing per scan line. DOSBox also skips a port's
// delay when fewer than three delays' cycles are left in its slice: TURNS.COM's status reads get
// 0.94 of the delay at 1660 and 1.88 of 2 at 3000; no 386 does that either, so a delay is charged
// whole. Its integer division (1660 / 1024 = 1) is DOSBox's meaning of the delay, and ours.
namespace pc::cpu_costs {

constexpr uint32_t Quarters = 4;  // cost units an instruction

// The costs the contract's calls charge, each priced once by the machine's CpuTime.
enum class Cost : uint8_t {
  StatusPoll,       // in, test, jump: one turn of a retrace wait (disassembly)
  PortAccess,       // one in or out, its operands already set
  BlitStart,        // Graphics index written first in a latch copy
  MaskedBlitStart,  // Sequencer index written alone: the masked copy
  MaskedGroup,      // Sequencer data: one group of the masked copy
  BlockMoveRow,     // a block move, one row of the plain copy, before its bytes
  MemoryAccess,     // one mov to or from memory
  LinePixel,        // a byte of a line's pixel, after its Map Mask write
  GlyphPixel,       // a byte of a glyph's set pixel, after its Map Mask write
  GlyphRow,         // a glyph row read from the font
  ScrollStepWord,   // the word a scroll step leaves in the BIOS data area
  ClearWord,        // a word of the mode set's clear of display memory, with its loop
  KeyTest,
  KeyboardService,
  VideoService,
  RunTimeService,
  Count
};

constexpr uint32_t BlockMoveByte = 1 * Quarters;  // REP MOVSB: one a byte
constexpr uint32_t ServiceByte = 1 * Quarters;    // each byte a service moves (reads, lines)
// The program's work in its own memory (platform::Work), a unit at a time, in quarters.
constexpr uint32_t QuartersOfWorkUnit[static_cast<size_t>(platform::Work::Count)] = {
    // PictureBytes: a picture byte's decoding beside its pixel's Map Mask write and LinePixel.
    // PASSCOST counts 2509268 instructions from the first port read (the mode set's register
    // changes) to the first status read, where the machine, the clear's words at 6, charges
    // 1716484 for the same calls: the rest, 792784, is the decoding of the show's picture's
    // 58830 bytes, 13.5 a byte (CALLCOST's own picture: 2293129 against 1487447 charged, 13.7).
    54,
    // BobImagePixels: CALLCOST's bobimage, the show's first image (4 x 20 x 36 pixels), takes
    // 219366 where the machine charges 155720 for its lines, pixels and reads: 22 a pixel.
    22 * Quarters,
    // TextLines and TextValues: CALLCOST's textlines takes 68914 on the show's kaax.ovr (26
    // lines, 954 values) and 10174 on a short text of ours (tests/cpu/short_text.txt: 6 lines,
    // 126 values), where the machine charges 5400 and 1400 for the reads: the rest, 63514 and
    // 8774, is 150.25 a line (its store, the loop and the table's clear) and 62.5 a value.
    601,
    250,
};
constexpr uint32_t QuartersOfWork(platform::Work kind) {
  return QuartersOfWorkUnit[static_cast<size_t>(kind)];
}

constexpr uint32_t QuartersOf[static_cast<size_t>(Cost::Count)] = {
    3 * Quarters,  // StatusPoll
    1 * Quarters,  // PortAccess
    // BlitStart: the copy's set-up, (412 - 20 x 19) - 4 port calls = 28, and a third of
    // MoveBob's own 280 instructions between its three copies (93).
    (28 + 93) * Quarters,
    // MaskedBlitStart: the masked copy's set-up and row ends, what masked9x20 spends beyond the
    // plain copy's set-up and its 180 groups, 2399 - 32 - 180 x 12.5 = 117, and MoveBob's last.
    (117 + 1) * Quarters,
    // MaskedGroup: its latch read and write included, (2399 - 198) / (180 - 9) and
    // (399 - 198) / 11 round to 12.5 a group.
    50,
    // BlockMoveRow: (412 - 46) / 19 - 9 = about 10 a row, besides 1 a byte (412 - 252) / 160.
    10 * Quarters,
    1 * Quarters,  // MemoryAccess
    // LinePixel: a pixel of DrawLine, its Map Mask write (1) apart. CALLCOST's own DrawLine
    // takes (5426 - 37) / 317 = 17, but KAAX.COM's keeps its variables on the stack: PASSCOST
    // finds 64398 instructions from the first text change's key test to its first scroll
    // wait, the key test (418) and a band clear of 8 x 319 pixels: 25 a pixel.
    24 * Quarters,
    // GlyphPixel and GlyphRow: a set bit of DrawChar costs (1462 - 758) / 64 = 11 more than a
    // clear one, the write apart, and a row with its eight bit tests and DrawText's share
    // 3819 / 40 = 95.5 in CALLCOST's own DrawText; KAAX.COM's, single-stepped by PASSCOST in the
    // text changes' second passes (54258 and 50992, less an ordinary pass's 21439), takes
    // 0.859 and 0.853 of that for the first two lines: both scaled by 0.856.
    34,   // 9.5 a set pixel, its Map Mask write (1) apart
    327,  // 81.75 a row
    // ScrollStepWord: the step's own instructions around its waits and its caller's loop
    // (disassembly: 15 before the first wait, 4 setting the waits up, 12 after them, 8 in the
    // caller's loop).
    39 * Quarters,
    // ClearWord: CALLCOST's unchain, the mode set and its clear of 32768 words, takes 196732;
    // its INT 10h and three register changes about 100 of them: 6 a word.
    6 * Quarters,
    // KeyTest: keytest 79, the chase's idle call 1, and the frame loop's own work, which calls
    // nothing of the contract: PASSCOST.COM finds an ordinary pass 21439 instructions besides
    // its waits, of which the six bobs' moves (6 x movebob), the key test, the idle chase and
    // the page flip's write are 21101; the rest, 338, is the loop's and MoveBobs' bookkeeping.
    (79 + 1 + 338) * Quarters,
    91 * Quarters,   // KeyboardService: INT 16h of the chase, (184 - 2) / 2
    64 * Quarters,   // VideoService: INT 10h, setcolour
    100 * Quarters,  // RunTimeService: the others, a round figure: none is timed in the show
};

}  // namespace pc::cpu_costs
