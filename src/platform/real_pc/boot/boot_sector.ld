/* The boot sector: one sector, run where the BIOS puts it, 0000:7C00. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x7C00;
  .boot : { KEEP(*(.boot)) }
  /DISCARD/ : { *(.text*) *(.data*) *(.bss*) *(.comment) *(.note*) *(.eh_frame*) }
}

ASSERT(SIZEOF(.boot) == 512, "the boot sector must be exactly one sector")
