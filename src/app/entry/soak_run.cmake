# One soak run of the program: cmake -DZ64=<program> -DDATA=<data folder> -DFRAMES=<n>
#   [-DSCREEN_TYPE=<t> -DWIDTH=<w> -DHEIGHT=<h>] [-DRESIDENT_BOUND_KIB=<k>] [-DSCREEN=<name>]
#   -P soak_run.cmake
#
# Runs the program headless in the data folder with the stepped clock and no pixels drawn (the
# stand-in keeps the calls), closing its window after FRAMES pump passes, with a fresh documents
# folder (holding a settings file with ScreenType when SCREEN_TYPE is given) and a fresh runtime
# folder for its instance lock. Passes when it ends with 0 after FRAMES + 1 frames, its device
# has the screen type's size, every engine heap is back to its start-up usage after shut-down,
# global new never had to leave its full heap for the C runtime, and resident memory at the end
# is within RESIDENT_BOUND_KIB of resident memory once the loading step is done, at frame 100 or
# later (the sanitiser's quarantine of freed memory is capped at 4 MiB for this). With SCREEN,
# the program closes its window after 300 frames with that game-mode type on top
# (Z64_CLOSE_ON_SCREEN), FRAMES is only the bound of the way there, and the closing line must
# name that screen.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 DATA FRAMES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "soak run: ${required} is not given")
  endif()
endforeach()
if(NOT DEFINED RESIDENT_BOUND_KIB)
  set(RESIDENT_BOUND_KIB 16384)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)
z64_fresh_run_folder(soak work)
# A run that presses buttons plays on, and may write to its data folder: it gets a copy.
if(DEFINED PAD_PRESS_EVERY)
  file(COPY "${DATA}/" DESTINATION "${work}/data")
  set(DATA "${work}/data")
endif()
if(DEFINED SCREEN_TYPE)
  file(WRITE "${work}/documents/Harbeck/Z64/Z64Config.ini" "[APP]\nScreenType=${SCREEN_TYPE}\n")
endif()

# Under AddressSanitizer, freed memory waits in a quarantine (256 MiB by default) before it is
# reused, which would read as growth; it is capped here well inside the bound.
set(asan_options "$ENV{ASAN_OPTIONS}")
if(NOT asan_options STREQUAL "")
  string(APPEND asan_options ":")
endif()
string(APPEND asan_options "quarantine_size_mb=4:thread_local_quarantine_size_kb=256")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env
          --unset=Z64_QUIET --unset=Z64_STEAM
          "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
          Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 "Z64_CLOSE_AFTER_FRAMES=${FRAMES}"
          "Z64_CLOSE_ON_SCREEN=${SCREEN}" "Z64_PAD_PRESS_EVERY=${PAD_PRESS_EVERY}"
          "ASAN_OPTIONS=${asan_options}"
          "${Z64}"
  WORKING_DIRECTORY "${DATA}"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE_RECURSE "${work}")

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

if(NOT code STREQUAL "0")
  problem("the program ended with ${code}")
endif()
math(EXPR expected_frames "${FRAMES} + 1")
if(out MATCHES "ended with code 0 after ([0-9]+) frames")
  if(DEFINED SCREEN)
    if(NOT CMAKE_MATCH_1 LESS expected_frames)
      problem("${CMAKE_MATCH_1} frames ran: the run did not close on ${SCREEN}")
    endif()
  elseif(NOT CMAKE_MATCH_1 EQUAL expected_frames)
    problem("${CMAKE_MATCH_1} frames ran, not ${expected_frames}")
  endif()
else()
  problem("no closing line with code 0 and the frame count")
endif()

if(DEFINED SCREEN)
  if(out MATCHES "ended with code [-0-9]+ after [0-9]+ frames on screen ([A-Za-z0-9_]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL SCREEN)
      problem("the run ended on screen ${CMAKE_MATCH_1}, not ${SCREEN}")
    endif()
  else()
    problem("the closing line names no screen")
  endif()
endif()

if(DEFINED WIDTH)
  if(err MATCHES "z64: device ([0-9]+) x ([0-9]+),")
    if(NOT CMAKE_MATCH_1 EQUAL WIDTH OR NOT CMAKE_MATCH_2 EQUAL HEIGHT)
      problem("the device is ${CMAKE_MATCH_1} x ${CMAKE_MATCH_2}, not ${WIDTH} x ${HEIGHT}")
    endif()
  else()
    problem("no device line")
  endif()
endif()

# The heap report after shut-down: every engine heap at its start-up usage.
foreach(heap main unaligned default growable sound)
  if(err MATCHES "heap report: ${heap} ([0-9]+) bytes in use, ([0-9]+) at start-up")
    if(NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
      problem("heap ${heap}: ${CMAKE_MATCH_1} bytes in use after shut-down, ${CMAKE_MATCH_2} at start-up")
    endif()
  else()
    problem("no heap report line for the ${heap} heap")
  endif()
endforeach()
if(NOT err MATCHES "heap report: every engine heap is back to its start-up usage")
  problem("the heap report does not say every engine heap is back")
endif()
if(err MATCHES "heap report: global new took ([0-9]+) request")
  if(NOT CMAKE_MATCH_1 EQUAL 0)
    problem("global new took ${CMAKE_MATCH_1} request(s) from the C runtime: its heap was full")
  endif()
else()
  problem("no heap report line for global new")
endif()

# Resident memory: once loaded (frame 100 or later) and at the end of the frames.
if(err MATCHES "resident memory after ([0-9]+) frames: ([0-9]+) KiB")
  set(resident_100 "${CMAKE_MATCH_2}")
  if(err MATCHES "resident memory at the end, after [0-9]+ frames: ([0-9]+) KiB")
    set(resident_end "${CMAKE_MATCH_1}")
    math(EXPR growth "${resident_end} - ${resident_100}")
    message("resident memory once loaded: ${resident_100} KiB; at the end: ${resident_end}"
            " KiB; growth ${growth} KiB (bound ${RESIDENT_BOUND_KIB} KiB)")
    if(growth GREATER RESIDENT_BOUND_KIB)
      problem("resident memory grew by ${growth} KiB, over the bound of ${RESIDENT_BOUND_KIB} KiB")
    endif()
  else()
    problem("no resident memory line for the end")
  endif()
else()
  problem("no resident memory line once loaded")
endif()

if(NOT problems STREQUAL "")
  string(LENGTH "${err}" err_length)
  if(err_length GREATER 6000)
    math(EXPR tail_start "${err_length} - 6000")
    string(SUBSTRING "${err}" ${tail_start} -1 err)
  endif()
  message(FATAL_ERROR "soak run of ${FRAMES} frames failed:\n${problems}"
                      "standard output:\n${out}\nstandard error (end):\n${err}")
endif()
