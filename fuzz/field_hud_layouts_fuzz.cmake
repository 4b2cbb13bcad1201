z64_add_fuzz_target(field_hud_layouts SOURCES ${CMAKE_CURRENT_LIST_DIR}/field_hud_layouts_fuzz.cpp DEPS z64_field z64_testing)

# The UI layout target's inputs are seeds of this target too, read where they live rather than
# copied into the corpus (their expected payloads are the other target's).
file(GLOB field_hud_layouts_ui_seeds CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/corpus/ui_layout/*
     ${CMAKE_CURRENT_LIST_DIR}/corpus/ui_layout/valid/*)
list(FILTER field_hud_layouts_ui_seeds EXCLUDE REGEX "\\.expected$")
list(FILTER field_hud_layouts_ui_seeds EXCLUDE REGEX "/valid$")
if(NOT Z64_FUZZ AND field_hud_layouts_ui_seeds)
  add_test(NAME fuzz_replay_field_hud_layouts_ui_layout
           COMMAND z64_replay field_hud_layouts ${field_hud_layouts_ui_seeds})
  set_tests_properties(fuzz_replay_field_hud_layouts_ui_layout PROPERTIES TIMEOUT 120)
endif()
