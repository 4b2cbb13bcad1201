z64_add_fuzz_target(script_bytecode SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_bytecode_fuzz.cpp DEPS z64_script)
