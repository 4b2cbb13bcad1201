z64_add_fuzz_target(save_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/save_image_fuzz.cpp DEPS z64_save z64_testing)
