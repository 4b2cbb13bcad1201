// The plains' golden key-log run: from the hand-over to the title through a new game to free
// walking on map 20, where the item gimmicks are used one after the other: a gathering point, the
// chest near the entry, the loose item, the well, the item-use spot, the rock, the message stone
// and the warp stone, then a second gathering point with the basket filled to one free slot
// (testdata/field_plains_run.txt, on the shared harness). Its flow is compared with
// testdata/field_plains_run.trace and the captured frames with golden/field_plains_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_FIELD_PLAINS_RUN=1 the trace
// (both by the playback case only).
#include <gtest/gtest.h>

#include "app/entry/key_log_run_test_support.h"

namespace field_plains_run_test {
namespace {

using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;

constexpr Flow kPlainsFlow{
    .name = "field_plains",
    .updateVariable = "Z64_UPDATE_FIELD_PLAINS_RUN",
    .traceHeader =
        "# The plains run's flow (src/app/entry/field_plains_run_test.cpp), compared line by\n"
        "# line; '#' lines are skipped. The field run's lines (boot states; then, with frames\n"
        "# counted from the first frame after the hand-over, the group stacks of layers 0 and 1,\n"
        "# every music, voice and sound-effect call, the field's lines: every push on the field\n"
        "# state stack and every leaving with how the state left, map entries, event starts and\n"
        "# ends, the basket after every get (used slots; item id, count and rank of each), the\n"
        "# gimmicks' states, the item windows' batches; the player every 30 frames), and the game\n"
        "# clock's day and time whenever they change. The line 'field' marks the first frame of\n"
        "# free walking; the frames after it count from the next frame. Last, the exit code.\n"
        "# Rewrite with Z64_UPDATE_FIELD_PLAINS_RUN=1.\n",
    .bootLogo = false,
    .titleSteps = false,
    .fieldLines = true,
    .clockLines = true};

class FieldPlainsRun : public vantor::key_log_run::KeyLogRun {
protected:
    FieldPlainsRun() : KeyLogRun(kPlainsFlow) {}
};

TEST_F(FieldPlainsRun, Playback) {
    runAndCheck(Input::playback, true);
    EXPECT_EQ(exitCode, 0);
}

// The same lines on the pad itself, recorded from the hand-over: the run is the played one.
TEST_F(FieldPlainsRun, Recording) { runAndCheck(Input::recording, false); }

}  // namespace
}  // namespace field_plains_run_test
