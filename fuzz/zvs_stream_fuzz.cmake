z64_add_fuzz_target(zvs_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/zvs_stream_fuzz.cpp DEPS z64_sound_msnd z64_testing)
