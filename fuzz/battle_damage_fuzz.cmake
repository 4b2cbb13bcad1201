z64_add_fuzz_target(battle_damage SOURCES ${CMAKE_CURRENT_LIST_DIR}/battle_damage_fuzz.cpp DEPS z64_battle z64_testing)
