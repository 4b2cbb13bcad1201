z64_add_fuzz_target(posteffect SOURCES ${CMAKE_CURRENT_LIST_DIR}/posteffect_fuzz.cpp DEPS z64_gfx_posteffect z64_testing)
