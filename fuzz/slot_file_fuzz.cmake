z64_add_fuzz_target(slot_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/slot_file_fuzz.cpp DEPS z64_save_modes z64_testing)
