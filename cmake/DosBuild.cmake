# KAAX.COM: the intro's own sources compiled for real-mode DOS by the host's g++ in -m16 mode,
# against the contract of src/platform/real_pc/, with our start-up, linker script and memory routines.
#
# No C or C++ library and no libgcc: its helpers are 32-bit protected-mode code and give wrong
# results in real mode, so a link that needs one fails here instead. The build is skipped, with a
# message, when g++ cannot compile for -m16 (Debian's g++-multilib brings the 32-bit headers).
option(KAAX_DOS "Build KAAX.COM for real-mode DOS when g++ can compile for -m16" ON)
if(NOT KAAX_DOS)
  return()
endif()

set(KAAX_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
set(KAAX_DOS_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/src/platform/real_pc/kaax.ld)

# -O2, not -Os: the latch blitter's loops are most of a frame-loop pass, and at -Os their
# offsets, counters and mask pointer live in stack slots (-O2 costs about 1.7 KB). LTO lets the
# contract's port and memory calls inline into the intro's pixel loops, as on the host. Nothing
# computes in floating point: any 386 runs the programs, with or without a coprocessor.
set(KAAX_DOS_CXX_FLAGS
  -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-pie -nostdlib -O2
  -std=c++20 -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
  -ffunction-sections -fdata-sections -flto
  -Wall -Wextra -Werror -Wshadow -Wconversion -Wno-sign-conversion)
set(KAAX_DOS_LINK_FLAGS
  -no-pie -static -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments)

# Can this g++ compile for -m16 with the standard integer headers at all?
set(_kaax_dos_probe ${KAAX_DOS_DIR}/probe.cpp)
file(WRITE ${_kaax_dos_probe} "#include <cstddef>\n#include <cstdint>\nuint32_t probe(uint16_t v) { return v; }\n")
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} ${KAAX_DOS_CXX_FLAGS} -fsyntax-only ${_kaax_dos_probe}
  RESULT_VARIABLE _kaax_dos_probe_result OUTPUT_QUIET ERROR_QUIET)
if(NOT _kaax_dos_probe_result EQUAL 0)
  message(STATUS "KAAX.COM not built: ${CMAKE_CXX_COMPILER} cannot compile for -m16 "
                 "(install the Debian package g++-multilib)")
  set(KAAX_DOS_AVAILABLE OFF)
  return()
endif()
set(KAAX_DOS_AVAILABLE ON)
find_program(KAAX_OBJCOPY objcopy REQUIRED)

# The contract on a real PC (src/platform/real_pc/): the start-up, the memory routines, ports and
# interrupts, the run-time and the check. Every program has them, over one of two system layers:
# DOS's (real_pc/dos/, just below) or the boot floppy's own (real_pc/boot/, cmake/BootImage.cmake).
set(KAAX_REAL_PC_RUNTIME_SOURCES
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/startup.S
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/memory.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/interrupt.S
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/hardware.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/runtime.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/console.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/files.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/check.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/check_timing.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/check_font.S)
# ... over DOS: its files, clock and end, and the check variant's output files.
set(KAAX_DOS_RUNTIME_SOURCES ${KAAX_REAL_PC_RUNTIME_SOURCES}
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/dos/system.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/real_pc/dos/check_files.cpp)

# The intro's sources, as its folders gave them to kaax_intro. They compile inside the intro's
# boundary, as on the host (cmake/IntroBoundary.cmake); the contract's files, the run-time's and
# test programs see all of src/.
get_target_property(KAAX_INTRO_SOURCES kaax_intro SOURCES)
set(KAAX_DOS_INTRO_CXX_FLAGS ${KAAX_DOS_CXX_FLAGS} ${KAAX_INTRO_BOUNDARY_FLAGS})
set(KAAX_DOS_OTHER_CXX_FLAGS ${KAAX_DOS_CXX_FLAGS} -I${PROJECT_SOURCE_DIR}/src)

