z64_add_fuzz_target(wave_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/wave_stream_fuzz.cpp DEPS z64_sound_msnd z64_testing)
