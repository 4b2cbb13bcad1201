z64_add_fuzz_target(stream_set SOURCES ${CMAKE_CURRENT_LIST_DIR}/stream_set_fuzz.cpp DEPS z64_sound_mgfx z64_testing)
