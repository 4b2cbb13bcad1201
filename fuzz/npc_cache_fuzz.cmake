z64_add_fuzz_target(npc_cache SOURCES ${CMAKE_CURRENT_LIST_DIR}/npc_cache_fuzz.cpp DEPS z64_field z64_testing)
