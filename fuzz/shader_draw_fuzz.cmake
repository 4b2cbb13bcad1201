z64_add_fuzz_target(shader_draw SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_draw_fuzz.cpp DEPS z64_gfx_shader z64_testing)
