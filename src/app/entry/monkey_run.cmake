# One seeded monkey run of the program: cmake -DZ64=<program> -DMONKEY=<z64_monkey_input>
#   -DDATA=<data folder> -DSEED=<n> -DFRAMES=<n> -DWATCHDOG=<s> -DTIMEOUT=<s> [-DREACH=<names>]
#   [-DREACH_MAPS=<maps>] [-DREACH_STATES=<types>] [-DREACH_ATTACKS=1] [-DREACH_FELLS=1]
#   [-DREACH_POPUPS=1]
#   -P monkey_run.cmake
#
# Writes the monkey's input script of the seed (testing/key_log_monkey.h) and runs the program
# headless on a copy of the data folder with the stepped clock and no pixels drawn, playing the
# script for FRAMES frames from the hand-over to the title, which then closes the window. The
# program's frame watchdog ends it when one frame runs more than WATCHDOG seconds of wall time;
# a run that has not ended after TIMEOUT seconds is stopped. Passes when the program ends with 0
# after FRAMES frames of the script, with every engine heap back to its start-up usage and no
# request of global new taken from the C runtime, and (with REACH, a comma-separated list of
# game-mode type names) once every screen of REACH was in the top group of a layer, and (with
# REACH_MAPS, comma-separated field map numbers) once every map of it was entered, and (with
# REACH_STATES, comma-separated field state types) once every state type of it was on the field's
# state stack at a frame's end, and (with REACH_ATTACKS) once a battle's normal attack played its
# scripts, and (with REACH_FELLS) once an attack's hit felled a monster, and (with REACH_POPUPS)
# once the battle HUD popped a number or tag up. Prints the screens, field maps, field states,
# attacks, hits, felled monsters and pop-ups the run reached.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 MONKEY DATA SEED FRAMES WATCHDOG TIMEOUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "monkey run: ${required} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)
z64_fresh_run_folder(monkey work)
# The run plays on and may write to its data folder: it gets a copy.
file(COPY "${DATA}/" DESTINATION "${work}/data")

execute_process(COMMAND "${MONKEY}" "${SEED}" "${FRAMES}" "${work}/input.txt"
                RESULT_VARIABLE written ERROR_VARIABLE written_err)
if(NOT written STREQUAL "0")
  file(REMOVE_RECURSE "${work}")
  message(FATAL_ERROR "monkey run: the input script was not written (${written}): ${written_err}")
endif()

# As in the soak runs: the sanitiser's quarantine of freed memory stays small.
set(asan_options "$ENV{ASAN_OPTIONS}")
if(NOT asan_options STREQUAL "")
  string(APPEND asan_options ":")
endif()
string(APPEND asan_options "quarantine_size_mb=4:thread_local_quarantine_size_kb=256")

# The boot's frames wait for the loading thread, as many as the machine's speed makes them; the
# close-after bound only backs up the script's own close.
string(TIMESTAMP started "%s")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env
          --unset=Z64_QUIET --unset=Z64_STEAM --unset=Z64_PAD_PRESS_EVERY
          --unset=Z64_CLOSE_ON_SCREEN
          "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
          Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 Z64_CLOSE_AFTER_FRAMES=4000000
          "Z64_INPUT_SCRIPT=${work}/input.txt" "Z64_FRAME_WATCHDOG=${WATCHDOG}"
          "ASAN_OPTIONS=${asan_options}"
          "${Z64}"
  WORKING_DIRECTORY "${work}/data"
  TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
string(TIMESTAMP ended "%s")
math(EXPR seconds "${ended} - ${started}")
file(REMOVE_RECURSE "${work}")

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

if(err MATCHES "z64: frame ([0-9]+) has run for more than ([0-9]+) ms of wall time")
  problem("the watchdog ended the run: frame ${CMAKE_MATCH_1} ran for more than ${CMAKE_MATCH_2} ms")
elseif(code MATCHES "timeout")
  problem("the run did not end by itself within ${TIMEOUT} s")
elseif(NOT code STREQUAL "0")
  problem("the program ended with ${code}")
endif()

set(screens "")
set(maps "")
set(states "")
set(attacks 0)
set(hits 0)
set(fells 0)
set(popups 0)
if(err MATCHES "z64: input script: (-?[0-9]+) frames after the hand-over; screens:([^;\n]*); field maps:([^;\n]*); field states:([^;\n]*); battle attacks: ([0-9]+); battle hits: ([0-9]+); monsters felled: ([0-9]+); hud popups: ([0-9]+)")
  set(ran "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" screens)
  string(STRIP "${CMAKE_MATCH_3}" maps)
  string(STRIP "${CMAKE_MATCH_4}" states)
  set(attacks "${CMAKE_MATCH_5}")
  set(hits "${CMAKE_MATCH_6}")
  set(fells "${CMAKE_MATCH_7}")
  set(popups "${CMAKE_MATCH_8}")
  if(NOT ran EQUAL FRAMES)
    problem("${ran} frames of the script ran, not ${FRAMES}")
  endif()
elseif(code STREQUAL "0")
  problem("no line of the input script's end: the script did not play")
endif()
if(err MATCHES "z64: input script [^\n]*")
  problem("${CMAKE_MATCH_0}")
endif()
string(REPLACE " " ";" screen_list "${screens}")
string(REPLACE "," ";" reach_list "${REACH}")
foreach(wanted ${reach_list})
  if(NOT wanted IN_LIST screen_list)
    problem("the run never reached ${wanted}")
  endif()
endforeach()
string(REPLACE " " ";" map_list "${maps}")
string(REPLACE "," ";" reach_map_list "${REACH_MAPS}")
foreach(wanted ${reach_map_list})
  if(NOT wanted IN_LIST map_list)
    problem("the run never entered field map ${wanted}")
  endif()
endforeach()
string(REPLACE " " ";" state_list "${states}")
string(REPLACE "," ";" reach_state_list "${REACH_STATES}")
foreach(wanted ${reach_state_list})
  if(NOT wanted IN_LIST state_list)
    problem("the run never had field state type ${wanted}")
  endif()
endforeach()

if(REACH_ATTACKS AND attacks EQUAL 0)
  problem("the run never played a battle's normal attack")
endif()
if(REACH_FELLS AND fells EQUAL 0)
  problem("the run's attacks never felled a monster")
endif()
if(REACH_POPUPS AND popups EQUAL 0)
  problem("the battle HUD never popped a number or tag up")
endif()

if(code STREQUAL "0")
  if(NOT err MATCHES "heap report: every engine heap is back to its start-up usage")
    problem("the heap report does not say every engine heap is back")
  endif()
  if(NOT err MATCHES "heap report: global new took 0 request")
    problem("global new took requests from the C runtime, or there is no line of it")
  endif()
endif()

set(longest "")
if(err MATCHES "z64: frame watchdog: (longest frame [0-9]+ ms \\(frame [0-9]+\\))")
  set(longest "; ${CMAKE_MATCH_1}")
endif()
message("monkey run of seed ${SEED}: ${seconds} s${longest}; screens reached: ${screens}; "
        "field maps: ${maps}; field states: ${states}; battle attacks: ${attacks}; "
        "battle hits: ${hits}; monsters felled: ${fells}; hud popups: ${popups}")

if(NOT problems STREQUAL "")
  string(LENGTH "${err}" err_length)
  if(err_length GREATER 6000)
    math(EXPR tail_start "${err_length} - 6000")
    string(SUBSTRING "${err}" ${tail_start} -1 err)
  endif()
  message(FATAL_ERROR "monkey run of seed ${SEED} failed:\n${problems}"
                      "standard output:\n${out}\nstandard error (end):\n${err}")
endif()
