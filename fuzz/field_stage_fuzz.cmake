z64_add_fuzz_target(field_stage SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_stage_fuzz.cpp DEPS z64_field z64_testing)
