z64_add_fuzz_target(multi_brdf SOURCES ${CMAKE_CURRENT_LIST_DIR}/multi_brdf_fuzz.cpp DEPS z64_gfx_shader z64_testing)
