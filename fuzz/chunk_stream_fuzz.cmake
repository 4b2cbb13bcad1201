z64_add_fuzz_target(chunk_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/chunk_stream_fuzz.cpp DEPS z64_system_files z64_testing)
