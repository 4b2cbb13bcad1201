# One place for warnings, sanitisers and include rules of every target.

set(Z64_WARNINGS -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # -Wrestrict misfires on std::string concatenation in optimised GCC 12 builds.
  list(APPEND Z64_WARNINGS -Wshadow=local -Wno-restrict)
endif()
if(Z64_WERROR)
  list(APPEND Z64_WARNINGS -Werror)
endif()

# Exact floating point everywhere: no contraction into fused multiply-add.
add_compile_options(-ffp-contract=off -fno-fast-math)
# Null checks on new-expressions, for the no-throw forms that answer null on a full heap.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>)

if(Z64_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(Z64_ASAN=1)
  # Line tables are enough for the sanitisers' stack traces and much cheaper to build.
  add_compile_options(-g1)
  # The debug build of the sanitisers optimises for debugging: the whole runs and the golden
  # runs take half the time of unoptimised code, for a few percent more compile time.
  add_compile_options($<$<CONFIG:Debug>:-Og>)
endif()

if(Z64_FUZZ)
  # Every library carries the fuzzer's coverage, so the fuzzers can steer into the readers.
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(Z64_ASAN=1)
endif()

if(Z64_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(Z64_TSAN=1)
endif()

# lld, when installed, links the many large sanitiser test programs several times faster than
# the default linker.
find_program(Z64_LLD ld.lld)
if(Z64_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# File names in macros and debug information are relative to the source folder.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)

# The compiler cache, when installed, for every build type. Paths below the source folder are
# hashed relative to it, so a clone in another folder hits the same entries; the cache folder
# is the user's default, shared by CI and local builds.
find_program(Z64_CCACHE ccache)
if(Z64_CCACHE AND NOT Z64_NO_CCACHE)
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=pch_defines,time_macros
      ${Z64_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# The sanitiser build compiles the sources of each library in batches of sixteen files (test
# programs in even batches of at most 32, set by z64_add_test); every other build compiles file
# by file, so each file still stands on its own.
# Names at file scope must be unique within a target: a clash fails the build and is renamed.
if(Z64_SANITIZE)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# Every library sees only the include folders of what it links: each exports a folder of its
# own under the build tree that holds links to its source folders only.
set(Z64_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# A library is one folder: z64_add_library takes the sources of the folder it is called from and
# of its sub-folders, except sub-folders with a CMakeLists.txt of their own (libraries or programs
# of their own). It exports that folder, so a library sees only the headers of what it links.

# The sub-folders of a folder (absolute) that hold a CMakeLists.txt of their own, at any depth.
function(z64_owned_subfolders out folder)
  file(GLOB_RECURSE lists LIST_DIRECTORIES false ${folder}/*/CMakeLists.txt)
  set(dirs)
  foreach(l ${lists})
    get_filename_component(d ${l} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# z64_under_any(out path folder...): TRUE when the path lies below one of the folders.
function(z64_under_any out path)
  foreach(folder ${ARGN})
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# z64_glob_sources(out_sources out_tests folder): the .cpp files of the folder (relative to the
# current one) and of its sub-folders but those with a CMakeLists.txt of their own, tests
# (*_test.cpp) apart.
function(z64_glob_sources out_sources out_tests folder)
  get_filename_component(root ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  z64_owned_subfolders(owned ${root})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${root}/*.cpp)
  # A header added where no source is added still re-runs the configuration (the exported
  # links of a folder with owned sub-folders are made file by file).
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
  set(srcs)
  set(tests)
  foreach(f ${found})
    z64_under_any(inside_owned ${f} ${owned})
    if(inside_owned)
      continue()
    endif()
    if(f MATCHES "_test\\.cpp$")
      list(APPEND tests ${f})
    else()
      list(APPEND srcs ${f})
    endif()
  endforeach()
  set(${out_sources} ${srcs} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()

# Records the folder a library or program is made of, for the folder check (check_folders.cmake).
function(z64_record_folder target)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY Z64_FOLDER_TARGETS ${target})
  set_property(GLOBAL PROPERTY Z64_FOLDER_OF_${target} ${rel})
endfunction()

# z64_add_library(name [DEPS ...] [HEADERS folder...]): the static library of the current
# folder (its sources as z64_glob_sources finds them), exporting that folder (and any HEADERS
# folders, relative to the source root), linking DEPS. A folder of headers alone makes an
# interface library. The folder's tests are returned in <name>_TESTS.
function(z64_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;HEADERS" ${ARGN})
  z64_glob_sources(srcs tests .)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${Z64_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  z64_export_folders(${name} ${folder} ${ARG_HEADERS})
  set_property(GLOBAL APPEND PROPERTY Z64_LIBRARIES ${name})
  z64_record_folder(${name})
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# z64_add_program(name [DEPS ...]): the executable of the current folder's sources (tests
# apart, returned in <name>_TESTS).
function(z64_add_program name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  z64_glob_sources(srcs tests .)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${Z64_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  z64_record_folder(${name})
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# z64_export_folders(target folder...): links the given folders (src/<x> as <x>, others as
# they are) into the target's own include root. A folder whose sub-folders hold libraries of
# their own is linked entry by entry, without those sub-folders.
function(z64_export_folders target)
  set(root ${Z64_INCLUDE_ROOT}/${target})
  # A folder inside another one linked whole is reached through its parent's link.
  set(folders ${ARGN})
  list(SORT folders)
  set(exported)
  foreach(folder ${folders})
    z64_under_any(nested ${folder} ${exported})
    if(nested)
      continue()
    endif()
    string(REGEX REPLACE "^src/" "" visible ${folder})
    set(link ${root}/${visible})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    set(source ${CMAKE_SOURCE_DIR}/${folder})
    z64_owned_subfolders(owned ${source})
    if(NOT owned)
      # A build folder made before the folder gained or lost its sub-libraries may hold the other
      # form of the link.
      if(EXISTS ${link} AND NOT IS_SYMLINK ${link})
        file(REMOVE_RECURSE ${link})
      endif()
      if(NOT IS_SYMLINK ${link})
        file(CREATE_LINK ${source} ${link} SYMBOLIC)
      endif()
      list(APPEND exported ${folder})
      continue()
    endif()
    # Only the folder's own entries: the sub-folders with a CMakeLists.txt of their own are left
    # out.
    if(IS_SYMLINK ${link})
      file(REMOVE ${link})
    endif()
    file(MAKE_DIRECTORY ${link})
    file(GLOB entries RELATIVE ${source} ${source}/*)
    foreach(entry ${entries})
      set(path ${source}/${entry})
      if(IS_DIRECTORY ${path} AND EXISTS ${path}/CMakeLists.txt)
        continue()
      endif()
      foreach(d ${owned})
        z64_under_any(below ${d} ${path})
        if(below)
          message(FATAL_ERROR
                  "${folder}/${entry} holds a library of its own below it: give it a CMakeLists.txt")
        endif()
      endforeach()
      if(NOT IS_SYMLINK ${link}/${entry})
        file(CREATE_LINK ${path} ${link}/${entry} SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Test programs share one precompiled header of GoogleTest, gMock and the standard headers
# they pull in.
set(Z64_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <atomic> <cmath>
    <cstdint> <cstdio> <cstdlib> <cstring> <filesystem> <fstream> <functional> <limits> <map>
    <memory> <set> <string> <thread> <utility> <vector>)

# The test programs' own code is compiled without the undefined-behaviour checks and without
# the use-after-scope part of the address checks: the libraries and test writers they exercise
# keep both, and in the test files they cost about 40% and 20% of the compile time. The other
# address checks stay everywhere.
set(Z64_TEST_COMPILE_OPTIONS ${Z64_WARNINGS})
if(Z64_SANITIZE)
  list(APPEND Z64_TEST_COMPILE_OPTIONS -fno-sanitize=undefined
       -fno-sanitize-address-use-after-scope)
endif()
# GCC 12 misfires -Warray-bounds and -Wstringop-overflow/-overread inside the std::string and
# std::vector code it inlines into the tests' optimised builds; the sanitiser build checks their
# bounds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  foreach(warning array-bounds stringop-overflow stringop-overread)
    list(APPEND Z64_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Wno-${warning}>)
  endforeach()
endif()

# The one target that builds the test programs' precompiled header.
function(z64_test_pch)
  set(source ${CMAKE_BINARY_DIR}/z64_test_pch.cpp)
  file(WRITE ${source} "// The test programs' precompiled header is built with this file.\n")
  add_library(z64_test_pch OBJECT ${source})
  target_compile_options(z64_test_pch PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
  target_link_libraries(z64_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(z64_test_pch PRIVATE ${Z64_TEST_PCH_HEADERS})
endfunction()

# z64_add_test(name SOURCES ... [DEPS ...]): one GoogleTest program (none without sources), one
# ctest entry; only failing cases print, in full, and the closing summary names them.
function(z64_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  # A folder without tests makes no program.
  if(NOT ARG_SOURCES)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM z64_test_pch)
  # Test programs compile in batches of at most 32 files: most of a batch's time is code
  # generation of the same test-framework templates, which larger batches share. The files are
  # spread evenly over the batches, so that no program ends its build on one large batch while
  # the other cores wait (34 files make two batches of 17, not 32 and 2).
  list(LENGTH ARG_SOURCES count)
  math(EXPR batches "(${count} + 31) / 32")
  if(batches LESS 1)
    set(batches 1)
  endif()
  math(EXPR batch_size "(${count} + ${batches} - 1) / ${batches}")
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE ${batch_size})
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  # The thread sanitiser runs the whole-program tests (the title runs, the previews) several
  # times slower than the address sanitiser the timeout is set for.
  set(timeout 300)
  if(Z64_TSAN)
    math(EXPR timeout "${timeout} * 4")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout})
endfunction()

# z64_add_gl_golden(name program filter): the program's golden-picture tests (the gtest filter)
# run again with Z64_RENDERER=gl, drawing through the OpenGL back end and comparing within a
# tolerance (testing/gl). Label gl; each records the pictures it compared for the coverage check
# of src/app/entry/gl_golden.cmake.
function(z64_add_gl_golden name program filter)
  # Linked whole once per program: a second copy would install a second back end.
  get_property(linked TARGET ${program} PROPERTY Z64_GL_GOLDEN_LINKED)
  if(NOT linked)
    target_link_libraries(${program} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,z64_testing_gl>")
    set_property(TARGET ${program} PROPERTY Z64_GL_GOLDEN_LINKED TRUE)
  endif()
  add_test(NAME ${name} COMMAND ${program} --gtest_brief=1 --gtest_filter=${filter})
  set(timeout 300)
  if(Z64_TSAN)
    math(EXPR timeout "${timeout} * 4")
  endif()
  set_tests_properties(${name} PROPERTIES LABELS gl TIMEOUT ${timeout}
    FIXTURES_SETUP z64_gl_golden SKIP_REGULAR_EXPRESSION "no OpenGL context"
    ENVIRONMENT "Z64_RENDERER=gl;Z64_GL_GOLDEN_RECORD=${CMAKE_BINARY_DIR}/gl_golden/${name}.txt")
  z64_tsan_gl_environment(${name})
endfunction()

# z64_tsan_gl_environment(test...): under the thread sanitiser, the tests that draw through
# OpenGL take the driver's suppressions (testing/tsan_gl.supp) with make tsan's options.
function(z64_tsan_gl_environment)
  if(NOT Z64_TSAN)
    return()
  endif()
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/testing/tsan_gl.supp")
  endforeach()
endfunction()
