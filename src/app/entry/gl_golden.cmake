# The golden pictures through the OpenGL back end: the programs that draw them run their golden
# tests again with Z64_RENDERER=gl (z64_add_gl_golden), and a last check finds every picture of
# the golden folder among those they compared. Included from src/app/entry/CMakeLists.txt.
z64_add_gl_golden(z64_gl_golden_screens z64_app_entry_tests "*Golden*:-GoldenCompare.*")
z64_add_gl_golden(z64_gl_golden_title_run z64_title_run_tests TitleRun.Playback)
z64_add_gl_golden(z64_gl_golden_field_run z64_field_run_tests FieldRun.Playback)
z64_add_gl_golden(z64_gl_golden_field_workshop_run z64_field_run_tests FieldWorkshopRun.Playback)
z64_add_gl_golden(z64_gl_golden_field_plains_run z64_field_run_tests FieldPlainsRun.Playback)
z64_add_gl_golden(z64_gl_golden_battle_run z64_field_run_tests BattleRun.Playback)
add_test(NAME z64_gl_golden_coverage
         COMMAND ${CMAKE_COMMAND} -DGOLDEN=${CMAKE_CURRENT_SOURCE_DIR}/golden
                 -DRECORDS=${CMAKE_BINARY_DIR}/gl_golden
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/gl_golden_coverage.cmake)
set_tests_properties(z64_gl_golden_coverage PROPERTIES LABELS gl
                     FIXTURES_REQUIRED z64_gl_golden SKIP_REGULAR_EXPRESSION "no OpenGL context")

# The program without a usable OpenGL says so once and draws with the software.
add_test(NAME z64_gl_fallback_runs
         COMMAND ${CMAKE_COMMAND} -DZ64=$<TARGET_FILE:z64> -DDATA=${CMAKE_SOURCE_DIR}/sample-data
                 -DFRAMES=120 -P ${CMAKE_CURRENT_SOURCE_DIR}/gl_fallback_run.cmake)
set(z64_gl_fallback_timeout 300)
if(Z64_TSAN)
  math(EXPR z64_gl_fallback_timeout "${z64_gl_fallback_timeout} * 4")
endif()
set_tests_properties(z64_gl_fallback_runs PROPERTIES LABELS gl TIMEOUT ${z64_gl_fallback_timeout}
                     RESOURCE_LOCK z64_soak)
z64_tsan_gl_environment(z64_gl_fallback_runs)
