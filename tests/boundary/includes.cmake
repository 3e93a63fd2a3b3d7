# cmake -DROOT=dir -DFOLDERS=a;b;... -P includes.cmake: every include in the files of ROOT/a,
# ROOT/b, ... names <cstdint>, <cstddef>, "platform/platform.h" or a header of one of those
# folders, spelled from its folder. The include path stops every other name; this stops what a
# path cannot: an include relative to the file ("../platform/pc/...") or from the root.
# Each include that breaks the rule is reported with its file; none at all checked fails too.
if(NOT ROOT OR NOT FOLDERS)
  message(FATAL_ERROR "usage: cmake -DROOT=dir -DFOLDERS=a;b;... -P includes.cmake")
endif()

string(REPLACE ";" "|" folders "${FOLDERS}")
set(allowed "^[ \t]*#[ \t]*include[ \t]*(<cstdint>|<cstddef>|\"platform/platform\\.h\"|\"(${folders})/[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*\\.h\")[ \t]*(//.*)?$")
set(checked 0)
set(wrong 0)
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*(include|include_next|import)|__has_include")
    foreach(line IN LISTS lines)
      math(EXPR checked "${checked} + 1")
      if(NOT line MATCHES "${allowed}")
        message("${file}: outside the intro's boundary: ${line}")
        math(EXPR wrong "${wrong} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no includes found in ${FOLDERS} below ${ROOT}")
endif()
if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} of ${checked} includes reach outside the intro's boundary")
endif()
message("${checked} includes, all inside the intro's boundary")
