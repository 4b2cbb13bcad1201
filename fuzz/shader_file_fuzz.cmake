z64_add_fuzz_target(shader_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_file_fuzz.cpp DEPS z64_gfx_shader z64_testing)
