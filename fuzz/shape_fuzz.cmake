z64_add_fuzz_target(shape SOURCES ${CMAKE_CURRENT_LIST_DIR}/shape_fuzz.cpp DEPS z64_gfx_model z64_testing)
