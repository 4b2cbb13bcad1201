z64_add_fuzz_target(shader_kind SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_kind_fuzz.cpp DEPS z64_gfx_shader z64_testing)
