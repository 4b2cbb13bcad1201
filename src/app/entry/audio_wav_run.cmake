# The program's mix written to a WAV file: cmake -DZ64=<program> -DDATA=<data folder> -DFRAMES=<n>
#   -P audio_wav_run.cmake
#
# Runs the program headless in the data folder on the stepped clock, closing its window after
# FRAMES pump passes (it then reports FRAMES + 1 frames: the last one takes the close and does
# not step the clock), with Z64_AUDIO_WAV naming a file in a fresh folder. The audio engine
# renders one pass of 480 frames per 10 ms of that clock and renders every pass already due when
# the device is torn down, so the FRAMES steps of 1/60 s give exactly floor(5 FRAMES / 3) passes.
# Passes when the file has the 46-byte header of 32-bit float stereo at 48000 Hz with sizes that
# match the file, holds exactly that many passes, and every sample is zero (nothing plays yet).
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 DATA FRAMES)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "audio WAV run: ${required} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)
z64_fresh_run_folder(audio-wav work)
set(wav "${work}/mix.wav")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env
          --unset=Z64_STEAM --unset=Z64_AUDIO_DEVICE --unset=Z64_CLOSE_ON_SCREEN
          "XDG_DOCUMENTS_DIR=${work}/documents" "XDG_RUNTIME_DIR=${work}/runtime"
          Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 Z64_QUIET=1 "Z64_CLOSE_AFTER_FRAMES=${FRAMES}"
          "Z64_AUDIO_WAV=${wav}"
          "${Z64}"
  WORKING_DIRECTORY "${DATA}"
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
math(EXPR expected_frames "${FRAMES} + 1")
if(out MATCHES "ended with code 0 after ([0-9]+) frames")
  if(NOT CMAKE_MATCH_1 EQUAL expected_frames)
    problem("${CMAKE_MATCH_1} frames ran, not ${expected_frames}")
  endif()
else()
  problem("no closing line with code 0 and the frame count")
endif()

# 2 channels of 4-byte floats, 480 frames a pass.
math(EXPR passes "5 * ${FRAMES} / 3")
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

if(NOT EXISTS "${wav}")
  problem("no file was written at Z64_AUDIO_WAV")
else()
  file(SIZE "${wav}" size)
  if(NOT size EQUAL file_bytes)
    math(EXPR got_passes "(${size} - 46) / 3840")
    problem("the file has ${size} bytes (about ${got_passes} passes), not ${file_bytes}"
            " (${passes} passes for ${FRAMES} frames)")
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
  # Every sample: all four bytes zero.
  file(READ "${wav}" samples OFFSET 46 HEX)
  string(REGEX MATCH "[1-9a-f]" nonzero "${samples}")
  if(NOT nonzero STREQUAL "")
    string(REGEX MATCH "^(0*)" zeros "${samples}")
    string(LENGTH "${zeros}" zero_digits)
    math(EXPR first_byte "46 + ${zero_digits} / 2")
    problem("the mix is not silence: byte ${first_byte} of the file is not zero")
  endif()
endif()
file(REMOVE_RECURSE "${work}")

if(NOT problems STREQUAL "")
  string(LENGTH "${err}" err_length)
  if(err_length GREATER 6000)
    math(EXPR tail_start "${err_length} - 6000")
    string(SUBSTRING "${err}" ${tail_start} -1 err)
  endif()
  message(FATAL_ERROR "audio WAV run of ${FRAMES} frames failed:\n${problems}"
                      "standard output:\n${out}\nstandard error (end):\n${err}")
endif()
message("audio WAV run: ${passes} passes of silence for ${FRAMES} frames")
