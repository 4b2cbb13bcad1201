# The window setting without a display: cmake -DZ64=<program> -DDATA=<data folder> -DFRAMES=<n>
#   -P no_display_run.cmake
#
# Runs the program twice in the data folder, headless with the stepped clock and no pixels drawn,
# closing its window after FRAMES pump passes, with DISPLAY and WAYLAND_DISPLAY removed: once
# without Z64_WINDOW and once with Z64_WINDOW=1. Passes when both print the same lines (the
# closing line with the exit code and the frame count among them), the windowed run's standard
# error has exactly one line more, starting "z64: " and naming Z64_WINDOW, and nothing else
# differs there.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 DATA FRAMES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "no-display run: ${required} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)

# One run in fresh documents and runtime folders; sets <prefix>_code, _out and _err.
function(run_program prefix)
  z64_fresh_run_folder(no-display work)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env
            --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=Z64_WINDOW --unset=Z64_STEAM
            --unset=Z64_SNAPSHOT --unset=Z64_CLOSE_ON_SCREEN
            "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
            Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 Z64_QUIET=1 "Z64_CLOSE_AFTER_FRAMES=${FRAMES}"
            ${ARGN}
            "${Z64}"
    WORKING_DIRECTORY "${DATA}"
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${work}")
  set(${prefix}_code "${code}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

run_program(headless)
run_program(windowed Z64_WINDOW=1)

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

if(NOT headless_code STREQUAL "0")
  problem("the headless run ended with ${headless_code}")
endif()
if(NOT windowed_code STREQUAL headless_code)
  problem("the run with Z64_WINDOW=1 ended with ${windowed_code}, the headless one with "
          "${headless_code}")
endif()
math(EXPR expected_frames "${FRAMES} + 1")
if(NOT headless_out MATCHES "z64: ended with code 0 after ${expected_frames} frames on screen")
  problem("the headless run has no closing line with code 0 after ${expected_frames} frames")
endif()
if(NOT windowed_out STREQUAL headless_out)
  problem("the two runs' standard output differ")
endif()

# The windowed run's standard error: the headless one's and one line about the setting. The
# texts stand in a character of their own for ';', which would split the lists of matches.
string(ASCII 1 semicolon)
string(REPLACE ";" "${semicolon}" headless_text "${headless_err}")
string(REPLACE ";" "${semicolon}" windowed_text "${windowed_err}")
string(REGEX MATCHALL "[^\n]*Z64_WINDOW[^\n]*\n?" headless_lines "${headless_text}")
string(REGEX MATCHALL "[^\n]*Z64_WINDOW[^\n]*\n?" windowed_lines "${windowed_text}")
list(LENGTH headless_lines headless_count)
list(LENGTH windowed_lines windowed_count)
if(NOT headless_count EQUAL 0)
  problem("the headless run names Z64_WINDOW")
endif()
if(NOT windowed_count EQUAL 1)
  problem("the run with Z64_WINDOW=1 has ${windowed_count} lines naming it, not 1")
else()
  list(GET windowed_lines 0 line)
  if(NOT line MATCHES "^z64: ")
    problem("the line about the setting does not start with \"z64: \": ${line}")
  endif()
  string(REPLACE "${line}" "" windowed_rest "${windowed_text}")
  if(NOT windowed_rest STREQUAL headless_text)
    problem("the run with Z64_WINDOW=1 wrote more than that line on standard error")
  endif()
endif()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "the run with Z64_WINDOW=1 and no display is not the headless run:\n"
                      "${problems}"
                      "headless run, standard output:\n${headless_out}\n"
                      "standard error:\n${headless_err}\n"
                      "run with Z64_WINDOW=1, standard output:\n${windowed_out}\n"
                      "standard error:\n${windowed_err}")
endif()
message("both runs: ${headless_out}")
