# kaax_soak: the whole intro for a million frames with its drift and growth checks (soak.cpp).
# `make soak` runs it on the data files the build makes.
add_executable(kaax_soak ${CMAKE_CURRENT_LIST_DIR}/soak.cpp)
target_link_libraries(kaax_soak PRIVATE kaax_intro kaax_pc fmt::fmt)
target_compile_definitions(kaax_soak PRIVATE KAAX_DATA_FOLDER="${CMAKE_BINARY_DIR}")
add_dependencies(kaax_soak kaax_data_files)
