z64_add_fuzz_target(system_messages SOURCES ${CMAKE_CURRENT_LIST_DIR}/system_messages_fuzz.cpp DEPS z64_data z64_testing)
