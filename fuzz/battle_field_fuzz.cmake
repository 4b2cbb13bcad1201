z64_add_fuzz_target(battle_field SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_field_fuzz.cpp DEPS z64_battle z64_testing)
