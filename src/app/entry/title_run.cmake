# The golden key-log run (title_run_test.cpp): a test program of its own, each case its own ctest
# entry and process, as each runs the whole program with its process-wide state. Included from
# src/app/entry/CMakeLists.txt.
add_executable(z64_title_run_tests ${CMAKE_CURRENT_LIST_DIR}/title_run_test.cpp)
target_compile_options(z64_title_run_tests PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
target_link_libraries(z64_title_run_tests PRIVATE z64_app_entry z64_testing GTest::gtest
                      GTest::gmock GTest::gtest_main)
target_precompile_headers(z64_title_run_tests REUSE_FROM z64_test_pch)
foreach(case Playback Recording SlowedBoot)
  string(TOLOWER ${case} name)
  add_test(NAME z64_title_run_${name}
           COMMAND z64_title_run_tests --gtest_brief=1 --gtest_filter=TitleRun.${case})
  set_tests_properties(z64_title_run_${name} PROPERTIES TIMEOUT 300)
endforeach()
add_test(NAME z64_title_run_script COMMAND z64_title_run_tests --gtest_brief=1
         --gtest_filter=TitleRunScript.*)
