z64_add_fuzz_target(chara_shader_param SOURCES ${CMAKE_CURRENT_LIST_DIR}/chara_shader_param_fuzz.cpp DEPS z64_app z64_testing)
