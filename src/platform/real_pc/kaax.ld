/* The layout of a flat .COM: one segment, loaded at offset 0100h behind the PSP; code, read-only
   data and data as the file holds them, then the BSS that the start-up clears, then the heap. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : { KEEP(*(.startup)) *(.text .text.*) }
  .rodata : { *(.rodata .rodata.*) }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*) .init_array))
    __init_array_end = .;
  }
  .data : { *(.data .data.*) }
  . = ALIGN(16);
  __bss_start = .;
  .bss : { *(.bss .bss.*) *(COMMON) }
  . = ALIGN(16);
  __bss_end = .;
  __heap_start = .;

  /* Nothing here unwinds, and destructors of globals never run: the program ends by INT 21h. */
  /DISCARD/ : { *(.eh_frame*) *(.fini_array*) *(.comment) *(.note*) *(.gnu*) }
}

/* The heap and the stack share what the image leaves of the 64 KiB segment. */
ASSERT(__heap_start <= 0xC000, "KAAX.COM: code and data leave less than 16 KB for heap and stack")
