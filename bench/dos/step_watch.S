// Counting a program's instructions on a real-mode 386 without a hook in its code: the trap flag
// raises INT 1 after every instruction, and our handler counts it and looks at the next one.
// A port read (IN AL, DX, the one the compiled code makes) is reported once it has run, with
// its port and value; the entry of the keyboard BIOS's handler with AH = 1 (the key test) is reported before
// it runs. The reports are C functions, called with the trap off, so nothing of theirs counts.
        .code16
        .text

#include "step_vector.inc"
KeyVector   = 0x16 * 4         // INT 16h: the keyboard BIOS
InAlDx      = 0xEC             // IN AL, DX
KeyStatus   = 0x01             // AH of the key test
// The return address of the call to platform::Interrupt (interrupt.S) that reached the BIOS,
// from this handler's frame: its BP, IP, CS and FLAGS (8), then the BIOS call's IP, CS and
// FLAGS (6), the vector (4), ES and DS (4) and the caller's registers (32).
CallerOffset = 8 + 6 + 4 + 4 + 32

        .globl  StepWatchInstall
        .type   StepWatchInstall, @function
StepWatchInstall:              // extern "C" void StepWatchInstall(void): count from 0, trap on
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        movl    %es:KeyVector, %eax
        movl    %eax, key_vector
        popw    %es
        take_step_vector watch_handler, saved_vector
        movl    $0, StepWatchCount
        pushfl
        orw     $TrapFlag, (%esp)
        popfl
        retl

        .globl  StepWatchRemove
        .type   StepWatchRemove, @function
StepWatchRemove:               // extern "C" void StepWatchRemove(void): trap off, vector back
        pushfl
        andw    $~TrapFlag, (%esp)
        popfl
        give_step_vector saved_vector
        retl

// A report: all registers kept, DS and ES ours, the direction the compiled code expects.
.macro  report function
        pushal
        pushw   %es
        pushw   %ds
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        calll   \function
        popw    %ds
        popw    %es
        popal
.endm

// On entry: IP at 0(%sp), CS at 2, FLAGS at 4; after the pushes below, at 2(%bp), 4 and 6.
watch_handler:
        pushw   %bp
        movw    %sp, %bp
        cmpb    $0, %cs:StepWatchStop
        jne     stop
        incl    %cs:StepWatchCount
        pushw   %ds
        pushw   %si
        cmpb    $0, %cs:read_pending
        je      look
        movb    $0, %cs:read_pending
        movb    %al, %cs:StepWatchValue
        report  StepWatchPortRead
look:
        ldsw    2(%bp), %si    // the next instruction
        cmpb    $InAlDx, (%si)
        jne     1f
        movw    %dx, %cs:StepWatchPort
        movb    $1, %cs:read_pending
        jmp     done
1:      cmpw    %cs:key_vector, %si
        jne     done
        movw    %ds, %si
        cmpw    %cs:key_vector + 2, %si
        jne     done
        cmpb    $KeyStatus, %ah
        jne     done
        movl    CallerOffset(%bp), %esi
        movl    %esi, %cs:StepWatchCaller
        report  StepWatchKeyTest
        cmpb    $0, %cs:StepWatchStop
        je      done
        andw    $~TrapFlag, 6(%bp)
done:
        popw    %si
        popw    %ds
        popw    %bp
        iretw
// Stopped: a flags image saved with the trap on (a BIOS call's) turns it on again; off it goes.
stop:
        andw    $~TrapFlag, 6(%bp)
        popw    %bp
        iretw

        .section .bss
        .balign 4
        .globl  StepWatchCount
StepWatchCount:  .skip 4       // instructions since StepWatchInstall
saved_vector:    .skip 4
key_vector:      .skip 4
        .globl  StepWatchCaller
StepWatchCaller: .skip 4       // where the reported key test was called from
        .globl  StepWatchPort
StepWatchPort:   .skip 2       // the reported read's port
        .globl  StepWatchValue
StepWatchValue:  .skip 1       // and what it found
        .globl  StepWatchStop
StepWatchStop:   .skip 1       // set by a report: no further instruction counts
read_pending:    .skip 1

        .section .note.GNU-stack, "", @progbits
