# The program's mix written to a WAV file: cmake -DZ64=<program> -DCHECK=<z64_audio_wav_check>
#   -DDATA=<data folder> [-DNO_SOUND=1] -P audio_wav_run.cmake
#
# Runs the program headless on a copy of the data folder (without its Data/Win32/Sound folder
# with NO_SOUND) on the stepped clock until a few seconds after the title's press-start screen
# opens (Z64_CLOSE_ON_SCREEN: the title's music, its voice and the music's fade-in start there),
# with Z64_AUDIO_WAV naming a file in a fresh folder. The closing line gives the frames n; the
# last one takes the close and does not step the clock. The audio engine renders one pass of 480
# frames per 10 ms of that clock and renders every pass already due when the device is torn
# down, so the n - 1 steps of 1/60 s give exactly floor(5 (n - 1) / 3) passes.
# The file must have the 46-byte header of 32-bit float stereo at 48000 Hz with sizes that match
# the file and hold exactly that many passes. Its samples are read by z64_audio_wav_check: with
# the sounds, exact zeros up to the first sound, which comes 4 to 5.5 s before the end (the run
# closes 300 frames into the press-start screen, where the title's music, its fade-in and its
# voice start), and then, from the end of the music's one-second fade-in on,
# every 100 ms window at least half of music 150's level: the generated track's own RMS times
# the music category's 0.25, the track's row volume 0.8 and the music option's default 60 %.
# Without them, every sample zero, and the heap report after shut-down clean.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 CHECK DATA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "audio WAV run: ${required} is not given")
  endif()
endforeach()
if(NO_SOUND)
  set(run_name "audio WAV run without sounds")
else()
  set(run_name "audio WAV run")
endif()
# Music 150: its file, its fade-in (the title's), the factors of its level in the mix (category,
# row volume, music option) and the span from the first sound to the end (300 frames, less the
# two before the demo movie and a few passes of the start).
set(track "Data/Win32/Sound/BGM/title_theme.zvs")
set(music_fade_seconds 1)
set(music_factors 0.25 0.8 0.6)
set(sounding_seconds 4 5.5)
# The bound of the way to the title (see z64_run_to_title in soak.cmake).
set(frame_bound 2000000)

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)
z64_fresh_run_folder(audio-wav work)
set(wav "${work}/mix.wav")
if(NO_SOUND)
  file(COPY "${DATA}/" DESTINATION "${work}/data" REGEX "/Data/Win32/Sound$" EXCLUDE)
  if(EXISTS "${work}/data/Data/Win32/Sound")
    file(REMOVE_RECURSE "${work}")
    message(FATAL_ERROR "${run_name}: the copy of the data folder still has its sounds")
  endif()
  set(quiet --unset=Z64_QUIET)
else()
  file(COPY "${DATA}/" DESTINATION "${work}/data")
  set(quiet Z64_QUIET=1)
endif()

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env
          --unset=Z64_STEAM --unset=Z64_AUDIO_DEVICE --unset=Z64_WINDOW --unset=Z64_SNAPSHOT
          "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
          Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 ${quiet} "Z64_CLOSE_AFTER_FRAMES=${frame_bound}"
          Z64_CLOSE_ON_SCREEN=GAME_MODE_TYPE_INFO_TITLE "Z64_AUDIO_WAV=${wav}"
          "${Z64}"
  WORKING_DIRECTORY "${work}/data"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(problems "")
macro(problem text)
  string(APPEND problems "  ${text}\n")
endmacro()

if(NOT code STREQUAL "0")
  problem("the program ended with ${code}")
endif()
set(frames 0)
if(out MATCHES "ended with code 0 after ([0-9]+) frames on screen ([A-Za-z0-9_]+)")
  set(frames ${CMAKE_MATCH_1})
  if(NOT CMAKE_MATCH_2 STREQUAL "GAME_MODE_TYPE_INFO_TITLE")
    problem("the run ended on screen ${CMAKE_MATCH_2}, not on the title")
  endif()
  if(NOT frames LESS frame_bound)
    problem("${frames} frames ran: the run did not close on the title")
  endif()
