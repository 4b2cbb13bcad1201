z64_add_fuzz_target(skin_cloth SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_cloth_fuzz.cpp DEPS z64_gfx_cloth z64_testing)
