z64_add_fuzz_target(book_navigator SOURCES ${CMAKE_CURRENT_LIST_DIR}/book_navigator_fuzz.cpp DEPS z64_data z64_testing)
