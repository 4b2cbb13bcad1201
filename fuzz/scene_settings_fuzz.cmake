z64_add_fuzz_target(scene_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_settings_fuzz.cpp DEPS z64_field z64_testing)
