# The web page's build, under Emscripten's toolchain (the `web` preset): the emulated PC, the
# intro, the fonts, kaaxtool's converters and src/web/, made into the static folder site/.
#
# Debian's emscripten 3.1.6 with its frozen cache: no ports (they download), no EM_CACHE.
# Exceptions are Emscripten's JavaScript-based ones, since the machine ends a program by
# unwinding and wasm exceptions break under Asyncify in this release.
set(KAAX_NATIVE_BUILD ${PROJECT_SOURCE_DIR}/build/default CACHE PATH
    "The native build whose kaax.dat, kaax.ovr and dos/KAAX.COM the site takes")

add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# CMake's IPO check asks for thin LTO, which the frozen cache lacks; full LTO is there.
if(KAAX_LTO AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-flto)
  add_link_options(-flto)
endif()

# Emscripten's link runs its JavaScript optimiser under Node, which needs Debian's acorn: every
# link gets NODE_PATH set to the folder that holds it.
find_path(KAAX_NODE_MODULES acorn/package.json
  PATHS /usr/share/nodejs /usr/lib/nodejs /usr/lib/node_modules NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT KAAX_NODE_MODULES)
  message(FATAL_ERROR "acorn not found for Emscripten's link: install the Debian package node-acorn")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${KAAX_NODE_MODULES})

# The build-time generators run as JavaScript under Node, which must not take Node 20's own
# fetch for the one that loads the wasm from a file.
find_program(KAAX_NODE NAMES node nodejs REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KAAX_NODE} --no-experimental-fetch)

include(cmake/Fonts.cmake)
include(cmake/IntroBoundary.cmake)

add_subdirectory(tools/fontgen)
add_subdirectory(src)
add_subdirectory(tools/kaaxtool)  # kaax_converters alone
add_subdirectory(bench/scaler_timing)  # the scaler's timing as WebAssembly under Node

# The page's tests in headless Chromium (ctest --preset web), held to the native build's kaax
# and kaaxtool.
if(KAAX_TESTS)
  enable_testing()
  add_subdirectory(tests/web)
endif()
