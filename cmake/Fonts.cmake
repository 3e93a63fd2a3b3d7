# The VGA's fonts, made at build time from Debian's console-data PSF fonts (see src/platform/pc/fonts.h):
# the fonts are decompressed into the build tree and tools/fontgen writes them as C++ there.
set(KAAX_CONSOLE_FONTS_DIR /usr/share/consolefonts CACHE PATH "Where console-data keeps its PSF fonts")

find_program(KAAX_GZIP gzip)
if(NOT KAAX_GZIP)
  message(FATAL_ERROR "gzip not found: install the Debian package gzip")
endif()

# default8x16: complete code page 437 with a Unicode table; cp865-8x8: the VGA ROM's 8x8 look;
# cp850-8x8: the three glyphs where code page 865 differs from 437.
set(_kaax_font_dir ${CMAKE_BINARY_DIR}/generated/fonts)
set(_kaax_fonts_psf)
foreach(_font default8x16 cp865-8x8 cp850-8x8)
  set(_packed ${KAAX_CONSOLE_FONTS_DIR}/${_font}.psf.gz)
  if(NOT EXISTS ${_packed})
    message(FATAL_ERROR "Font ${_packed} not found: install the Debian package console-data "
                        "(apt-get install console-data), or point KAAX_CONSOLE_FONTS_DIR at its fonts")
  endif()
  list(APPEND _kaax_fonts_psf ${_kaax_font_dir}/${_font}.psf)
  # Not VERBATIM: the shell redirects gzip's output.
  add_custom_command(OUTPUT ${_kaax_font_dir}/${_font}.psf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_kaax_font_dir}
    COMMAND ${KAAX_GZIP} -dc ${_packed} > ${_kaax_font_dir}/${_font}.psf
    DEPENDS ${_packed}
    COMMENT "Decompressing ${_font}.psf.gz")
endforeach()

set(KAAX_FONTS_CPP ${CMAKE_BINARY_DIR}/generated/platform/pc/fonts.cpp)
add_custom_command(OUTPUT ${KAAX_FONTS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/platform/pc
  COMMAND kaax_fontgen ${_kaax_fonts_psf} ${KAAX_FONTS_CPP}
  DEPENDS kaax_fontgen ${_kaax_fonts_psf}
  COMMENT "Generating the VGA fonts"
  VERBATIM)

# The fonts as a library of their own: the generating rule lives in this directory.
add_library(kaax_fonts STATIC ${KAAX_FONTS_CPP})
target_include_directories(kaax_fonts PRIVATE ${PROJECT_SOURCE_DIR}/src)
