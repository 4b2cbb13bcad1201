z64_add_fuzz_target(event_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_check_fuzz.cpp DEPS z64_event z64_testing)
