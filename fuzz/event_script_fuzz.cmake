z64_add_fuzz_target(event_script SOURCES ${CMAKE_CURRENT_LIST_DIR}/event_script_fuzz.cpp DEPS z64_app_modes z64_event z64_camera z64_save z64_testing)
