z64_add_fuzz_target(event_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_commands_fuzz.cpp DEPS z64_camera z64_widgets z64_app_modes z64_testing)
