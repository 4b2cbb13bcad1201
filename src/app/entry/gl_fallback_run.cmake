# Without a usable OpenGL: cmake -DZ64=<program> -DDATA=<data folder> -DFRAMES=<n>
#   -P gl_fallback_run.cmake
#
# Runs the program headless with Z64_RENDERER=gl where OpenGL cannot be had: once with no EGL
# vendor library to be found, once with the driver offering nothing newer than OpenGL 3.0. Each
# run must say so on standard error in exactly one line naming the reason, draw with the
# software and end with code 0 after its FRAMES frames.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 DATA FRAMES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "OpenGL fallback run: ${required} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)

set(problems "")
math(EXPR expected_frames "${FRAMES} + 1")
foreach(case "no EGL display|__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/vendor.json"
             "no OpenGL 3.3 core context|MESA_GL_VERSION_OVERRIDE=3.0")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 reason)
  list(GET parts 1 setting)
  z64_fresh_run_folder(gl-fallback work)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env
            --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=Z64_WINDOW --unset=Z64_STEAM
            --unset=Z64_SNAPSHOT --unset=Z64_CLOSE_ON_SCREEN
            "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
            Z64_STEPPED_CLOCK=1 Z64_QUIET=1 Z64_RENDERER=gl "Z64_CLOSE_AFTER_FRAMES=${FRAMES}"
            "${setting}" "${Z64}"
    WORKING_DIRECTORY "${DATA}"
    RESULT_VARIABLE code
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err)
  file(REMOVE_RECURSE "${work}")
  if(NOT code STREQUAL "0")
    string(APPEND problems "  ${setting}: the run ended with ${code}\n")
  endif()
  if(NOT out MATCHES "z64: ended with code 0 after ${expected_frames} frames")
    string(APPEND problems "  ${setting}: no closing line after ${expected_frames} frames\n")
  endif()
  # Lines naming OpenGL, counted without list splitting (the message holds a semicolon).
  string(REGEX REPLACE "[^\n]*OpenGL[^\n]*" "@" marks "${err}")
  string(REGEX REPLACE "[^@]" "" marks "${marks}")
  string(LENGTH "${marks}" count)
  string(FIND "${err}" "z64: OpenGL cannot draw (${reason}); drawing with the software" at)
  if(NOT count EQUAL 1 OR at EQUAL -1)
    string(APPEND problems "  ${setting}: standard error should say once that OpenGL cannot draw "
                           "(${reason}); it said:\n${err}\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "OpenGL fallback runs:\n${problems}")
endif()
