z64_add_fuzz_target(movie_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/movie_file_fuzz.cpp DEPS z64_platform_dshow z64_testing)
