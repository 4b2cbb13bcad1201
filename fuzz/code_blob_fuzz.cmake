z64_add_fuzz_target(code_blob SOURCES ${CMAKE_CURRENT_LIST_DIR}/code_blob_fuzz.cpp DEPS z64_platform_d3d9 z64_testing)
