z64_add_fuzz_target(dynamics_validity SOURCES ${CMAKE_CURRENT_LIST_DIR}/dynamics_validity_fuzz.cpp DEPS z64_data z64_testing)
