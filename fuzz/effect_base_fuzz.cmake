z64_add_fuzz_target(effect_base SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_base_fuzz.cpp DEPS z64_camera z64_testing)
