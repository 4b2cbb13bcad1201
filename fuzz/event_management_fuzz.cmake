z64_add_fuzz_target(event_management SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_management_fuzz.cpp DEPS z64_event z64_testing)
