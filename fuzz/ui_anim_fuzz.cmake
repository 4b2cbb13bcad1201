z64_add_fuzz_target(ui_anim SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_anim_fuzz.cpp DEPS z64_ui z64_testing)
