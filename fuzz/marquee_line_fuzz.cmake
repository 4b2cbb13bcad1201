z64_add_fuzz_target(marquee_line SOURCES ${CMAKE_CURRENT_LIST_DIR}/marquee_line_fuzz.cpp
                    DEPS z64_field z64_testing)
