z64_add_fuzz_target(curve_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/curve_file_fuzz.cpp DEPS z64_scene z64_testing)
