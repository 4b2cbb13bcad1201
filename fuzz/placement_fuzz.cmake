z64_add_fuzz_target(placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/placement_fuzz.cpp DEPS z64_system_files z64_testing)
