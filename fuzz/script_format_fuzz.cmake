z64_add_fuzz_target(script_format SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_format_fuzz.cpp DEPS z64_script)
