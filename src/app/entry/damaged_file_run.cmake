# The runs on damaged copies of the sample data: cmake -DZ64=<program> -DDATA=<data folder>
#   [-DCASES=<first>-<last>] -P damaged_file_run.cmake
#
# Runs the program headless with the stepped clock and no pixels drawn, each run in a fresh
# copy of the data folder with fresh documents and runtime folders: first on the data as it is,
# as far as the title, where nothing may be named as unreadable; then once per case below with
# one file damaged (removed, emptied, cut to half its size, or overwritten at its size with bytes
# of no format), as far as the screen that reads the file: the title for what the boot and the
# title read, the field for what a new game reads (the stand-in pad confirming every 60 polls,
# as in the new-game soak). Each run must end with 0 on that screen (the program closes 300
# frames after reaching it) with every engine heap back to its start-up usage, and name the file
# exactly once, with its reason; a start-up data step's file also comes with the step's line.
# Two runs go at a time. CASES (1-based, both ends included) picks some of the cases.
cmake_minimum_required(VERSION 3.19)

foreach(required Z64 DATA)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "damaged-file run: ${required} is not given")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/run_folder.cmake)

# screen | damage | file under the data folder | what the line calls it | the path it names |
# the reason | the start-up data step that reads it, or -
set(title GAME_MODE_TYPE_INFO_TITLE)
set(field GAME_MODE_TYPE_INFO_FIELDMAP)
set(cases
  "${title}|junk|Saves/item/itemData.xml.e|data table|ROOT:Saves/item/itemData.xml.e|not of its format|3"
  "${title}|empty|Saves/mix/mixRuleData.xml.e|data table|ROOT:Saves/mix/mixRuleData.xml.e|cut short|15"
  "${title}|half|Saves/FieldMap/npc/fm_data_npc.dat|field people cache|ROOT:Saves/FieldMap/npc/fm_data_npc.dat|cut short|24"
  "${title}|junk|Data/Win32/Sound/SE/bank_se.wh2|sound-effect bank header|DISC:Sound/SE/bank_se.wh2|not of its format|-"
  "${title}|remove|Data/Win32/Sound/SE/bank_se03.wb2|sound-effect bank|DISC:Sound/SE/bank_se03.wb2|missing|-"
  "${title}|half|Data/Win32/Sound/SE/stream/sse.fpl|stream sound-effect list|RES:Sound/SE/stream/sse.fpl|cut short|-"
  "${title}|junk|Data/Win32/Font/SubFont_hd720.v9t|font texture|RES:Font/SubFont_hd720.v9t|not of its format|-"
  "${title}|remove|Event/eventCheck/EventCheckDataAll.ecd|event check table|ROOT:Event/eventCheck/EventCheckDataAll.ecd|missing|-"
  "${title}|junk|Saves/ui/z64_title/uil_title02.xml|title layout|ROOT:Saves/ui/z64_title/uil_title02.xml|not of its format|-"
  "${title}|junk|Data/Win32/Movie/opening.wmv|movie|DISC:Movie/opening.wmv|not of its format|-"
  "${title}|junk|Data/Win32/Sound/BGM/title_theme.zvs|music stream|DISC:Sound/BGM/title_theme.zvs|not of its format|-"
  "${title}|remove|Data/Win32/Chara/PC00/pc00a.vantor.gz|character model package|RES:Chara/PC00/pc00a.vantor.gz|missing|-"
  "${title}|junk|Data/Win32/Chara/PC00/pc00a.vantor.gz|character model package|RES:Chara/PC00/pc00a.vantor.gz|not of its format|-"
  "${title}|junk|Data/Win32/Chara/PC00/pc00a/pc00a_field.vantor.gz|character motion package|RES:Chara/PC00/pc00a/pc00a_field.vantor.gz|not of its format|-"
  "${title}|half|Data/Win32/Field/C_SPHERE/sky_day_clear.vantor.gz|sky model package|RES:Field/C_SPHERE/sky_day_clear.vantor.gz|cut short|-"
  "${title}|remove|Data/Win32/Shader/model_general.zsb|shader|RES:Shader/model_general.zsb|missing|-"
  "${title}|junk|Data/Win32/Shader/chara_toon.zsb|shader|RES:Shader/chara_toon.zsb|not of its format|-"
  "${field}|empty|Event/event/MM01/EVENT_MM01_010.ebd|event script|ROOT:Event/event/MM01/EVENT_MM01_010.ebd|cut short|-"
  "${field}|junk|Event/event/MM01/EVENT_MESSAGE_MM01_010.ebm|event messages|ROOT:Event/event/MM01/EVENT_MESSAGE_MM01_010.ebm|not of its format|-"
  "${field}|half|Data/Win32/Field/T01_TOWN_04/T01_TOWN_04.vantor.gz|field stage package|RES:Field/T01_TOWN_04/T01_TOWN_04.vantor.gz|cut short|-"
  "${field}|junk|Data/Win32/Field/T01_TOWN_04/T01_TOWN_04_Obj.vantor.gz|field object package|RES:Field/T01_TOWN_04/T01_TOWN_04_Obj.vantor.gz|not of its format|-"
  "${field}|remove|Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|field stage package|RES:Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|missing|-"
  "${field}|half|Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|field stage package|RES:Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|cut short|-"
  "${field}|junk|Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|field stage package|RES:Field/S01_PLAIN_01/S01_PLAIN_01.vantor.gz|not of its format|-"
  "${field}|remove|Data/Win32/Field/S01_PLAIN_01/S01_PLAIN_01_Obj.vantor.gz|field object package|RES:Field/S01_PLAIN_01/S01_PLAIN_01_Obj.vantor.gz|missing|-"
  "${field}|remove|Data/Win32/Field/C_SPHERE/sky_far_hills.vantor.gz|sky model package|RES:Field/C_SPHERE/sky_far_hills.vantor.gz|missing|-"
  "${field}|remove|Event/event/MM01/EVENT_MM01_015.ebd|event script|ROOT:Event/event/MM01/EVENT_MM01_015.ebd|missing|-"
  "${field}|junk|Event/event/MM01/EVENT_MM01_015.ebd|event script|ROOT:Event/event/MM01/EVENT_MM01_015.ebd|not of its format|-"
  "${field}|remove|Data/Win32/Sound/BGM/mine_shaft.zvs|music stream|DISC:Sound/BGM/mine_shaft.zvs|missing|-"
)
list(LENGTH cases case_count)
set(first 1)
set(last ${case_count})
if(DEFINED CASES)
  if(NOT CASES MATCHES "^([0-9]+)-([0-9]+)$")
    message(FATAL_ERROR "damaged-file run: CASES=${CASES} is not <first>-<last>")
  endif()
  set(first ${CMAKE_MATCH_1})
  set(last ${CMAKE_MATCH_2})
