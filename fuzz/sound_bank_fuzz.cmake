z64_add_fuzz_target(sound_bank SOURCES ${CMAKE_CURRENT_LIST_DIR}/sound_bank_fuzz.cpp DEPS z64_sound_msnd z64_testing)
