// The field parts that, for now, record the calls the world and map entry make: each call's
// line, in order, in the part's bounded record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "field/chara/collect_level.h"
#include "field/chara/fm_character_core.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_minimap.h"
#include "field/hud/fm_tweet.h"
#include "field/world/fm_sound_core.h"

namespace {

using Lines = std::vector<std::string>;

struct Case {
    const char* part;
    // Makes the calls and answers the part's record.
    std::function<Lines()> run;
    Lines expected;
};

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
             return recordOf<FMSoundCore>([](FMSoundCore& p) {
                 p.initialize();
                 p.setEnabled(false);
                 p.loadMapSounds(20);
                 p.update(0.1f);
                 p.release();
             });
         },
         {"initialize", "setEnabled 0", "loadMapSounds 20", "update", "release"}},
        {"minimap",
         [] {
             return recordOf<FMMinimap>([](FMMinimap& p) {
                 p.initialize();
                 p.rebuild(20);
                 p.refreshSymbols();
                 p.showCollectLevel(2, true);
                 p.update(0.1f);
                 p.draw();
             });
         },
         {"initialize", "rebuild 20", "refreshSymbols", "showCollectLevel 2 1", "update", "draw"}},
        {"item log",
         [] {
             return recordOf<FMItemLog>([](FMItemLog& p) {
                 p.initialize();
                 p.update(0.1f);
                 p.draw();
                 p.clear();
             });
         },
         {"initialize", "update", "draw", "clear"}},
        {"tweet",
         [] {
             return recordOf<FMTweet>([](FMTweet& p) {
                 p.initialize();
                 p.update(0.1f);
                 p.draw();
                 p.clear();
             });
         },
         {"initialize", "update", "draw", "clear"}},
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
                 p.createPlayer(-1);
             });
         },
         {"removeAllEnemySymbols", "clearPeople", "clearEnemyStates", "buildEnemyCandidates 20",
          "spawnEnemyCandidates 1", "setEnemiesWaiting 1", "resetEnemySymbols", "refreshTalkIcons",
          "suspendCharacters", "resumeCharacters", "createPlayer -1"}},
        {"advertise core",
         [] {
             return recordOf<FMAdvertiseCore>([](FMAdvertiseCore& p) {
                 p.load();
                 p.setMap(20);
                 p.resetForMap();
                 p.setDisplayTime(2.5f);
                 p.showPartyPanel(true);
                 p.showButtonHelp(4, 7, -1);
                 p.hideButtonHelp(false);
                 p.hideTalkHelp();
                 p.addGimmickIcon(5, 2);
                 p.setGimmickIconVisible(5, false);
                 p.removeGimmickIcon(5);
                 p.update(0.1f);
                 p.draw();
                 p.release();
             });
         },
         {"load", "setMap 20", "resetForMap", "setDisplayTime 2.5", "showPartyPanel 1",
          "showButtonHelp 4 7 -1", "hideButtonHelp 0", "hideTalkHelp", "addGimmickIcon 5 2",
          "setGimmickIconVisible 5 0", "removeGimmickIcon 5", "update", "draw", "release"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.part;
}

TEST(FieldRecordedParts, AFrameCallMadeEveryFrameKeepsTheRecordBounded) {
    FMSoundCore sound;
    for (int frame = 0; frame < 1000; ++frame) sound.update(1.0f / 60.0f);
    EXPECT_EQ(sound.calls.lines().size(), FMCallLog::kMax);
    EXPECT_EQ(sound.calls.total(), 1000u);
}

}  // namespace
