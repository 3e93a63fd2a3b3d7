# Copies the native build's kaax.dat, kaax.ovr and dos/KAAX.COM from FROM into the site folder
# TO, or says which is missing and how to make it (cmake -DFROM=... -DTO=... -P this file).
foreach(file kaax.dat kaax.ovr dos/KAAX.COM)
  if(NOT EXISTS ${FROM}/${file})
    message(FATAL_ERROR "${FROM}/${file} is missing: build the default preset first "
                        "(make web does), or point KAAX_NATIVE_BUILD at a native build that has it")
  endif()
  get_filename_component(name ${file} NAME)
  file(COPY_FILE ${FROM}/${file} ${TO}/${name} ONLY_IF_DIFFERENT)
endforeach()
