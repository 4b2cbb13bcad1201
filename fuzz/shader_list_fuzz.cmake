z64_add_fuzz_target(shader_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/shader_list_fuzz.cpp DEPS z64_scene z64_testing)
