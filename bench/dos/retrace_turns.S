// The turns of known loops from one retrace start to the next, each turn ending in a read of
// input status 1: how many instructions and port accesses a frame holds at a given speed.
// Each routine returns the turns of one frame in EAX; called as compiled 16-bit code calls.
        .code16
        .text

InputStatus     = 0x3DA
VerticalRetrace = 0x08
SequencerIndex  = 0x3C4
MapMaskAll      = 0x0F02           // Map Mask, all planes: what the mode set left there
LoopTurns       = 100              // a body's LOOP instructions
PortTurns       = 50               // a body's port accesses

// SYNC: waits for a retrace start.  COUNT BODY: counts turns of BODY and the status read up to
// the next retrace start; a turn is BODY + 4 instructions + 1 status read.
.macro SYNC
        movw    $InputStatus, %dx
0:      inb     %dx, %al
        testb   $VerticalRetrace, %al
        jnz     0b
1:      inb     %dx, %al
        testb   $VerticalRetrace, %al
        jz      1b
.endm

.macro ROUTINE name, body
        .globl  \name
        .type   \name, @function
\name:
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        pushw   %es
        pushw   %ds
        popw    %es
        xorl    %ebx, %ebx
        SYNC
2:      \body
        incl    %ebx
        inb     %dx, %al
        testb   $VerticalRetrace, %al
        jnz     2b
3:      \body
        incl    %ebx
        inb     %dx, %al
        testb   $VerticalRetrace, %al
        jz      3b
        movl    %ebx, %eax
        popw    %es
        popl    %edi
        popl    %esi
        popl    %ebx
        retl
        .size   \name, .-\name
.endm

.macro NOTHING
.endm
// 1 + 100 instructions
.macro LOOPS
        movw    $LoopTurns, %cx
4:      loop    4b
.endm
// 4 + 100 instructions, 50 byte writes
.macro WRITES
        movw    $SequencerIndex, %dx
        movb    $2, %al
        movw    $PortTurns, %cx
4:      outb    %al, %dx
        loop    4b
        movw    $InputStatus, %dx
.endm
// 4 + 100 instructions, 50 word writes
.macro WORDWRITES
        movw    $SequencerIndex, %dx
        movw    $MapMaskAll, %ax
        movw    $PortTurns, %cx
4:      outw    %ax, %dx
        loop    4b
        movw    $InputStatus, %dx
.endm
// 3 + 100 instructions, 50 reads
.macro READS
        movw    $SequencerIndex, %dx
        movw    $PortTurns, %cx
4:      inb     %dx, %al
        loop    4b
        movw    $InputStatus, %dx
.endm
// 4 instructions and REP MOVSB of 200 bytes
.macro MOVES
        movw    $Source, %si
        movw    $Target, %di
        movw    $200, %cx
        rep movsb
.endm
// 10 + 100 instructions: INT 16h AH=1 in the body as the intro asks the keyboard
.macro KEYTESTS
        movw    $LoopTurns, %cx
4:      loop    4b
        pushw   %dx
        movb    $1, %ah
        int     $0x16
        popw    %dx
.endm

ROUTINE TurnsOfStatusReads, NOTHING
ROUTINE TurnsOfLoops, LOOPS
ROUTINE TurnsOfByteWrites, WRITES
ROUTINE TurnsOfWordWrites, WORDWRITES
ROUTINE TurnsOfReads, READS
ROUTINE TurnsOfMoves, MOVES
ROUTINE TurnsOfKeyTests, KEYTESTS

        .section .bss
Source: .skip 200
Target: .skip 200

        .section .note.GNU-stack, "", @progbits
