z64_add_fuzz_target(effect_mesh SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_mesh_fuzz.cpp DEPS z64_gfx_effect z64_platform_d3d9 z64_testing)
