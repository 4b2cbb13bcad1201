z64_add_fuzz_target(jtext_layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/jtext_layout_fuzz.cpp
                    DEPS z64_ui z64_testing)
