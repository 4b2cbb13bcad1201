z64_add_fuzz_target(script_regexp SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_regexp_fuzz.cpp DEPS z64_script)
