z64_add_fuzz_target(terrain_shader SOURCES ${CMAKE_CURRENT_LIST_DIR}/terrain_shader_fuzz.cpp DEPS z64_gfx_shader z64_testing)
