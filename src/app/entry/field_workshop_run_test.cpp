// The workshop's golden key-log run: from the hand-over to the title through a new game to free
// walking on map 20, then through the portal to the workshop (map 0), where the main menu, the
// town map, the sign, the barrel, the container, the discard screen, the cauldron, the training
// desk and the save point are used, the first save is written, and the door leads back to map
// 20, whose world-map exit keeps the party on the field (testdata/field_workshop_run.txt, on the
// shared harness). Its flow is compared with testdata/field_workshop_run.trace and the captured
// frames with golden/field_workshop_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_FIELD_WORKSHOP_RUN=1 the trace
// (both by the playback case only).
#include <gtest/gtest.h>

#include "app/entry/key_log_run_test_support.h"

namespace field_workshop_run_test {
namespace {

using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;

constexpr Flow kWorkshopFlow{
    .name = "field_workshop",
    .updateVariable = "Z64_UPDATE_FIELD_WORKSHOP_RUN",
    .traceHeader =
        "# The workshop run's flow (src/app/entry/field_workshop_run_test.cpp), compared line by\n"
        "# line; '#' lines are skipped. The field run's lines (boot states; then, with frames\n"
        "# counted from the first frame after the hand-over, the group stacks of layers 0 and 1,\n"
        "# every music, voice and sound-effect call, the field's lines: every push on the field\n"
        "# state stack and every leaving with how the state left (finished, abandoned, popped by\n"
        "# the field mode, deleted with the core), map entries, event starts and ends; the\n"
        "# player every 30 frames), and the game clock's day and time whenever they change, the\n"
        "# pending requests the script raises and every slot file written (slot, bytes, result).\n"
        "# The line 'field' marks the first frame of free walking; the frames after it count\n"
        "# from the next frame. Last, the exit code. Rewrite with "
        "Z64_UPDATE_FIELD_WORKSHOP_RUN=1.\n",
    .bootLogo = false,
    .titleSteps = false,
    .fieldLines = true,
    .clockLines = true,
    .slotLines = true};

class FieldWorkshopRun : public vantor::key_log_run::KeyLogRun {
protected:
    FieldWorkshopRun() : KeyLogRun(kWorkshopFlow) {}
};

TEST_F(FieldWorkshopRun, Playback) {
    runAndCheck(Input::playback, true);
    EXPECT_EQ(exitCode, 0);
}

// The same lines on the pad itself, recorded from the hand-over: the run is the played one.
TEST_F(FieldWorkshopRun, Recording) { runAndCheck(Input::recording, false); }

}  // namespace
}  // namespace field_workshop_run_test
