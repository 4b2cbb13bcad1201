z64_add_fuzz_target(chara_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/chara_tables_fuzz.cpp DEPS z64_event z64_testing)
