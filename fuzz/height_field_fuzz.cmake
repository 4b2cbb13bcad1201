z64_add_fuzz_target(height_field SOURCES ${CMAKE_CURRENT_LIST_DIR}/height_field_fuzz.cpp DEPS z64_gfx_collision z64_testing)
