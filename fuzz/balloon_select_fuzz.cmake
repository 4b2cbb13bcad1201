z64_add_fuzz_target(balloon_select SOURCES ${CMAKE_CURRENT_LIST_DIR}/balloon_select_fuzz.cpp DEPS z64_widgets z64_testing)
