z64_add_fuzz_target(settings_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_file_fuzz.cpp DEPS z64_platform_win32 z64_testing)
