z64_add_fuzz_target(codec SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_fuzz.cpp DEPS z64_system_files z64_testing)
