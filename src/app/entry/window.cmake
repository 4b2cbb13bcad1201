# The desktop window's tests. window_test.cpp is a test program of its own, the one that links
# the window layer, run under a private X server (run_under_xvfb.sh); no_display_run.cmake runs
# the program with Z64_WINDOW=1 and no display beside a headless run. Included from
# src/app/entry/CMakeLists.txt.
add_executable(z64_window_tests ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp)
target_compile_options(z64_window_tests PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
target_link_libraries(z64_window_tests PRIVATE z64_app_entry z64_platform_window z64_testing
                      GTest::gtest GTest::gmock GTest::gtest_main)
target_precompile_headers(z64_window_tests REUSE_FROM z64_test_pch)
add_test(NAME z64_window COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_under_xvfb.sh
         $<TARGET_FILE:z64_window_tests> --gtest_brief=1)
# The leak checker leaves alone what SDL's D-Bus connection keeps until the process ends.
set(z64_window_lsan_options
    "suppressions=${CMAKE_CURRENT_LIST_DIR}/window_lsan.supp:print_suppressions=0")
set_tests_properties(z64_window PROPERTIES TIMEOUT 120 LABELS window
                     ENVIRONMENT "LSAN_OPTIONS=${z64_window_lsan_options}")
z64_tsan_gl_environment(z64_window)

add_test(NAME z64_window_no_display
         COMMAND ${CMAKE_COMMAND} -DZ64=$<TARGET_FILE:z64> -DDATA=${CMAKE_SOURCE_DIR}/sample-data
                 -DFRAMES=120 -P ${CMAKE_CURRENT_LIST_DIR}/no_display_run.cmake)
# Two runs of the program, each holding its heaps: one at a time with the soak runs.
set_tests_properties(z64_window_no_display PROPERTIES TIMEOUT 120 RESOURCE_LOCK z64_soak)
