z64_add_fuzz_target(script_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_file_fuzz.cpp DEPS z64_field z64_testing)
