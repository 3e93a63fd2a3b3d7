// The boot sector of kaax.img: checks for a 386 and the memory, loads the file table, the files
// and the program with INT 13h a track at a time, then starts the program as DOS starts a .COM.
// The layout it reads is boot_layout.h's; kaaxtool fills in the two words behind the mark.
        .code16

LoadSegment      = 0x1000       // boot_layout::LoadSegment
ParasPerSector   = 32
SegmentParas     = 0x1000       // the program's 64 KiB
BlockParas       = 0x1000       // a DMA block of 64 KiB, which no read may cross
ProgramEntry     = 0x0100
ReadRetries      = 3            // a floppy's motor takes a read or two to spin up
TeletypeGrey     = 0x0007       // BH = page 0, BL = light grey

// Working words above the sector (0000:7E00 on): nothing is loaded there.
next_sector      = 0x7E00       // the image's next sector to read, from 0
sectors_left     = 0x7E02
track_sector     = 0x7E04       // 1-based sector on the track
track_head       = 0x7E05
track_cylinder   = 0x7E06
read_count       = 0x7E08
retries_left     = 0x7E09
boot_drive       = 0x7E0A

        .section .boot, "ax"
        .globl  _start
_start:
        jmp     main
        nop

// The BIOS parameter block: a 1.44 MB floppy's geometry, which a BIOS that boots a USB stick as
// a floppy may rewrite here, so the reads take theirs from it; no FATs, so no system mounts the
// disk as a file system.
        .org    0x03
        .ascii  "KAAX1.44"              // the system's name
bytes_per_sector:       .word 512
sectors_per_cluster:    .byte 1
reserved_sectors:       .word 1
fat_count:              .byte 0
root_entries:           .word 0
total_sectors:          .word 2880
media_descriptor:       .byte 0xF0      // 3.5", 1.44 MB
sectors_per_fat:        .word 0
sectors_per_track:      .word 18
head_count:             .word 2
hidden_sectors:         .long 0
total_sectors_large:    .long 0
drive_number:           .byte 0
                        .byte 0
extended_signature:     .byte 0         // 0: no serial number, label or type follow

        .org    0x3E                    // boot_layout::BootMarkOffset
        .ascii  "KAAXBOOT"
load_sectors:           .word 0         // written by kaaxtool
program_segment:        .word 0         // written by kaaxtool

main:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $0x7C00, %sp
        sti
        cld
        ljmp    $0, $at_zero            // some BIOSes enter at 07C0:0000
at_zero:
        movb    %dl, boot_drive

        // A BIOS that boots the disk as a hard disk (a USB stick in hard-disk emulation) has a
        // geometry of its own: ask for it, and keep the parameter block's when it does not say.
        testb   $0x80, %dl
        jz      geometry_known
        xorw    %di, %di                // ES:DI = 0: some BIOSes need it for this call
        movb    $0x08, %ah              // INT 13h: drive parameters
        int     $0x13
        jc      geometry_known
        andw    $0x3F, %cx              // CL bits 0-5: sectors per track
        movw    %cx, sectors_per_track
        movzbw  %dh, %dx                // DH: the last head
        incw    %dx
        movw    %dx, head_count
geometry_known:

        // A 386 or later: flags bits 12-15 are always set on an 8086 and always clear on a
        // 286 in real mode; only a 386 keeps bits 12-14 as written.
        movw    $needs_386_text, %si
        pushfw
        popw    %ax
        andw    $0x0FFF, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        andw    $0xF000, %ax
        cmpw    $0xF000, %ax
        je      fail
        orw     $0x7000, %ax
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        testw   $0x7000, %ax
        jz      fail
        pushw   $0x0202                 // interrupts on, the rest clear again
        popfw

        // The program's whole segment must lie below the top of conventional memory.
        movw    $no_memory_text, %si
        int     $0x12                   // AX = kilobytes of conventional memory
        shlw    $6, %ax                 // in paragraphs
        movw    program_segment, %bx
        addw    $SegmentParas, %bx
        cmpw    %bx, %ax
        jb      fail

        movw    $LoadSegment, %ax
        movw    %ax, %es
        movw    $1, next_sector
        movw    load_sectors, %ax
        movw    %ax, sectors_left

load_track:
        cmpw    $0, sectors_left
        je      start_program
        // The next sector's cylinder, head and sector on its track.
        movw    next_sector, %ax
        xorw    %dx, %dx
        divw    sectors_per_track       // AX = track, DX = sector on it from 0
        movw    sectors_per_track, %cx
        subw    %dx, %cx                // CX = the sectors left on this track
        incw    %dx
        movb    %dl, track_sector
        xorw    %dx, %dx
        divw    head_count              // AX = cylinder, DX = head
        movb    %dl, track_head
        movw    %ax, track_cylinder
        // As many as the track has left, the image has left, and fit before the next 64 KiB.
        cmpw    sectors_left, %cx
        jbe     1f
        movw    sectors_left, %cx
1:      movw    %es, %ax
        andw    $BlockParas - 1, %ax
        negw    %ax
        addw    $BlockParas, %ax
        shrw    $5, %ax                 // sectors to the block's end: ParasPerSector each
        cmpw    %ax, %cx
        jbe     2f
        movw    %ax, %cx
2:      movb    %cl, read_count
        movb    $ReadRetries, retries_left

read_sectors:
        movw    track_cylinder, %cx
        xchgb   %cl, %ch                // CH = cylinder bits 0-7
        shlb    $6, %cl                 // CL bits 6-7 = cylinder bits 8-9
        orb     track_sector, %cl
        movb    track_head, %dh
        movb    boot_drive, %dl
        xorw    %bx, %bx
        movb    read_count, %al
        movb    $0x02, %ah              // INT 13h: read AL sectors to ES:BX
        int     $0x13
        jnc     sectors_read
        movw    $disk_error_text, %si
        decb    retries_left
        jz      fail
        xorb    %ah, %ah                // INT 13h: reset the drive, then again
        movb    boot_drive, %dl
        int     $0x13
        jmp     read_sectors

sectors_read:
        movzbw  read_count, %ax
        addw    %ax, next_sector
        subw    %ax, sectors_left
        shlw    $5, %ax
        movw    %es, %bx
        addw    %ax, %bx
        movw    %bx, %es
        jmp     load_track

// As DOS starts a .COM: all four segments the program's, a zero word on the stack.
start_program:
        movw    program_segment, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cli
        movw    %ax, %ss
        movw    $0xFFFE, %sp
        sti
        pushw   $0
        pushw   %ax
        pushw   $ProgramEntry
        lretw

// The line at SI, then a key restarts the PC's boot.
fail:
        call    print
        movw    $press_key_text, %si
        call    print
        xorb    %ah, %ah                // INT 16h: wait for a key
        int     $0x16
        int     $0x19                   // the BIOS's boot, once more

// Writes the text at SI, up to its 0, through the BIOS teletype.
print:
        lodsb
        testb   %al, %al
        jz      1f
        movb    $0x0E, %ah              // INT 10h: teletype
        movw    $TeletypeGrey, %bx
        int     $0x10
        jmp     print
1:      ret

needs_386_text:  .asciz "\r\nkaax needs a 386 or later"
no_memory_text:  .asciz "\r\nkaax needs more memory"
disk_error_text: .asciz "\r\nkaax: disk read error"
press_key_text:  .asciz ". Press a key."

        .org    0x1FE                   // boot_layout::SignatureOffset
        .byte   0x55, 0xAA

        .section .note.GNU-stack, "", @progbits
