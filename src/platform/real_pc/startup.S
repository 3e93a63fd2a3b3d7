// The .COM's start-up: the checks a 16-bit flat program needs before any compiled code runs
// (a 386, memory for a whole 64 KiB segment), the stack, a cleared BSS, and the call into C++.
// DOS enters at CS:0100 with CS = DS = ES = SS = the program segment prefix.
        .code16

PspMemoryTop   = 0x02          // PSP word: first paragraph past the program's memory
SegmentParas   = 0x1000        // a whole 64 KiB segment, in paragraphs
FlagsTopNibble = 0xF000        // FLAGS bits 12-15: always set on an 8086 or 8088
FlagsIoplNt    = 0x7000        // FLAGS bits 12-14 (IOPL, NT): held clear by a 286 in real mode
StackTop       = 0xFFFC        // below the zero word DOS pushes for a near RET

        .section .startup, "ax"
        .globl  _start
_start:
        cld
        // A 386 or later, told by 8086 instructions alone: the compiled code is 32-bit
        // throughout, and its first operand-size prefix would fault on anything older.
        pushfw                          // DOS's flags, given back once the test is done
        pushfw
        popw    %ax
        andw    $(~FlagsTopNibble & 0xFFFF), %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $FlagsTopNibble, %ax
        cmpw    $FlagsTopNibble, %ax
        je      no_386
        orw     $FlagsIoplNt, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $FlagsIoplNt, %ax
        jz      no_386
        popfw

        movw    %cs:PspMemoryTop, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $SegmentParas, %ax
        jb      no_memory

        // The compiled code addresses the stack through ESP: its high word must be 0.
        cli
        movl    $StackTop, %esp
        sti

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        movw    $__init_array_start, %si
run_constructors:
        cmpw    $__init_array_end, %si
        jae     constructors_done
        pushw   %si
        calll   *(%si)
        popw    %si
        addw    $4, %si
        jmp     run_constructors
constructors_done:
        calll   KaaxStart              // never returns: it ends with INT 21h AH=4Ch

no_386:
        popfw
        movw    $no_386_text, %dx
        jmp     refuse
no_memory:
        movw    $no_memory_text, %dx
refuse:
        movb    $0x09, %ah             // DOS: write the $-terminated string at DS:DX
        int     $0x21
        movw    $0x4C01, %ax           // DOS: end with exit code 1
        int     $0x21

        .section .rodata
no_386_text:    .ascii "KAAX needs a 386 or later\r\n$"
no_memory_text: .ascii "Not enough memory: KAAX needs 64 KB\r\n$"

        .section .note.GNU-stack, "", @progbits
