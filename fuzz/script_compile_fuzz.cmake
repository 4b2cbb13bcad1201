z64_add_fuzz_target(script_compile SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_compile_fuzz.cpp DEPS z64_script)

# The script conformance cases are seeds of this target too, read where they live (one folder per
# feature) rather than copied into the corpus.
file(GLOB script_compile_conformance_seeds CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/../src/script/tests/conformance/*/*.nut)
if(NOT Z64_FUZZ AND script_compile_conformance_seeds)
  add_test(NAME fuzz_replay_script_compile_conformance
           COMMAND z64_replay script_compile ${script_compile_conformance_seeds})
  set_tests_properties(fuzz_replay_script_compile_conformance PROPERTIES TIMEOUT 120)
endif()
