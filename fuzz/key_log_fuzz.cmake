z64_add_fuzz_target(key_log SOURCES ${CMAKE_CURRENT_LIST_DIR}/key_log_fuzz.cpp DEPS z64_app_input z64_testing)
