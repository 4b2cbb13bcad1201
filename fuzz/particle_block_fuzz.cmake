z64_add_fuzz_target(particle_block SOURCES ${CMAKE_CURRENT_LIST_DIR}/particle_block_fuzz.cpp DEPS z64_gfx_effect z64_testing)
