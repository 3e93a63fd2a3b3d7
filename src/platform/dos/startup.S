// The .COM's start-up: the check a 16-bit flat program needs before any compiled code runs
// (memory for a whole 64 KiB segment), the stack, a cleared BSS, and the call into C++.
// DOS enters at CS:0100 with CS = DS = ES = SS = the program segment prefix.
        .code16

PspMemoryTop   = 0x02          // PSP word: first paragraph past the program's memory
SegmentParas   = 0x1000        // a whole 64 KiB segment, in paragraphs
StackTop       = 0xFFFC        // below the zero word DOS pushes for a near RET

        .section .startup, "ax"
        .globl  _start
_start:
        cld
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

no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah             // DOS: write the $-terminated string at DS:DX
        int     $0x21
        movw    $0x4C01, %ax           // DOS: end with exit code 1
        int     $0x21

        .section .rodata
no_memory_text: .ascii "Not enough memory: KAAX needs 64 KB\r\n$"

        .section .note.GNU-stack, "", @progbits
