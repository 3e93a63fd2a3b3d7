# The picture side of kaaxtool (pcx, picture, png) as a library of its own, so tests and
# benchmarks link the loader-exact decoder and, through kaax_converters, the PCX writer and
# the quantiser directly; and `info`, which describes both kinds of data file, beside it.
add_library(kaaxtool_pictures STATIC
  ${CMAKE_CURRENT_LIST_DIR}/command_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exif_orientation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/intro_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jpeg_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/other_pictures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pcx_commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/picture_scene.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_command.cpp
)
target_include_directories(kaaxtool_pictures PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_features(kaaxtool_pictures PUBLIC cxx_std_20)
target_link_libraries(kaaxtool_pictures PUBLIC kaax_converters kaax_images fmt::fmt CLI11::CLI11 PRIVATE kaax_pc kaax_files lodepng::lodepng
  JPEG::JPEG PkgConfig::WEBP PkgConfig::WEBPDEMUX)
target_include_directories(kaaxtool_pictures SYSTEM PRIVATE ${STB_INCLUDE_DIR})

add_library(kaaxtool_info STATIC ${CMAKE_CURRENT_LIST_DIR}/info_command.cpp)
target_link_libraries(kaaxtool_info PUBLIC kaaxtool_pictures kaaxtool_ovr)
