# The intro's data files, made in the build tree from our own sources by kaaxtool: kaax.dat is
# the default picture kaaxtool draws, kaax.ovr the scroller lines of assets/scroller.txt. The
# intro reads both from its current directory, so `make run` starts kaax in the build tree.
set(KAAX_PICTURE_FILE ${CMAKE_BINARY_DIR}/kaax.dat)
set(KAAX_SCROLLER_FILE ${CMAKE_BINARY_DIR}/kaax.ovr)
set(KAAX_SCROLLER_TEXT ${PROJECT_SOURCE_DIR}/assets/scroller.txt)

add_custom_command(OUTPUT ${KAAX_PICTURE_FILE}
  COMMAND kaaxtool picture ${KAAX_PICTURE_FILE}
  DEPENDS kaaxtool
  COMMENT "Drawing the default picture kaax.dat"
  VERBATIM)
add_custom_command(OUTPUT ${KAAX_SCROLLER_FILE}
  COMMAND kaaxtool ovr encode ${KAAX_SCROLLER_TEXT} ${KAAX_SCROLLER_FILE}
  DEPENDS kaaxtool ${KAAX_SCROLLER_TEXT}
  COMMENT "Encoding the scroller lines into kaax.ovr"
  VERBATIM)
add_custom_target(kaax_data_files ALL DEPENDS ${KAAX_PICTURE_FILE} ${KAAX_SCROLLER_FILE})
