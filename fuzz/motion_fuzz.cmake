z64_add_fuzz_target(motion SOURCES ${CMAKE_CURRENT_LIST_DIR}/motion_fuzz.cpp DEPS z64_gfx_model z64_testing)
