z64_add_fuzz_target(system_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_file_fuzz.cpp DEPS z64_ui z64_save z64_testing)
