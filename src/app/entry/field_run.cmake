# The field's golden key-log run (field_run_test.cpp) and its runs on damaged data
# (field_damaged_run_test.cpp, whose changed sample files come from the sample writers) on the
# harness they share with the title's run: a test program of its own, each case its own ctest
# entry and process, as each runs the whole program with its process-wide state. Included from
# src/app/entry/CMakeLists.txt.
add_executable(z64_field_run_tests ${CMAKE_CURRENT_LIST_DIR}/field_run_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/field_damaged_run_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/field_workshop_run_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/field_plains_run_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/battle_run_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/field_killed_save_test.cpp)
target_compile_options(z64_field_run_tests PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
target_link_libraries(z64_field_run_tests PRIVATE z64_app_entry z64_testing z64_sample_writers
                      GTest::gtest GTest::gmock GTest::gtest_main)
target_precompile_headers(z64_field_run_tests REUSE_FROM z64_test_pch)
set(z64_field_run_timeout 300)
if(Z64_TSAN)
  math(EXPR z64_field_run_timeout "${z64_field_run_timeout} * 4")
endif()
foreach(case Playback Recording SlowedBootAndMapLoad)
  string(TOLOWER ${case} name)
  add_test(NAME z64_field_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=FieldRun.${case})
  set_tests_properties(z64_field_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
# The workshop's flow (field_workshop_run_test.cpp).
foreach(case Playback Recording)
  string(TOLOWER ${case} name)
  add_test(NAME z64_field_workshop_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=FieldWorkshopRun.${case})
  set_tests_properties(z64_field_workshop_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
# The plains' flow (field_plains_run_test.cpp).
foreach(case Playback Recording)
  string(TOLOWER ${case} name)
  add_test(NAME z64_field_plains_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=FieldPlainsRun.${case})
  set_tests_properties(z64_field_plains_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
# The battle's flow (battle_run_test.cpp).
foreach(case Playback Recording)
  string(TOLOWER ${case} name)
  add_test(NAME z64_battle_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=BattleRun.${case})
  set_tests_properties(z64_battle_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
foreach(case SettingsFileMissing SettingsFileJunk StagePackageMissing MonsterModelMissing BattleMusicMissing
             HudLayoutMissing HudLayoutJunk HudTextureMissing)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${case})
  string(TOLOWER ${name} name)
  add_test(NAME z64_battle_damaged_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=BattleDamagedRun.${case})
  set_tests_properties(z64_battle_damaged_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
foreach(case Missing Cut RandomBytes)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${case})
  string(TOLOWER ${name} name)
  add_test(NAME z64_battle_script_damaged_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=BattleScriptDamagedRun.${case})
  set_tests_properties(z64_battle_script_damaged_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
# A save killed half way loses nothing (field_killed_save_test.cpp): three child runs of this
# program on one documents folder, the second killed in the middle of its save.
add_test(NAME z64_field_killed_save
         COMMAND z64_field_run_tests --gtest_brief=1
                 --gtest_filter=KilledSave.AKillDuringASaveLosesNothing)
math(EXPR z64_killed_save_timeout "${z64_field_run_timeout} * 4")
set_tests_properties(z64_field_killed_save PROPERTIES TIMEOUT ${z64_killed_save_timeout}
                     LABELS soak RESOURCE_LOCK z64_soak)
foreach(case LeaderMotionsJunk LeaderWithoutFieldBody MapWithoutCollision EventScriptJunk
             FootstepTableMissing FootstepTableJunk ChestModelMissing SymbolScriptMissing
             SymbolScriptJunk SymbolModelMissing PeopleCacheMissing PeopleCacheCut
             PeopleCacheRandom PersonModelMissing PersonMotionsMissing PersonChainCycle
             SkyPresetsMissing SkyTablesJunk MapSkyAndWeatherMissing SettingsMissingAndPlacementsJunk
             SettingsCutAndPlacedSoundsJunk SettingsRootOnly WorkshopPackageMissing
             WorkshopPackageCut WelcomeScriptMissing WelcomeScriptJunk WelcomeMessagesMissing
             WelcomeMessagesJunk SlotWriteFails HudAdvertise1Missing HudAdvertise2Missing
             HudAdvertise3Missing HudMemberStatusMissing HudMinimapMissing HudAdvertise2Junk
             HudStyleMissing HudTextureMissing HudMinimapPictureMissing
             ClipListAfterTheBakersEvent BakerEventScriptMissing)
  string(REGEX REPLACE "([a-z])([A-Z])" "\\1_\\2" name ${case})
  string(TOLOWER ${name} name)
  # The workshop's cases and the HUD's have fixtures of their own (FieldWorkshopDamagedRun,
  # FieldWorkshopFailedSave, FieldClipDamagedRun and FieldHudDamagedRun).
  add_test(NAME z64_field_damaged_run_${name}
           COMMAND z64_field_run_tests --gtest_brief=1 --gtest_filter=Field*.${case})
  set_tests_properties(z64_field_damaged_run_${name} PROPERTIES TIMEOUT ${z64_field_run_timeout})
endforeach()