# The emulated PC's 8x8 glyphs as the check variant's INT 10h hook hands them out
# (kaax_rom_font, in tools/).
set(KAAX_ROM_FONT ${KAAX_DOS_DIR}/rom_font_8x8.bin)
add_custom_command(OUTPUT ${KAAX_ROM_FONT}
  COMMAND kaax_rom_font ${KAAX_ROM_FONT}
  DEPENDS kaax_rom_font
  COMMENT "Writing the emulated video ROM's 8x8 glyphs for KAAXCHK.COM"
  VERBATIM)

# kaax_dos_program(TARGET target NAME FILE.COM SOURCES ... [DEFINES ...] [DEPENDS ...]
# [LINKER_SCRIPT file]): a .COM in ${KAAX_DOS_DIR}, built with the normal build. Each program
# compiles its own objects, so a define reaches every file of that program and no other; the
# intro's sources among SOURCES compile inside its boundary. The assembler finds .incbin files in
# ${KAAX_DOS_DIR}; DEPENDS names what they are made from. LINKER_SCRIPT lays out another kind of
# flat binary (the boot sector) instead of the .COM's.
function(kaax_dos_program)
  cmake_parse_arguments(ARG "" "TARGET;NAME;LINKER_SCRIPT" "SOURCES;DEFINES;DEPENDS" ${ARGN})
  if(NOT ARG_LINKER_SCRIPT)
    set(ARG_LINKER_SCRIPT ${KAAX_DOS_LINKER_SCRIPT})
  endif()
  set(object_dir ${KAAX_DOS_DIR}/${ARG_TARGET})
  set(defines)
  foreach(define IN LISTS ARG_DEFINES)
    list(APPEND defines -D${define})
  endforeach()
  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(object ${object_dir}/${relative}.o)
    get_filename_component(folder ${object} DIRECTORY)
    if(source IN_LIST KAAX_INTRO_SOURCES)
      set(flags ${KAAX_DOS_INTRO_CXX_FLAGS})
    else()
      set(flags ${KAAX_DOS_OTHER_CXX_FLAGS})
    endif()
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_CXX_COMPILER} ${flags} ${defines} -Wa,-I,${KAAX_DOS_DIR} -MD -MF ${object}.d
              -c ${source} -o ${object}
      DEPENDS ${source} ${ARG_DEPENDS}
      DEPFILE ${object}.d
      COMMENT "Compiling ${relative} for ${ARG_NAME}"
      VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  set(program ${KAAX_DOS_DIR}/${ARG_NAME})
  add_custom_command(OUTPUT ${program}
    COMMAND ${CMAKE_CXX_COMPILER} ${KAAX_DOS_CXX_FLAGS} ${KAAX_DOS_LINK_FLAGS} -T ${ARG_LINKER_SCRIPT}
            -o ${program}.elf ${objects}
    COMMAND ${KAAX_OBJCOPY} -O binary ${program}.elf ${program}
    DEPENDS ${objects} ${ARG_LINKER_SCRIPT}
    COMMENT "Linking ${ARG_NAME}"
    VERBATIM)
  add_custom_target(${ARG_TARGET} ALL DEPENDS ${program})
  set_target_properties(${ARG_TARGET} PROPERTIES KAAX_DOS_PROGRAM ${program})
endfunction()

# The intro itself, and its check variant: a fixed seed, the display dumps, the pass sums and
# the count of missed retraces (see src/platform/real_pc/check.cpp). Never the default.
kaax_dos_program(TARGET kaax_com NAME KAAX.COM SOURCES ${KAAX_DOS_RUNTIME_SOURCES} ${KAAX_INTRO_SOURCES})
kaax_dos_program(TARGET kaax_check_com NAME KAAXCHK.COM
  SOURCES ${KAAX_DOS_RUNTIME_SOURCES} ${KAAX_INTRO_SOURCES} DEFINES KAAX_CHECK DEPENDS ${KAAX_ROM_FONT})
