# The intro's boundary. Its files may include <cstdint>, <cstddef>, the headers of its own
# folders and the contract "platform/platform.h", and nothing else: not the emulated PC, not the
# host, not the rest of the standard or the C library.
#
# KAAX_INTRO_INCLUDE_DIR, a folder of the build tree, holds exactly those: a link to each of the
# intro's folders, platform/ with a link to platform.h alone, and links to the intro's own
# <cstdint> and <cstddef> (src/platform/std/). KAAX_INTRO_BOUNDARY_FLAGS make it the only
# include path; kaax_intro and the intro's objects in the DOS build both compile with them, so
# an include from outside the boundary is a compile error on either. Targets that use the
# intro's headers from outside (kaax, the tests, the tools) keep their own wide path.
set(KAAX_INTRO_FOLDERS display draw picture bobs lights scroller show)
set(KAAX_INTRO_INCLUDE_DIR ${PROJECT_BINARY_DIR}/intro_include)
set(KAAX_INTRO_BOUNDARY_FLAGS -nostdinc -I${KAAX_INTRO_INCLUDE_DIR})

# Makes the folder: every link it holds, as LINK=TARGET, made again when it points elsewhere;
# a link left from an earlier configuration (a folder no longer the intro's) goes.
function(_kaax_make_intro_include_dir)
  set(links
    platform/platform.h=${PROJECT_SOURCE_DIR}/src/platform/platform.h
    cstddef=${PROJECT_SOURCE_DIR}/src/platform/std/cstddef
    cstdint=${PROJECT_SOURCE_DIR}/src/platform/std/cstdint)
  foreach(folder IN LISTS KAAX_INTRO_FOLDERS)
    list(APPEND links ${folder}=${PROJECT_SOURCE_DIR}/src/${folder})
  endforeach()

  file(MAKE_DIRECTORY ${KAAX_INTRO_INCLUDE_DIR}/platform)
  set(names platform)
  foreach(entry IN LISTS links)
    string(REPLACE "=" ";" entry ${entry})
    list(GET entry 0 name)
    list(GET entry 1 target)
    list(APPEND names ${name})
    set(link ${KAAX_INTRO_INCLUDE_DIR}/${name})
    if(IS_SYMLINK ${link})
      file(READ_SYMLINK ${link} current)
      if(current STREQUAL target)
        continue()
      endif()
      file(REMOVE ${link})
    elseif(EXISTS ${link})
      message(FATAL_ERROR "${link} should be a link to ${target}; remove it and configure again")
    endif()
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
  endforeach()

  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${KAAX_INTRO_INCLUDE_DIR} ${KAAX_INTRO_INCLUDE_DIR}/*)
  foreach(name IN LISTS entries)
    if(IS_SYMLINK ${KAAX_INTRO_INCLUDE_DIR}/${name} AND NOT name IN_LIST names)
      file(REMOVE ${KAAX_INTRO_INCLUDE_DIR}/${name})
    endif()
  endforeach()
endfunction()
_kaax_make_intro_include_dir()
