z64_add_fuzz_target(package SOURCES ${CMAKE_CURRENT_LIST_DIR}/package_fuzz.cpp DEPS z64_system_files z64_testing)
