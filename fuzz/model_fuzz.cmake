z64_add_fuzz_target(model SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_fuzz.cpp DEPS z64_gfx_model z64_testing)
