# kaax installed like any Debian program: the two programs in bin/, the data files and KAAX.COM
# in share/kaax/, the manual pages, the desktop entry, the icons and the AppStream metadata
# where the desktop looks for them; and `make package`, a .deb made by CPack.
set(KAAX_APP_ID "io.github.kaax.kaax" CACHE STRING "The desktop's and AppStream's id of kaax")
# Where kaax is published: the package's and the software centre's link, and the screenshot a
# software centre shows (docs/show.png there). Set them to the real place when publishing.
set(KAAX_HOMEPAGE "https://github.com/kaax/kaax" CACHE STRING "kaax's homepage")
set(KAAX_SCREENSHOT_URL "${KAAX_HOMEPAGE}/raw/main/docs/show.png" CACHE STRING "The show's screenshot on the web")
set(KAAX_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/kaax)
set(KAAX_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS kaax kaaxtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${KAAX_PICTURE_FILE} ${KAAX_SCROLLER_FILE} DESTINATION ${KAAX_DATA_INSTALL_DIR})
if(KAAX_DOS_AVAILABLE)
  get_target_property(_kaax_com kaax_com KAAX_DOS_PROGRAM)
  install(FILES ${_kaax_com} DESTINATION ${KAAX_DATA_INSTALL_DIR})
endif()
if(TARGET kaax_boot_image)
  install(FILES ${KAAX_BOOT_IMAGE} DESTINATION ${KAAX_DATA_INSTALL_DIR})
endif()

# Manual pages, compressed as Debian keeps them.
find_program(KAAX_GZIP gzip REQUIRED)
set(KAAX_MAN_DIR ${CMAKE_BINARY_DIR}/man)
foreach(page kaax.6 kaaxtool.1)
  string(REGEX REPLACE ".*\\." "" section ${page})
  add_custom_command(OUTPUT ${KAAX_MAN_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KAAX_MAN_DIR}
    COMMAND ${KAAX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${KAAX_MAN_DIR}/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page}
    COMMENT "Compressing the manual page ${page}")
  list(APPEND _kaax_man_pages ${KAAX_MAN_DIR}/${page}.gz)
  install(FILES ${KAAX_MAN_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The icons, drawn by kaaxtool at every size of the hicolor theme we fill.
set(KAAX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
foreach(size IN LISTS KAAX_ICON_SIZES)
  set(icon ${KAAX_ICON_DIR}/${size}x${size}/${KAAX_APP_ID}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${KAAX_ICON_DIR}/${size}x${size}
    COMMAND kaaxtool icon ${size} ${icon}
    DEPENDS kaaxtool
    COMMENT "Drawing the ${size}x${size} icon"
    VERBATIM)
  list(APPEND _kaax_icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The desktop entry and the AppStream metadata, with the id and version filled in.
configure_file(${PROJECT_SOURCE_DIR}/packaging/kaax.desktop.in ${CMAKE_BINARY_DIR}/packaging/${KAAX_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/kaax.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${KAAX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KAAX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${KAAX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The licence and its Debian form, and the Debian changelog lintian asks for.
set(KAAX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/kaax)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND ${KAAX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the Debian changelog")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${KAAX_DOC_DIR})

# The libretro core where Debian's RetroArch looks for cores, lib/<triplet>/libretro/, and its
# info file where RetroArch looks for theirs; the core finds share/kaax/ from its own place.
if(TARGET kaax_libretro)
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(KAAX_LIBRETRO_INSTALL_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/libretro)
  else()
    set(KAAX_LIBRETRO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/libretro)
  endif()
  file(RELATIVE_PATH _kaax_data_from_core ${CMAKE_INSTALL_PREFIX}/${KAAX_LIBRETRO_INSTALL_DIR}
       ${CMAKE_INSTALL_PREFIX}/${KAAX_DATA_INSTALL_DIR})
  target_compile_definitions(kaax_libretro PRIVATE KAAX_DATA_FROM_CORE="${_kaax_data_from_core}")
  install(TARGETS kaax_libretro LIBRARY DESTINATION ${KAAX_LIBRETRO_INSTALL_DIR})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/kaax_libretro.info.in
                 ${CMAKE_BINARY_DIR}/packaging/kaax_libretro.info @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/kaax_libretro.info
          DESTINATION ${CMAKE_INSTALL_DATADIR}/libretro/info)
endif()

add_custom_target(kaax_install_files ALL
  DEPENDS ${_kaax_man_pages} ${_kaax_icons} ${CMAKE_BINARY_DIR}/packaging/changelog.gz)

# make package: kaax_VERSION_ARCH.deb, its library dependencies found by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kaax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)   # "games" is for programs in /usr/games
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(KAAX_PACKAGE_MAINTAINER "kaax developers <kaax@users.noreply.github.com>" CACHE STRING
    "The .deb's maintainer: set it to whoever builds and answers for the package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KAAX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KAAX_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "dosbox")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "256-colour VGA demo intro of the DOS era on an emulated PC")
# CPack puts the summary first and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "kaax is a demo intro of the DOS era: a picture slides in, six bobs bounce
over it, a text band changes its line and the keyboard's lights chase. It
runs pixel for pixel and frame for frame on an emulated PC of its own, in a
window at the VGA's 70 Hz or headless for screenshots and recordings.

kaaxtool turns a picture and a text of your own into the intro's data
files, and KAAX.COM, installed beside them, runs the same intro on DOS or
in DOSBox.")
set(CPACK_STRIP_FILES ON)
include(CPack)
