// The check variant's video BIOS hook: INT 10h AX=1130h BH=03h answers with the emulated PC's
// 8x8 glyphs, so both machines draw the same letters; every other call goes to the BIOS as it is.
// Video ROMs differ in their drawings of the letters, not in what the dump compares.
#if defined(KAAX_CHECK) || defined(KAAX_PASS_COST)
        .code16
        .text

VideoVector = 0x10 * 4

        .globl  CheckInstallFont
        .type   CheckInstallFont, @function
CheckInstallFont:                       // extern "C" void CheckInstallFont(void)
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        cli
        movl    %es:VideoVector, %eax
        movl    %eax, bios_video
        movw    $video_hook, %es:VideoVector
        movw    %cs, %es:VideoVector + 2
        sti
        popw    %es
        retl

        .globl  CheckRemoveFont
        .type   CheckRemoveFont, @function
CheckRemoveFont:                        // extern "C" void CheckRemoveFont(void)
        pushw   %es
        xorw    %ax, %ax
        movw    %ax, %es
        movl    %cs:bios_video, %eax
        testl   %eax, %eax
        jz      1f
        cli
        movl    %eax, %es:VideoVector
        sti
1:      popw    %es
        retl

video_hook:
        cmpw    $0x1130, %ax
        jne     to_bios
        cmpb    $0x03, %bh
        jne     to_bios
        // The BIOS fills in CX and DL; then ES:BP becomes our table.
        pushfw
        lcallw  *%cs:bios_video
        pushw   %cs
        popw    %es
        movw    $check_glyphs, %bp
        iretw
to_bios:
        ljmpw   *%cs:bios_video

        .section .rodata
check_glyphs:
        .incbin "rom_font_8x8.bin"

        .section .data
        .balign 4
bios_video:     .long 0
#endif

        .section .note.GNU-stack, "", @progbits
