z64_add_fuzz_target(script_compile SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_compile_fuzz.cpp DEPS z64_script)
