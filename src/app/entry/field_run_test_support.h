// The field run's flow on the key-log harness, shared by the golden field run and the runs on
// damaged data (both play testdata/field_run.txt).
#pragma once

#include "app/entry/key_log_run_test_support.h"

namespace vantor::key_log_run {

// Tells the shared harness how the field run is named, which variable rewrites its trace, which
// text heads that trace and which groups of lines are recorded. FieldRun hands it to the KeyLogRun
// constructor. Every line of the header text starts with '#', because the comparison skips lines
// marked so; a new line without it would count as flow. Clock and slot lines are not set here, so
// they keep the defaults of Flow.
inline constexpr Flow kFieldFlow{
    .name = "field",
    .updateVariable = "Z64_UPDATE_FIELD_RUN",
    .traceHeader =
        "# The field run's flow (src/app/entry/field_run_test.cpp), compared line by line; '#'\n"
        "# lines are skipped. First the boot's states in order; then, with frames counted from\n"
        "# the first frame after the hand-over to the title (-1: the hand-over's own frame), the\n"
        "# group stacks of layers 0 and 1 as each frame ends (mode types, a group in brackets),\n"
        "# every music, voice and sound-effect call, the field's lines (state pushes and pops\n"
        "# with their types, map entries with the map and entry position, event starts and ends\n"
        "# with their indices, gimmicks, items, enemy symbols, encounters and the gathering\n"
        "# meter) and, every 30 frames while a player exists, its position in centimetres and\n"
        "# motion tag, and those of the enemy symbols within 40 m of it with their AI modes.\n"
        "# The line 'field' marks the first frame of free walking;\n"
        "# the frames after it count from the next frame. Last, the exit code. Rewrite with\n"
        "# Z64_UPDATE_FIELD_RUN=1.\n",
    .bootLogo = false,
    .titleSteps = false,
    .fieldLines = true};

}  // namespace vantor::key_log_run
