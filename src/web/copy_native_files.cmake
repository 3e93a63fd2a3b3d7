# Copies the native build's kaax.dat, kaax.ovr, dos/KAAX.COM and kaax.img from FROM into the site folder
# TO, or says which is missing and how to make it, and has the native kaaxtool draw the page's
# icon there (cmake -DFROM=... -DTO=... -P this file).
set(kaaxtool ${FROM}/tools/kaaxtool/kaaxtool)
foreach(file kaax.dat kaax.ovr dos/KAAX.COM kaax.img tools/kaaxtool/kaaxtool)
  if(NOT EXISTS ${FROM}/${file})
    message(FATAL_ERROR "${FROM}/${file} is missing: build the default preset first "
                        "(make web does), or point KAAX_NATIVE_BUILD at a native build that has it")
  endif()
endforeach()
foreach(file kaax.dat kaax.ovr dos/KAAX.COM kaax.img)
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${FROM}/${file} ${TO}/${name} ONLY_IF_DIFFERENT)
endforeach()
if(NOT EXISTS ${TO}/kaax-icon.png OR ${kaaxtool} IS_NEWER_THAN ${TO}/kaax-icon.png)
  execute_process(COMMAND ${kaaxtool} icon 32 ${TO}/kaax-icon.png
                  OUTPUT_QUIET RESULT_VARIABLE drawn)
  if(NOT drawn EQUAL 0)
    message(FATAL_ERROR "${kaaxtool} could not draw the page's icon")
  endif()
endif()
