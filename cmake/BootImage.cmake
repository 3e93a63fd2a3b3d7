# kaax.img: the intro on a 1.44 MB floppy that a PC boots without DOS. The boot sector and the
# program are built like KAAX.COM (cmake/DosBuild.cmake), on the boot disk's system instead of
# DOS's (src/platform/real_pc/boot/); kaaxtool boot-image puts them and the data files on the disk.
if(NOT KAAX_DOS_AVAILABLE)
  message(STATUS "kaax.img not built: it needs the -m16 build of KAAX.COM")
  return()
endif()

set(KAAX_BOOT_DIR ${PROJECT_SOURCE_DIR}/src/platform/real_pc/boot)
# What the boot disk gives the run-time in place of DOS: files, clock, end, the check's output.
set(KAAX_BOOT_RUNTIME_SOURCES ${KAAX_REAL_PC_RUNTIME_SOURCES}
  ${KAAX_BOOT_DIR}/system.cpp
  ${KAAX_BOOT_DIR}/check_port.cpp)

kaax_dos_program(TARGET kaax_boot_sector NAME BOOTSECT.BIN
  SOURCES ${KAAX_BOOT_DIR}/boot_sector.S LINKER_SCRIPT ${KAAX_BOOT_DIR}/boot_sector.ld)
kaax_dos_program(TARGET kaax_boot_program NAME KAAXBOOT.BIN
  SOURCES ${KAAX_BOOT_RUNTIME_SOURCES} ${KAAX_INTRO_SOURCES})
# The check variant of the boot disk: KAAXCHK.COM's dump and pass sums, out on QEMU's debug port,
# and an end through QEMU's exit device instead of a key and a restart.
kaax_dos_program(TARGET kaax_boot_check_program NAME KAAXBCHK.BIN
  SOURCES ${KAAX_BOOT_RUNTIME_SOURCES} ${KAAX_INTRO_SOURCES} DEFINES KAAX_CHECK KAAX_DEBUG_EXIT
  DEPENDS ${KAAX_ROM_FONT})
get_target_property(KAAX_BOOT_SECTOR kaax_boot_sector KAAX_DOS_PROGRAM)
get_target_property(KAAX_BOOT_PROGRAM kaax_boot_program KAAX_DOS_PROGRAM)
get_target_property(KAAX_BOOT_CHECK_PROGRAM kaax_boot_check_program KAAX_DOS_PROGRAM)

set(KAAX_BOOT_IMAGE ${CMAKE_BINARY_DIR}/kaax.img)
add_custom_command(OUTPUT ${KAAX_BOOT_IMAGE}
  COMMAND kaaxtool boot-image --boot-sector ${KAAX_BOOT_SECTOR} --program ${KAAX_BOOT_PROGRAM}
          ${KAAX_PICTURE_FILE} ${KAAX_SCROLLER_FILE} ${KAAX_BOOT_IMAGE}
  DEPENDS kaaxtool ${KAAX_BOOT_SECTOR} ${KAAX_BOOT_PROGRAM} ${KAAX_PICTURE_FILE} ${KAAX_SCROLLER_FILE}
  COMMENT "Writing the boot floppy kaax.img"
  VERBATIM)
add_custom_target(kaax_boot_image ALL DEPENDS ${KAAX_BOOT_IMAGE})
add_dependencies(kaax_boot_image kaax_boot_sector kaax_boot_program kaax_data_files)
