z64_add_fuzz_target(ui_style SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_style_fuzz.cpp DEPS z64_ui z64_testing)
