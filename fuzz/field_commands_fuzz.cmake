z64_add_fuzz_target(field_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_commands_fuzz.cpp DEPS z64_field z64_testing)
