z64_add_fuzz_target(v9t SOURCES ${CMAKE_CURRENT_LIST_DIR}/v9t_fuzz.cpp DEPS z64_gfx z64_testing)
