// The battle's golden key-log run: from the hand-over to the title through a new game to free
// walking on map 20, then north into the nearer enemy symbol: the battle opens on the map's
// battle field with the party member facing the two monsters and its music by the level
// difference; decide ends it, and the field comes back without the symbol
// (testdata/battle_run.txt, on the shared harness). Its flow is compared with
// testdata/battle_run.trace and the captured frames with golden/battle_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_BATTLE_RUN=1 the trace (both by
// the playback case only).
#include <gtest/gtest.h>

#include "app/entry/key_log_run_test_support.h"

namespace battle_run_test {
namespace {

using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;

constexpr Flow kBattleFlow{
    .name = "battle",
    .updateVariable = "Z64_UPDATE_BATTLE_RUN",
    .traceHeader =
        "# The battle run's flow (src/app/entry/battle_run_test.cpp), compared line by line;\n"
        "# '#' lines are skipped. The field run's lines (boot states; then, with frames counted\n"
        "# from the first frame after the hand-over, the group stacks of layers 0 and 1, every\n"
        "# music, voice and sound-effect call, the field's lines; the player every 30 frames) and\n"
        "# the battle's: the battle group's push, every battle state entered (ids), the\n"
        "# participants after the set-up (kind, row, place), the music, then the result the\n"
        "# field reads. The line 'field' marks the first frame of free walking; the frames after\n"
        "# it count from the next frame. Last, the exit code.\n"
        "# Rewrite with Z64_UPDATE_BATTLE_RUN=1.\n",
    .bootLogo = false,
    .titleSteps = false,
    .fieldLines = true,
    .clockLines = true};

class BattleRun : public vantor::key_log_run::KeyLogRun {
protected:
    BattleRun() : KeyLogRun(kBattleFlow) {}
};

TEST_F(BattleRun, Playback) {
    runAndCheck(Input::playback, true);
    EXPECT_EQ(exitCode, 0);
}

// The same lines on the pad itself, recorded from the hand-over: the run is the played one.
TEST_F(BattleRun, Recording) { runAndCheck(Input::recording, false); }

}  // namespace
}  // namespace battle_run_test
