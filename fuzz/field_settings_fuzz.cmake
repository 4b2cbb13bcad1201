z64_add_fuzz_target(field_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_settings_fuzz.cpp DEPS z64_field z64_testing)
