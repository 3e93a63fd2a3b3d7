// The boot sector of kaax.img: checks for a 386, the geometry, the load words against memory,
// loads the file table, the files and the program with INT 13h a track at a time, checks that
// it read what kaaxtool wrote, then starts the program as DOS starts a .COM. A check that fails
// says why. The layout it reads is boot_layout.h's; kaaxtool fills in the words it checks.
        .code16

LoadSegment      = 0x1000       // boot_layout::LoadSegment
ParasPerSector   = 32
SegmentParas     = 0x1000       // the program's 64 KiB
MemoryEndParas   = 0x9000       // boot_layout::MemoryEndParagraph: 576 KiB
BlockParas       = 0x1000       // a DMA block of 64 KiB, which no read may cross
ProgramEntry     = 0x0100
LoadSum          = 0x4B41       // boot_layout::LoadSum: the loaded words and the load words' sum
ReadRetries      = 3            // a floppy's motor takes a read or two to spin up
TeletypeGrey     = 0x0007       // BH = page 0, BL = light grey
FlagsCpuBits     = 0x70         // flags bits 12-14 (IOPL, NT), in the high byte

// Everything is reached from BP = 7C00h in one byte of displacement: the sector's own words
// above it (two of which count the load as it goes), the working bytes just below it, and the
// stack below those.
Base             = 0x7C00
read_count       = -4
retries_left     = -3
boot_drive       = -2
StackTop         = Base - 8

// The sector's own words from BP, as numbers so that each takes one byte of displacement; the
// .org before each word holds it where the number says.
ReservedSectors  = 0x0E                 // 1: the load starts after it; the next sector to read

SectorsPerTrack  = 0x18
HeadCount        = 0x1A
LoadSectors      = 0x46                 // boot_layout::LoadSectorsOffset; counts down
ProgramSegment   = 0x48                 // boot_layout::ProgramSegmentOffset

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
        .org    ReservedSectors
reserved_sectors:       .word 1
fat_count:              .byte 0
root_entries:           .word 0
total_sectors:          .word 2880
media_descriptor:       .byte 0xF0      // 3.5", 1.44 MB
sectors_per_fat:        .word 0
        .org    SectorsPerTrack
sectors_per_track:      .word 18
        .org    HeadCount
head_count:             .word 2
hidden_sectors:         .long 0
total_sectors_large:    .long 0
drive_number:           .byte 0
                        .byte 0
extended_signature:     .byte 0         // 0: no serial number, label or type follow
// Where the serial number, label and type would follow, two of the texts: a BIOS that writes
// its own there garbles only what a failure says.
kaax_text:       .asciz "\r\nkaax"
press_key_text:  .asciz ". Press a key."

        .org    0x3E                    // boot_layout::BootMarkOffset
        .ascii  "KAAXBOOT"
        .org    LoadSectors
load_sectors:           .word 0         // written by kaaxtool
        .org    ProgramSegment
program_segment:        .word 0         // written by kaaxtool

main:
        cli
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss
        movw    $StackTop, %sp
        sti
        cld
        // Some BIOSes enter at 07C0:0000: nothing here depends on CS, since jumps and calls are
        // relative and every word is reached through DS and SS, both 0.
        movw    $Base, %bp
        movb    %dl, boot_drive(%bp)

        // A 386 or later, before any instruction an 8086 lacks. Flags bits 12-14 are always set
        // on an 8086 and always clear on a 286 in real mode: only a 386 lets them be toggled.
        movw    $needs_386_text, %si
        pushfw
        popw    %ax
        movw    %ax, %cx
        xorb    $FlagsCpuBits, %ah
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        pushw   %cx                     // the flags as they were
        popfw
        xorb    %ch, %ah
        testb   $FlagsCpuBits, %ah
        jz      fail

        // A BIOS that boots the disk as a hard disk (a USB stick in hard-disk emulation) has a
        // geometry of its own: ask for it, and keep the parameter block's when it does not say.
        testb   $0x80, %dl
        jz      geometry_known
        xorw    %di, %di                // ES:DI = 0: some BIOSes need it for this call
        movb    $0x08, %ah              // INT 13h: drive parameters
        int     $0x13
        jc      geometry_known
        andw    $0x3F, %cx              // CL bits 0-5: sectors per track
        movw    %cx, SectorsPerTrack(%bp)
        movzbw  %dh, %dx                // DH: the last head
        incw    %dx
        movw    %dx, HeadCount(%bp)
