z64_add_fuzz_target(data_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_file_fuzz.cpp DEPS z64_system_files z64_testing)
