z64_add_fuzz_target(camera_quake SOURCES ${CMAKE_CURRENT_LIST_DIR}/camera_quake_fuzz.cpp DEPS z64_camera z64_testing)
