z64_add_fuzz_target(pak SOURCES ${CMAKE_CURRENT_LIST_DIR}/pak_fuzz.cpp DEPS z64_system_files z64_testing)
