# Soak runs of the real program, headless on the sample data with the stepped clock: each screen
# type for 120 frames, the boot to the title, and the default settings for 40,000 frames (about
# 11 minutes of play: the boot and its logos, then the title once the loaders are done, whose
# idle loop plays its demo movie again and again).
# Each checks the exit code, the frame count, the heap report after shut-down and the growth of
# resident memory between the first frame from 100 on with the loading step done, and the end: at
# most 16 MiB, and 32 MiB for the 40,000 frames, as the first play of the demo movie leaves about
# 7 MiB of the C runtime's memory resident and the title's sounds about 9 MiB more (16, 18 and
# 20 MiB after 10,000, 20,000 and 40,000 frames: it does not grow with the plays). Included from
# src/app/entry/CMakeLists.txt.
set(Z64_SOAK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/soak_run.cmake)
set(Z64_SOAK_DATA ${CMAKE_SOURCE_DIR}/sample-data)
set(Z64_SOAK_RESIDENT_BOUND_KIB 16384)

# z64_add_soak(name FRAMES n [SCREEN_TYPE t WIDTH w HEIGHT h] [SCREEN mode-type-name]
#              [PAD_PRESS_EVERY n] [TIMEOUT s] [RESIDENT_BOUND_KIB k])
function(z64_add_soak name)
  cmake_parse_arguments(
    ARG "" "FRAMES;SCREEN_TYPE;WIDTH;HEIGHT;SCREEN;PAD_PRESS_EVERY;TIMEOUT;RESIDENT_BOUND_KIB" ""
    ${ARGN})
  if(NOT DEFINED ARG_RESIDENT_BOUND_KIB)
    set(ARG_RESIDENT_BOUND_KIB ${Z64_SOAK_RESIDENT_BOUND_KIB})
  endif()
  # The thread sanitiser's shadow of the memory a run touches counts as resident too: the run to
  # the field grows by about 17 MiB under it.
  if(Z64_TSAN)
    math(EXPR ARG_RESIDENT_BOUND_KIB "${ARG_RESIDENT_BOUND_KIB} * 2")
  endif()
  set(defines -DZ64=$<TARGET_FILE:z64> -DDATA=${Z64_SOAK_DATA} -DFRAMES=${ARG_FRAMES}
      -DRESIDENT_BOUND_KIB=${ARG_RESIDENT_BOUND_KIB})
  if(DEFINED ARG_SCREEN)
    list(APPEND defines -DSCREEN=${ARG_SCREEN})
  endif()
  if(DEFINED ARG_PAD_PRESS_EVERY)
    list(APPEND defines -DPAD_PRESS_EVERY=${ARG_PAD_PRESS_EVERY})
  endif()
  if(DEFINED ARG_SCREEN_TYPE)
    list(APPEND defines -DSCREEN_TYPE=${ARG_SCREEN_TYPE} -DWIDTH=${ARG_WIDTH}
         -DHEIGHT=${ARG_HEIGHT})
  endif()
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${defines} -P ${Z64_SOAK_SCRIPT})
  if(NOT DEFINED ARG_TIMEOUT)
    set(ARG_TIMEOUT 60)
  endif()
  # The thread sanitiser runs the game thread several times slower than the address sanitiser
  # the timeouts are set for (the 40,000 frames take about 270 s alone under it).
  if(Z64_TSAN)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  # One at a time: each holds the program's heaps (about 700 MB resident under the sanitisers).
  # Started first, so that the test programs run beside them rather than after them.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS soak
                       RESOURCE_LOCK z64_soak COST 1000)
endfunction()

z64_add_soak(z64_soak_screen_type_0 FRAMES 120 SCREEN_TYPE 0 WIDTH 1280 HEIGHT 720)
z64_add_soak(z64_soak_screen_type_1 FRAMES 120 SCREEN_TYPE 1 WIDTH 1600 HEIGHT 900)
z64_add_soak(z64_soak_screen_type_2 FRAMES 120 SCREEN_TYPE 2 WIDTH 1920 HEIGHT 1080)
# The boot to the title: the install hand-off, the system data, both logos (3 s each at the
# stepped 1/60 s) and the loaders, then 300 frames on the title's game mode
# (its demo movie, a game mode above it, not counted).
# The stepped clock does not wait for the loading thread: the boot rests in its last state until
# the load step has registered the effects, and the frames that pass meanwhile follow the ratio
# of the machine's frame rate to its loading speed (about 45,000 under the sanitisers, 200,000
# in an optimised build); the bound leaves ample room, as frames without pixels are cheap.
z64_add_soak(z64_run_to_title FRAMES 2000000 SCREEN GAME_MODE_TYPE_INFO_TITLE TIMEOUT 300)
# make run's way into a new game on a copy of the sample data: the stand-in pad presses confirm
# every 60 polls, which opens the title's menu, chooses New game and closes the lines of event 1
# and of event 3, which follows it; the event period ends, the balloon mode closes and the field
# placeholder replaces the title, where the run closes.
z64_add_soak(z64_run_to_new_game FRAMES 2000000 SCREEN GAME_MODE_TYPE_INFO_FIELDMAP
             PAD_PRESS_EVERY 60 TIMEOUT 300)
# About 70 s under the sanitisers on a developer machine, most of it the title with its music;
# the bound leaves room for a loaded CI.
# The title's town (models, shadows, its character's motion) costs about 7 ms a frame under the
# address sanitiser: the 40,000 frames take about 290 s alone on a busy machine.
z64_add_soak(z64_soak_40000_frames FRAMES 40000 TIMEOUT 600 RESIDENT_BOUND_KIB 32768)

