# The seeded battle simulation (battle_sim_test.cpp): a test program of its own, each case its own
# ctest entry and process, as each runs the whole program with its process-wide state; its case
# files are testdata/battle_sim/<case>.txt beside their traces, their reader's test is
# battle_sim_case_test.cpp. Included from src/app/entry/CMakeLists.txt.
add_executable(z64_battle_sim_tests ${CMAKE_CURRENT_LIST_DIR}/battle_sim_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/battle_sim_case_test.cpp)
target_compile_options(z64_battle_sim_tests PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
target_link_libraries(z64_battle_sim_tests PRIVATE z64_app_entry z64_testing GTest::gtest
                      GTest::gtest_main)
target_precompile_headers(z64_battle_sim_tests REUSE_FROM z64_test_pch)
set(z64_battle_sim_timeout 120)
if(Z64_TSAN)
  math(EXPR z64_battle_sim_timeout "${z64_battle_sim_timeout} * 4")
endif()
foreach(case Victory VictoryLivePad VictorySlowedLoads)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${case})
  string(TOLOWER ${name} name)
  add_test(NAME z64_battle_sim_${name}
           COMMAND z64_battle_sim_tests --gtest_brief=1 --gtest_filter=BattleSim.${case})
  set_tests_properties(z64_battle_sim_${name} PROPERTIES TIMEOUT ${z64_battle_sim_timeout})
endforeach()
add_test(NAME z64_battle_sim_case_format COMMAND z64_battle_sim_tests --gtest_brief=1
         --gtest_filter=BattleSimCase.*)
