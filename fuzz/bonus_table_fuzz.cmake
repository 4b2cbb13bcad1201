z64_add_fuzz_target(bonus_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/bonus_table_fuzz.cpp DEPS z64_save z64_testing)
