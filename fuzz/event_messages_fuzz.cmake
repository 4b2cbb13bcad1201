z64_add_fuzz_target(event_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_messages_fuzz.cpp DEPS z64_event z64_testing)
