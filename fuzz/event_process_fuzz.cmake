z64_add_fuzz_target(event_process SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_process_fuzz.cpp DEPS z64_event z64_testing)
