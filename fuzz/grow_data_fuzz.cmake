z64_add_fuzz_target(grow_data SOURCES ${CMAKE_CURRENT_LIST_DIR}/grow_data_fuzz.cpp DEPS z64_data z64_testing)
