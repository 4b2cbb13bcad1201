// The field parts that, for now, record the calls the world and map entry make: each call's
// line, in order, in the part's bounded record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "field/chara/collect_level.h"
#include "field/chara/fm_character_core.h"
#include "field/world/fm_sound_core.h"

namespace {

using Lines = std::vector<std::string>;

// One row of the table. The part is built inside run, so rows share no record and a failure in one
// cannot disturb the next.
struct Case {
    const char* part;
    // Makes the calls and answers the part's record.
    std::function<Lines()> run;
    Lines expected;
};

// Works for a part that can be default constructed and has a calls record. The lines are returned
// by value because the part dies with this function.
template <class T>
Lines recordOf(const std::function<void(T&)>& calls) {
    T part;
    calls(part);
    return part.calls.lines();
}

TEST(FieldRecordedParts, EachCallLeavesItsLineInOrder) {
    const std::vector<Case> cases = {
        {"sound core",
         [] {
             // An argument follows the call's name, a bool as 0 or 1; the frame time of update is
             // left out, so its line is the same for every dt.
             return recordOf<FMSoundCore>([](FMSoundCore& p) {
                 p.initialize();
                 p.setEnabled(false);
                 p.loadMapSounds(20);
                 p.update(0.1f);
                 p.release();
             });
         },
         {"initialize", "setEnabled 0", "loadMapSounds 20", "update", "release"}},
        {"collect level",
         [] {
             return recordOf<FMCollectLevelManager>([](FMCollectLevelManager& p) {
                 p.initialize();
                 p.update(0.1f);
             });
         },
         {"initialize", "update"}},
        {"character core",
         [] {
             return recordOf<FMCharacterCore>([](FMCharacterCore& p) {
                 p.removeAllEnemySymbols();
                 p.clearPeople();
                 p.clearEnemyStates();
                 p.buildEnemyCandidates(20);
                 p.spawnEnemyCandidates(1);
                 p.setEnemiesWaiting(true);
                 p.resetEnemySymbols();
                 p.refreshTalkIcons();
                 p.suspendCharacters();
                 p.resumeCharacters();
                 // The number is recorded as passed, the negative one included.
                 p.createPlayer(-1);
             });
         },
         {"removeAllEnemySymbols", "clearPeople", "clearEnemyStates", "buildEnemyCandidates 20",
          "spawnEnemyCandidates 1", "setEnemiesWaiting 1", "resetEnemySymbols", "refreshTalkIcons",
          "suspendCharacters", "resumeCharacters", "createPlayer -1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.part;
}

TEST(FieldRecordedParts, AFrameCallMadeEveryFrameKeepsTheRecordBounded) {
    FMSoundCore sound;
    // The record stops at kMax lines while total goes on counting, so memory stays bounded over a
    // long session and the number of calls is still known.
    for (int frame = 0; frame < 1000; ++frame) sound.update(1.0f / 60.0f);
    EXPECT_EQ(sound.calls.lines().size(), FMCallLog::kMax);
    EXPECT_EQ(sound.calls.total(), 1000u);
}

}  // namespace
