// Counting the instructions of a call on a real-mode 386: the trap flag raises INT 1 after every
// instruction, and our INT 1 handler counts them. Interrupts clear the trap flag for their
// handlers, so a timer tick in between is not counted.
        .code16
        .text

#include "step_vector.inc"

        .globl  StepCountInstall
        .type   StepCountInstall, @function
StepCountInstall:              // extern "C" void StepCountInstall(void)
        take_step_vector step_handler, saved_vector
        retl

        .globl  StepCountRemove
        .type   StepCountRemove, @function
StepCountRemove:               // extern "C" void StepCountRemove(void)
        give_step_vector saved_vector
        retl

// Counting starts with the instruction after the POPF that sets the trap flag and ends with the
// POPF that clears it: the caller takes a count of nothing between the two and subtracts it.
        .globl  StepCountOn
        .type   StepCountOn, @function
StepCountOn:                   // extern "C" void StepCountOn(void): StepCount := 0, trap on
        movl    $0, StepCount
        jmp     StepCountResume

// Counting held and taken up again without a new start: the instructions from the call that
// holds it to the POPF that clears the trap, and from the POPF that sets it on, still count.
        .globl  StepCountPause
        .type   StepCountPause, @function
        .globl  StepCountOff
        .type   StepCountOff, @function
StepCountOff:                  // extern "C" void StepCountOff(void): trap off
StepCountPause:                // extern "C" void StepCountPause(void): the same, count kept
        pushfl
        andw    $~TrapFlag, (%esp)
        popfl
        retl

        .globl  StepCountResume
        .type   StepCountResume, @function
StepCountResume:               // extern "C" void StepCountResume(void): trap on, count kept
        pushfl
        orw     $TrapFlag, (%esp)
        popfl
        retl

step_handler:
        incl    %cs:StepCount
        iretw

        .section .bss
        .balign 4
        .globl  StepCount
StepCount:      .skip 4
saved_vector:   .skip 4

        .section .note.GNU-stack, "", @progbits
