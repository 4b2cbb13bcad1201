z64_add_fuzz_target(sky_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/sky_tables_fuzz.cpp DEPS z64_field z64_testing)
