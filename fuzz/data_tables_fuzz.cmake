z64_add_fuzz_target(data_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_tables_fuzz.cpp DEPS z64_data z64_testing)
