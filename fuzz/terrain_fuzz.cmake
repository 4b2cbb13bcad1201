z64_add_fuzz_target(terrain SOURCES ${CMAKE_CURRENT_LIST_DIR}/terrain_fuzz.cpp DEPS z64_gfx_shader z64_gfx_collision z64_testing)
