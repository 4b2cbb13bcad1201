z64_add_fuzz_target(font_glyphs SOURCES ${CMAKE_CURRENT_LIST_DIR}/font_glyphs_fuzz.cpp
                    DEPS z64_ui z64_testing)
