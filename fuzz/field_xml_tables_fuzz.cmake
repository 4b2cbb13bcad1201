z64_add_fuzz_target(field_xml_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_xml_tables_fuzz.cpp DEPS z64_field z64_testing)