geometry_known:
        // Neither may be 0, since both divide below. Any other wrong number reads other sectors
        // than kaaxtool wrote there, which the sum of what was read tells.
        movw    $geometry_text, %si
        movw    SectorsPerTrack(%bp), %ax
        mulw    HeadCount(%bp)
        orw     %dx, %ax
        jz      fail

        // The load words, in sums that never pass 16 bits, so that no word of a damaged disk
        // wraps round into a pass: the program's segment below 576 KiB less its 64 KiB, the
        // load ending inside it; both below the top of conventional memory. That the words
        // are those kaaxtool wrote, the sum of what was loaded tells.
        movw    $damaged_text, %si
        movw    ProgramSegment(%bp), %bx
        cmpw    $MemoryEndParas - SegmentParas, %bx
        ja      fail
        addw    $SegmentParas, %bx      // BX = the segment's end
        movw    LoadSectors(%bp), %ax
        decw    %ax                     // none at all: the loop below reads one at least
        cmpw    $(MemoryEndParas - LoadSegment) / ParasPerSector - 1, %ax
        ja      fail
        incw    %ax
        shlw    $5, %ax                 // paragraphs loaded: ParasPerSector a sector
        addw    $LoadSegment, %ax
        cmpw    %bx, %ax
        ja      fail
        movw    $no_memory_text, %si
        int     $0x12                   // AX = kilobytes of conventional memory
        shlw    $6, %ax                 // in paragraphs: 640 KiB at most, 0A000h
        cmpw    %bx, %ax
        jae     load

// Between the checks, so that each before it reaches it in a short jump, as an 8086 must:
// "kaax", the words at SI, then a key restarts the PC's boot.
fail:
        pushw   %si
        movw    $kaax_text, %si
        call    print
        popw    %si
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

disk_error:
        movw    $disk_error_text, %si
        jmp     fail

// Every word read goes into a sum in SI, which starts as the two load words: kaaxtool balances
// it to LoadSum in the file table's header. A disk cut short, a damaged one, load words that
// are not those kaaxtool wrote, or a BIOS that reads other sectors than those asked for (a
// geometry not the disk's) give another sum, and a load of zeros gives only the load words.
load:
        movw    $LoadSegment, %ax
        movw    %ax, %es
        movw    LoadSectors(%bp), %si
        addw    ProgramSegment(%bp), %si

read_track:
        movb    $ReadRetries, retries_left(%bp)
load_track:
        // The next sector's cylinder, head and sector on its track.
        movw    ReservedSectors(%bp), %ax
        xorw    %dx, %dx
        divw    SectorsPerTrack(%bp)    // AX = track, DX = sector on it from 0
        movw    SectorsPerTrack(%bp), %cx
        subw    %dx, %cx                // CX = the sectors left on this track
        incw    %dx
        movw    %dx, %di                // DI = the sector, from 1
        xorw    %dx, %dx
        divw    HeadCount(%bp)          // AX = cylinder, DX = head
        // As many as the track has left, the image has left, and fit before the next 64 KiB.
        cmpw    LoadSectors(%bp), %cx
        jbe     1f
        movw    LoadSectors(%bp), %cx
1:      movw    %es, %bx
        andw    $BlockParas - 1, %bx
        negw    %bx
        addw    $BlockParas, %bx
        shrw    $5, %bx                 // sectors to the block's end: ParasPerSector each
        cmpw    %bx, %cx
        jbe     2f
        movw    %bx, %cx
2:      movb    %cl, read_count(%bp)
        xchgw   %ax, %cx                // AL = the count, CX = the cylinder
        xchgb   %cl, %ch                // CH = cylinder bits 0-7
        shlb    $6, %cl                 // CL bits 6-7 = cylinder bits 8-9, bits 0-5 the sector
        orw     %di, %cx
        movb    %dl, %dh
        movb    boot_drive(%bp), %dl
        xorw    %bx, %bx
        movb    $0x02, %ah              // INT 13h: read AL sectors to ES:BX
        int     $0x13
        jnc     sectors_read
        decb    retries_left(%bp)
        jz      disk_error
        xorb    %ah, %ah                // INT 13h: reset the drive, then again
        movb    boot_drive(%bp), %dl
        int     $0x13
        jmp     load_track

sectors_read:
        movb    read_count(%bp), %ch
        xorb    %cl, %cl                // CX = the words read
        xorw    %di, %di
3:      addw    %es:(%di), %si
        scasw                           // DI on to the next word
        loop    3b
        shrw    $4, %di                 // the paragraphs read; all 128 of a block, which no
                                        // disk's geometry gives, wrap to 0, and the sum tells
        movw    %es, %ax
        addw    %di, %ax
        movw    %ax, %es
        movzbw  read_count(%bp), %ax
        addw    %ax, ReservedSectors(%bp)
        subw    %ax, LoadSectors(%bp)
        jnz     read_track

        cmpw    $LoadSum, %si
        movw    $damaged_text, %si
        jne     fail

// As DOS starts a .COM: all four segments the program's, a zero word on the stack.
start_program:
        movw    ProgramSegment(%bp), %ax
        movw    %ax, %ds
        movw    %ax, %es
        movw    %ax, %ss                // a 386 takes no interrupt before the next instruction
        movw    $0xFFFE, %sp
        pushw   $0
        pushw   %ax
        pushw   $ProgramEntry
        lretw

needs_386_text:  .asciz " needs a 386"
no_memory_text:  .asciz " needs more memory"
disk_error_text: .asciz ": disk read error"
geometry_text:   .asciz ": bad geometry"
damaged_text:    .asciz ": disk damaged or cut short"

        .org    0x1FE                   // boot_layout::SignatureOffset
        .byte   0x55, 0xAA

        .section .note.GNU-stack, "", @progbits
