z64_add_fuzz_target(friendship SOURCES ${CMAKE_CURRENT_LIST_DIR}/friendship_fuzz.cpp DEPS z64_data z64_testing)
