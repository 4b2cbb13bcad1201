z64_add_fuzz_target(effect_pack_index SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_pack_index_fuzz.cpp DEPS z64_scene z64_testing)
