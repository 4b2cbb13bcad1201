z64_add_fuzz_target(achievement_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/achievement_table_fuzz.cpp DEPS z64_save z64_testing)
