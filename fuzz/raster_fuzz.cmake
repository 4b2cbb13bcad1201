z64_add_fuzz_target(raster SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster_fuzz.cpp DEPS z64_platform_d3d9 z64_testing)
