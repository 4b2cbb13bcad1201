z64_add_fuzz_target(xml_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_table_fuzz.cpp DEPS z64_system_files z64_testing)
