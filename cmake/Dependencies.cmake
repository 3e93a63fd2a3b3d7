# The Debian packages the build links against, found once for every folder.
# `make deps` (see the Makefile) installs them; a missing one stops here with its package name.
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(fmt REQUIRED)
find_package(CLI11 CONFIG QUIET)
if(NOT CLI11_FOUND)
  find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp)
  if(NOT CLI11_INCLUDE_DIR)
    message(FATAL_ERROR "CLI11 not found: install the Debian package libcli11-dev")
  endif()
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  target_include_directories(CLI11::CLI11 INTERFACE ${CLI11_INCLUDE_DIR})
endif()

find_path(LODEPNG_INCLUDE_DIR lodepng.h)
find_library(LODEPNG_LIBRARY lodepng)
if(NOT LODEPNG_INCLUDE_DIR OR NOT LODEPNG_LIBRARY)
  message(FATAL_ERROR "lodepng not found: install the Debian package liblodepng-dev")
endif()
add_library(lodepng::lodepng UNKNOWN IMPORTED)
set_target_properties(lodepng::lodepng PROPERTIES
  IMPORTED_LOCATION ${LODEPNG_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES ${LODEPNG_INCLUDE_DIR})

# Pictures in and releases out: JPEG (libjpeg-turbo), WebP and ZIP archives through their
# libraries; stb_image's GIF and BMP readers from libstb-dev's headers (found with
# stb_image_resize in tools/kaaxtool, for the page's build too).
find_package(JPEG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(WEBPDEMUX REQUIRED IMPORTED_TARGET libwebpdemux)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
