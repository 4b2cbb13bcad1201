z64_add_fuzz_target(item_records SOURCES ${CMAKE_CURRENT_LIST_DIR}/item_records_fuzz.cpp DEPS z64_data z64_testing)