endif()

# Damages the file as the kind says.
function(damage file kind)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "damaged-file run: ${file} is not in the data folder")
  endif()
  file(SIZE "${file}" size)
  if(kind STREQUAL "remove")
    file(REMOVE "${file}")
  elseif(kind STREQUAL "empty")
    file(WRITE "${file}" "")
  elseif(kind STREQUAL "half")
    math(EXPR half "${size} / 2")
    execute_process(COMMAND truncate -s ${half} "${file}" RESULT_VARIABLE code)
    if(NOT code STREQUAL "0")
      message(FATAL_ERROR "damaged-file run: ${file} could not be cut")
    endif()
  elseif(kind STREQUAL "junk")
    math(EXPR repeats "${size} / 8 + 1")
    string(REPEAT "damaged " ${repeats} junk)
    string(SUBSTRING "${junk}" 0 ${size} junk)
    file(WRITE "${file}" "${junk}")
  else()
    message(FATAL_ERROR "damaged-file run: no damage ${kind}")
  endif()
endfunction()

# Prepares run <n> in a fresh folder; sets run_<n>_work and run_<n>_command (a shell command
# line that runs the program there, its output in out.txt and err.txt).
function(prepare_run n screen kind file)
  z64_fresh_run_folder(damaged work)
  file(COPY "${DATA}/" DESTINATION "${work}/data")
  if(NOT kind STREQUAL "none")
    damage("${work}/data/${file}" ${kind})
  endif()
  set(pad "")
  if(screen STREQUAL GAME_MODE_TYPE_INFO_FIELDMAP)
    set(pad "Z64_PAD_PRESS_EVERY=60")
  endif()
  set(run_${n}_work "${work}" PARENT_SCOPE)
  set(run_${n}_command
      "cd '${work}/data' && exec env -u Z64_QUIET -u Z64_STEAM -u Z64_WINDOW"
      " XDG_DOCUMENTS_DIR='${work}/documents' XDG_RUNTIME_DIR='${work}/runtime'"
      " Z64_STEPPED_CLOCK=1 Z64_RASTERIZE=0 Z64_CLOSE_AFTER_FRAMES=2000000"
      " Z64_CLOSE_ON_SCREEN=${screen} ${pad} '${Z64}' > '${work}/out.txt' 2> '${work}/err.txt'"
      PARENT_SCOPE)
endfunction()

