z64_add_fuzz_target(effect_pack_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/effect_pack_table_fuzz.cpp DEPS z64_camera z64_testing)
