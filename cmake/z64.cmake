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
# Global new answers null when its heap is full; new-expressions must check for it.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fcheck-new>)

if(Z64_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(Z64_ASAN=1)
endif()

if(Z64_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(Z64_ASAN=1)
endif()

if(Z64_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(Z64_TSAN=1)
endif()

# z64_add_library(name SOURCES ... [DEPS ...])
function(z64_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${Z64_WARNINGS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# z64_add_test(name SOURCES ... [DEPS ...]): one GoogleTest binary, its cases registered with ctest.
function(z64_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${Z64_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 60)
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