set(problems "")
# Checks the output of a finished run against its case.
function(check_run n label screen what path reason step code)
  set(work "${run_${n}_work}")
  file(READ "${work}/out.txt" out)
  file(READ "${work}/err.txt" err)
  file(REMOVE_RECURSE "${work}")
  set(found "")
  if(NOT code STREQUAL "0")
    string(APPEND found "  the program ended with ${code}\n")
  endif()
  if(out MATCHES "ended with code ([-0-9]+) after [0-9]+ frames on screen ([A-Za-z0-9_]+)")
    if(NOT CMAKE_MATCH_1 STREQUAL "0" OR NOT CMAKE_MATCH_2 STREQUAL screen)
      string(APPEND found "  it ended with code ${CMAKE_MATCH_1} on ${CMAKE_MATCH_2}, not 0 on ${screen}\n")
    endif()
  else()
    string(APPEND found "  no closing line\n")
  endif()
  if(NOT err MATCHES "heap report: every engine heap is back to its start-up usage")
    string(APPEND found "  the heap report is not clean\n")
  endif()
  if(what STREQUAL "-")
    if(err MATCHES "could not be read|start-up data step")
      string(APPEND found "  the run on the whole data named a file it could not read\n")
    endif()
  else()
    set(line "z64: the ${what} ${path} could not be read (${reason})\n")
    string(FIND "${err}" "${line}" at)
    if(at LESS 0)
      string(APPEND found "  no line: ${line}")
    else()
      # Once: no other line names the path as unreadable.
      string(REPLACE "${path} could not be read" "" rest "${err}")
      string(LENGTH "${err}" before)
      string(LENGTH "${rest}" after)
      string(LENGTH "${path} could not be read" one)
      math(EXPR named "(${before} - ${after}) / ${one}")
      if(NOT named EQUAL 1)
        string(APPEND found "  ${path} was named ${named} times\n")
      endif()
    endif()
    if(NOT step STREQUAL "-")
      set(step_line "z64: start-up data step ${step} failed on ${path}; its tables are not loaded\n")
      string(FIND "${err}" "${step_line}" at)
      if(at LESS 0)
        string(APPEND found "  no line: ${step_line}")
      endif()
    endif()
  endif()
  if(NOT found STREQUAL "")
    string(LENGTH "${err}" err_length)
    if(err_length GREATER 4000)
      math(EXPR tail_start "${err_length} - 4000")
      string(SUBSTRING "${err}" ${tail_start} -1 err)
    endif()
    set(problems "${problems}${label}:\n${found}standard output:\n${out}standard error (end):\n${err}\n"
        PARENT_SCOPE)
  endif()
endfunction()

# The runs in order: the whole data first, then the cases picked.
set(runs "${title}|none|-|-|-|-|-")
math(EXPR first_index "${first} - 1")
math(EXPR last_index "${last} - 1")
foreach(index RANGE ${first_index} ${last_index})
  list(GET cases ${index} entry)
  list(APPEND runs "${entry}")
endforeach()

list(LENGTH runs run_count)
math(EXPR last_run "${run_count} - 1")
foreach(batch RANGE 0 ${last_run} 2)
  set(commands "")
  set(members "")
  math(EXPR batch_end "${batch} + 1")
  if(batch_end GREATER last_run)
    set(batch_end ${last_run})
  endif()
  foreach(n RANGE ${batch} ${batch_end})
    list(GET runs ${n} entry)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 screen)
    list(GET fields 1 kind)
    list(GET fields 2 file)
    prepare_run(${n} ${screen} ${kind} "${file}")
    string(CONCAT command ${run_${n}_command})
    list(APPEND commands COMMAND sh -c "${command}")
    list(APPEND members ${n})
  endforeach()
  # The commands of a batch run at once (as a pipeline whose streams go to files).
  execute_process(${commands} RESULTS_VARIABLE codes TIMEOUT 240)
  foreach(n IN LISTS members)
    list(GET runs ${n} entry)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 screen)
    list(GET fields 1 kind)
    list(GET fields 2 file)
    list(GET fields 3 what)
    list(GET fields 4 path)
    list(GET fields 5 reason)
    list(GET fields 6 step)
    math(EXPR position "${n} - ${batch}")
    list(GET codes ${position} code)
    if(kind STREQUAL "none")
      set(label "the whole data")
    else()
      set(label "${file} (${kind})")
    endif()
    check_run(${n} "${label}" ${screen} "${what}" "${path}" "${reason}" "${step}" "${code}")
  endforeach()
endforeach()

if(NOT problems STREQUAL "")
  message(FATAL_ERROR "damaged-file runs failed:\n${problems}")
endif()
math(EXPR ran "${run_count} - 1")
message("damaged-file runs: the whole data and ${ran} damaged files, each named once")
