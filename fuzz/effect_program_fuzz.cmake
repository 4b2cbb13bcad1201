z64_add_fuzz_target(effect_program SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_program_fuzz.cpp DEPS z64_gfx_effect z64_testing)
