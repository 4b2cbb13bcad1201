z64_add_fuzz_target(effect_placement SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_placement_fuzz.cpp DEPS z64_field z64_testing)
