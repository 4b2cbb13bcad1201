z64_add_fuzz_target(index_name SOURCES ${CMAKE_CURRENT_LIST_DIR}/index_name_fuzz.cpp DEPS z64_app z64_testing)
