z64_add_fuzz_target(packed_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/packed_list_fuzz.cpp DEPS z64_sound
                    z64_sound_mgfx z64_system_files z64_testing)
