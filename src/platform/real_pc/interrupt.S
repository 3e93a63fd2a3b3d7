// platform::Interrupt on a real PC: loads the record's nine registers as they stand, runs the
// handler of vector `number` the way INT n does, and stores all ten registers back.
// Called as compiled 16-bit code calls: 32-bit return address, then the two arguments.
        .code16
        .text
        .globl  _ZN8platform9InterruptEhRNS_9RegistersE
        .type   _ZN8platform9InterruptEhRNS_9RegistersE, @function

// The record's fields, by offset.
R_AX = 0
R_BX = 2
R_CX = 4
R_DX = 6
R_BP = 8
R_SI = 10
R_DI = 12
R_DS = 14
R_ES = 16
R_FLAGS = 18

_ZN8platform9InterruptEhRNS_9RegistersE:
        pushal                          // the caller's registers, 32 bytes
        pushw   %ds
        pushw   %es
        // Arguments now: number at 40(%esp), record at 44(%esp).

        // The handler's far address from the vector table at 0000:4n, kept on the stack.
        movzbl  40(%esp), %ebx
        shll    $2, %ebx
        xorw    %ax, %ax
        movw    %ax, %fs
        pushl   %fs:(%ebx)
        // The record is now at 48(%esp).

        movw    48(%esp), %si
        movw    R_ES(%si), %es
        movw    R_AX(%si), %ax
        movw    R_BX(%si), %bx
        movw    R_CX(%si), %cx
        movw    R_DX(%si), %dx
        movw    R_BP(%si), %bp
        movw    R_DI(%si), %di
        pushw   R_DS(%si)
        movw    R_SI(%si), %si
        popw    %ds

        // What INT n does: flags, then a far call with interrupts and single-step off.
        pushfw
        cli
        lcallw  *%ss:2(%esp)
        cld

        // The handler's results; the four that need a free register first go to the stack.
        pushfw
        pushw   %si
        pushw   %ds
        pushw   %bx
        pushw   %cs
        popw    %ds
        // bx 0, ds 2, si 4, flags 6, vector 8, es 12, ds 14, pushal 16-47, return 48,
        // number 52, record 56.
        movw    56(%esp), %bx
        movw    %ax, R_AX(%bx)
        movw    %cx, R_CX(%bx)
        movw    %dx, R_DX(%bx)
        movw    %bp, R_BP(%bx)
        movw    %di, R_DI(%bx)
        movw    %es, R_ES(%bx)
        popw    R_BX(%bx)
        popw    R_DS(%bx)
        popw    R_SI(%bx)
        popw    R_FLAGS(%bx)
        addw    $4, %sp                 // the handler's address

        popw    %es
        popw    %ds
        popal
        retl
        .size   _ZN8platform9InterruptEhRNS_9RegistersE, .-_ZN8platform9InterruptEhRNS_9RegistersE

        .section .note.GNU-stack, "", @progbits