else()
  problem("no closing line with code 0, the frame count and the screen")
endif()

if(NO_SOUND)
  # The heap report after shut-down: every engine heap at its start-up usage.
  if(NOT err MATCHES "heap report: every engine heap is back to its start-up usage")
    problem("the heap report does not say every engine heap is back")
  endif()
  if(NOT err MATCHES "heap report: global new took 0 request")
    problem("global new took requests from the C runtime, or no heap report line for it")
  endif()
endif()

# 2 channels of 4-byte floats, 480 frames a pass.
math(EXPR passes "5 * (${frames} - 1) / 3")
math(EXPR data_bytes "${passes} * 480 * 2 * 4")
math(EXPR file_bytes "46 + ${data_bytes}")

# A little-endian field of the header (hex text, two digits a byte) as a number.
function(read_le hex offset bytes out)
  set(value 0)
  math(EXPR last "${offset} + ${bytes} - 1")
  foreach(at RANGE ${last} ${offset} -1)
    math(EXPR digit "${at} * 2")
    string(SUBSTRING "${hex}" ${digit} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

set(samples_report "")
if(NOT EXISTS "${wav}")
  problem("no file was written at Z64_AUDIO_WAV")
else()
  file(SIZE "${wav}" size)
  if(NOT size EQUAL file_bytes)
    math(EXPR got_passes "(${size} - 46) / 3840")
    problem("the file has ${size} bytes (about ${got_passes} passes), not ${file_bytes}"
            " (${passes} passes for ${frames} frames)")
  endif()
  file(READ "${wav}" header LIMIT 46 HEX)
  string(SUBSTRING "${header}" 0 8 riff)
  string(SUBSTRING "${header}" 16 16 wave_fmt)
  string(SUBSTRING "${header}" 76 8 data_tag)
  if(NOT riff STREQUAL "52494646" OR NOT wave_fmt STREQUAL "57415645666d7420"
     OR NOT data_tag STREQUAL "64617461")
    problem("the header's tags are not RIFF, WAVE, fmt and data: ${header}")
  endif()
  # Offset:width:expected value:name.
  math(EXPR riff_size "${size} - 8")
  math(EXPR data_size "${size} - 46")
  set(fields
      "4:4:${riff_size}:RIFF size" "16:4:18:fmt size" "20:2:3:format tag (float)"
      "22:2:2:channels" "24:4:48000:sample rate" "28:4:384000:bytes per second"
      "32:2:8:block align" "34:2:32:bits per sample" "36:2:0:extension size"
      "42:4:${data_size}:data size")
  foreach(field IN LISTS fields)
    string(REPLACE ":" ";" parts "${field}")
    list(GET parts 0 offset)
    list(GET parts 1 bytes)
    list(GET parts 2 expected)
    list(GET parts 3 name)
    read_le("${header}" ${offset} ${bytes} value)
    if(NOT value EQUAL expected)
      problem("header ${name}: ${value}, not ${expected}")
    endif()
  endforeach()

  if(NO_SOUND)
    set(check_args silent)
  else()
    set(check_args music "${DATA}/${track}" ${music_fade_seconds} ${sounding_seconds}
                   ${music_factors})
  endif()
  execute_process(
    COMMAND "${CHECK}" "${wav}" ${check_args}
    RESULT_VARIABLE check_code
    OUTPUT_VARIABLE samples_report
    ERROR_VARIABLE check_err)
  if(NOT check_code STREQUAL "0")
    problem("the samples: ${check_err}")
  endif()
endif()
file(REMOVE_RECURSE "${work}")

if(NOT problems STREQUAL "")
  string(LENGTH "${err}" err_length)
  if(err_length GREATER 6000)
    math(EXPR tail_start "${err_length} - 6000")
    string(SUBSTRING "${err}" ${tail_start} -1 err)
  endif()
  message(FATAL_ERROR "${run_name} of ${frames} frames failed:\n${problems}"
                      "the samples' report:\n${samples_report}"
                      "standard output:\n${out}\nstandard error (end):\n${err}")
endif()
message("${run_name}: ${passes} passes for ${frames} frames\n${samples_report}")