# The mix written to a WAV file on the stepped clock until a few seconds into the title's
# press-start screen (audio_wav_run.cmake): floor(5 (n - 1) / 3) passes for n frames, silence
# until the title's music and voice start, then the music at its level; and the same run on a
# copy of the sample data without its sounds, silent and ending cleanly.
set(z64_audio_wav_run_defines -DZ64=$<TARGET_FILE:z64>
    -DCHECK=$<TARGET_FILE:z64_audio_wav_check> -DDATA=${Z64_SOAK_DATA})
add_test(NAME z64_audio_wav_run
         COMMAND ${CMAKE_COMMAND} ${z64_audio_wav_run_defines}
                 -P ${CMAKE_CURRENT_LIST_DIR}/audio_wav_run.cmake)
add_test(NAME z64_audio_wav_run_no_sound
         COMMAND ${CMAKE_COMMAND} ${z64_audio_wav_run_defines} -DNO_SOUND=1
                 -P ${CMAKE_CURRENT_LIST_DIR}/audio_wav_run.cmake)
set_tests_properties(z64_audio_wav_run z64_audio_wav_run_no_sound PROPERTIES TIMEOUT 60
                     LABELS soak RESOURCE_LOCK z64_soak COST 1000)

# The seeded monkey runs (monkey_run.cmake): random pad presses and keyboard keys from a fixed
# seed (testing/key_log_monkey.h) for 20,000 frames from the hand-over to the title, through its
# menu and options and a new game into the field, with the end-game confirmation opened and
# closed on the way; each fails when a frame runs more than WATCHDOG seconds of wall time or the
# run does not end by itself. Seed 1 must reach the field, through the events of the new game,
# and opens the options on the way. Seeds 7 and 43 must reach the workshop (map 0) through map
# 20's portal and go back through its door: seed 7 opens the main menu and talks to the quest
# counter (state 35, the quest screen), then uses the save point (37, the save menu) and the
# cauldron (34, the mix screen); seed 43 opens the town map, talks to a person there (41) and
# opens the clip list (54). Seed 219 opens the travelling merchant's shop on map 20 (38, the shop
# screen) and opens the chest (26) into the get-item state (42). Seeds 77 and 260 use map 20's
# item gimmicks: seed 77 the item-use spot (27), the loose item (17) and the warp stone (28),
# seed 260 the well (30) and the message stone (24), each through the pick-up (18) and get-item
# states, whose item windows drop into the leader. Seed 1 also walks into an enemy symbol: the
# encounter state (7) opens the battle on map 20's battle field, where its random decides attack
# and their hits fell the monsters, which fade out; the battle ends as a victory when none stands. Every field frame of them all draws the field HUD.
# Most frames now run on field map 20: about 120 to 130 s each under the sanitisers (built with
# -Og) on a loaded machine, 10 to 14 s in an optimised build.
set(Z64_MONKEY_WATCHDOG 5)
set(Z64_MONKEY_TIMEOUT 480)
if(Z64_TSAN)
  math(EXPR Z64_MONKEY_WATCHDOG "${Z64_MONKEY_WATCHDOG} * 4")
  math(EXPR Z64_MONKEY_TIMEOUT "${Z64_MONKEY_TIMEOUT} * 4")
endif()
foreach(seed 1 7 43 77 219 260)
  set(reach "")
  if(seed EQUAL 1)
    set(reach
        -DREACH=GAME_MODE_TYPE_INFO_TITLE,GAME_MODE_TYPE_INFO_BALLOON_BUC,GAME_MODE_TYPE_INFO_FIELDMAP,GAME_MODE_TYPE_INFO_BATTLE
        -DREACH_STATES=7 -DREACH_ATTACKS=1 -DREACH_FELLS=1 -DREACH_POPUPS=1)
  elseif(seed EQUAL 7)
    set(reach
        -DREACH=GAME_MODE_TYPE_INFO_MENU,GAME_MODE_TYPE_INFO_QUEST,GAME_MODE_TYPE_INFO_SAVELOAD,GAME_MODE_TYPE_INFO_MIX
        -DREACH_MAPS=0 -DREACH_STATES=35,37,34)
  elseif(seed EQUAL 43)
    set(reach -DREACH=GAME_MODE_TYPE_INFO_TOWNMAP -DREACH_MAPS=0 -DREACH_STATES=41,54)
  elseif(seed EQUAL 219)
    set(reach -DREACH=GAME_MODE_TYPE_INFO_SHOP -DREACH_STATES=38,26,42)
  elseif(seed EQUAL 77)
    set(reach -DREACH_STATES=27,17,28,18,42)
  elseif(seed EQUAL 260)
    set(reach -DREACH_STATES=30,24,18,42)
  endif()
  add_test(NAME z64_monkey_seed_${seed}
           COMMAND ${CMAKE_COMMAND} -DZ64=$<TARGET_FILE:z64>
                   -DMONKEY=$<TARGET_FILE:z64_monkey_input> -DDATA=${Z64_SOAK_DATA}
                   -DSEED=${seed} -DFRAMES=20000 -DWATCHDOG=${Z64_MONKEY_WATCHDOG}
                   -DTIMEOUT=${Z64_MONKEY_TIMEOUT} ${reach}
                   -P ${CMAKE_CURRENT_LIST_DIR}/monkey_run.cmake)
  math(EXPR ctest_timeout "${Z64_MONKEY_TIMEOUT} + 60")
  set_tests_properties(z64_monkey_seed_${seed} PROPERTIES TIMEOUT ${ctest_timeout} LABELS soak
                       RESOURCE_LOCK z64_soak COST 1000)
endforeach()
