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

# The folders, relative to the source root, that hold the given sources.
function(z64_source_folders out)
  set(folders)
  foreach(f ${ARGN})
    get_filename_component(dir ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_filename_component(dir ${dir} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${dir})
    list(APPEND folders ${rel})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# z64_add_library(name SOURCES ... [DEPS ...] [HEADERS folder...]): a static library that
# exports the folders of its sources (and any header-only HEADERS folders, relative to the
# source root) and links DEPS.
function(z64_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;HEADERS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${Z64_WARNINGS})
  z64_source_folders(folders ${ARG_SOURCES})
  z64_export_folders(${name} ${folders} ${ARG_HEADERS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY Z64_LIBRARIES ${name})
endfunction()

# z64_export_folders(target folder...): links the given folders (src/<x> as <x>, others as
# they are) into the target's own include root.
function(z64_export_folders target)
  set(root ${Z64_INCLUDE_ROOT}/${target})
  # A folder inside another exported one is reached through its parent's link.
  set(folders ${ARGN})
  list(SORT folders)
  set(exported)
  foreach(folder ${folders})
    set(nested FALSE)
    foreach(parent_folder ${exported})
      string(FIND "${folder}" "${parent_folder}/" at)
      if(at EQUAL 0)
        set(nested TRUE)
      endif()
    endforeach()
    if(nested)
      continue()
    endif()
    list(APPEND exported ${folder})
    string(REGEX REPLACE "^src/" "" visible ${folder})
    set(link ${root}/${visible})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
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

# The one target that builds the test programs' precompiled header.
function(z64_test_pch)
  set(source ${CMAKE_BINARY_DIR}/z64_test_pch.cpp)
  file(WRITE ${source} "// The test programs' precompiled header is built with this file.\n")
  add_library(z64_test_pch OBJECT ${source})
  target_compile_options(z64_test_pch PRIVATE ${Z64_TEST_COMPILE_OPTIONS})
  target_link_libraries(z64_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(z64_test_pch PRIVATE ${Z64_TEST_PCH_HEADERS})
endfunction()

# z64_add_test(name SOURCES ... [DEPS ...]): one GoogleTest program, one ctest entry; only
# failing cases print, in full, and the closing summary names them.
function(z64_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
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
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# z64_glob_sources(out dir...): the .cpp files of the folders, tests apart.
function(z64_glob_sources out_sources out_tests)
  set(srcs)
  set(tests)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    foreach(f ${found})
      if(f MATCHES "_test\\.cpp$")
        list(APPEND tests ${f})
      else()
        list(APPEND srcs ${f})
      endif()
    endforeach()
  endforeach()
  set(${out_sources} ${srcs} PARENT_SCOPE)
  set(${out_tests} ${tests} PARENT_SCOPE)
endfunction()
