z64_add_fuzz_target(ui_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_layout_fuzz.cpp DEPS z64_ui z64_testing)
