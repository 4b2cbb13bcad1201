// The save-data manager's side of the game: entering a loaded game at its save point, adopting a
// mode manager, and the save summary built before a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/win32.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/save_summary.h"
#include "save/state/user_data_item.h"
#include "testing/engine_heaps.h"

namespace {

// Records what the loaded game's start asks of the areas above.
class LoadedGameHooks : public SaveDataHooks {
public:
    // The second argument has no name and is not logged, so these tests cannot tell which value it
    // was given.
    void setNowLoadingActive(bool active, bool) override {
        log.push_back(active ? "loading on" : "loading off");
    }
    void setFieldEntryKind(std::int32_t kind) override {
        log.push_back("entry " + std::to_string(kind));
    }
    // The start is copied into the member, so a test can still look at it after the call has
    // returned.
    void startLoadedGame(GameModeManager* manager, const LoadedGameStart& start) override {
        log.push_back("start");
        startedOn = manager;
        started = start;
    }
    // Hands out whatever the test put in `created`. The default null plays the case where no
    // manager can be had.
    GameModeManager* createModeManager() override {
        log.push_back("create");
        return created;
    }
    // Only index 12 has a name. Every other index gives null, which the title test expects to end
    // as an empty place text, as with index 400.
    const char* fieldMapName(std::int32_t index) override {
        return index == 12 ? "Old Mill" : nullptr;
    }
    const char* worldPlaceText(std::int32_t index) override {
        return index == 3 ? "Crossroads" : nullptr;
    }

    // Most checks compare the whole log, so an extra, missing or reordered call fails them too.
    std::vector<std::string> log;
    GameModeManager* created = nullptr;
    GameModeManager* startedOn = nullptr;
    // Holds the last start only, and clearing the log does not reset it. A check on it means
    // something only if a start was logged since.
    LoadedGameStart started;
};

class SaveDataManagerGameTest : public ::testing::Test {
protected:
    // The save point, event flags, item threshold and summary are global state, so each test
    // begins by resetting them. The hooks member is already constructed when this body runs.
    SaveDataManagerGameTest() {
        setSaveDataHooks(&hooks);
        resetEventProgress();
        clearEventCheck();
        resetGlobalBlock();
        clearInfo();
    }
    // The body runs before the members are destroyed, so the hooks are uninstalled while the
    // object still exists, and the resets still run within the test heaps.
    ~SaveDataManagerGameTest() override {
        setSaveDataHooks(nullptr);
        win32::setLocalTime(nullptr);
        resetEventProgress();
        resetGlobalBlock();
        resetItemBoxes();
        setPlaySeconds(0);
        clearInfo();
    }

    // A position record: map, then the float word and further words 2..6.
    static SavePointPosition position(std::int32_t map) {
        // Word 0 is the map, word 1 the bit pattern of 1.0f, and word 6 the 25 that the tests find
        // again as the start's mode.
        return SavePointPosition{{map, 0x3f800000, 21, 22, 23, 24, 25}};
    }

    // The pointer is only an identity to compare: it points at an int, so nothing reached from
    // these tests may dereference it.
    GameModeManager* fakeManager() { return reinterpret_cast<GameModeManager*>(&managerToken); }

    // Declared first, so it is constructed before the hooks and destroyed after them.
    z64test::ScopedEngineHeaps heaps{8u << 20};
    LoadedGameHooks hooks;
    int managerToken = 0;
};

TEST_F(SaveDataManagerGameTest, AFieldSavePointStartsTheFieldAndMarksHeldItemsOld) {
    storeFieldSavePoint(position(12));
    // Must follow the store. The 99 comes out as the last of the five start words, where the
    // position record itself held 24.
    setGlobalWord(6, 99);  // not part of the stored position
    // Serial 40 and threshold 5 differ, so the later check for 40 proves that the threshold was
    // moved to the counter.
    userDataItem().itemSerial = 40;
    setNewItemThreshold(5);
    setEventCheck();

    SaveDataManager manager(fakeManager(), UserDataKindList{}, UserDataKindList{});
    manager.enterLoadedGame(fakeManager());

    EXPECT_EQ(hooks.log, (std::vector<std::string>{"loading on", "entry 0", "start"}));
    EXPECT_EQ(hooks.startedOn, fakeManager());
    EXPECT_EQ(hooks.started.kind, 0);
    EXPECT_EQ(hooks.started.mapIndex, 12);
    const std::int32_t words[5] = {0x3f800000, 21, 22, 23, 99};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hooks.started.words[i], words[i]) << i;
    EXPECT_EQ(hooks.started.mode, 25);
    EXPECT_EQ(newItemThreshold(), 40);
    EXPECT_EQ(getEventCheck(), 0);
}

TEST_F(SaveDataManagerGameTest, WorldMapAndMissingSavePointsKeepTheItemsAndEventCheck) {
    struct Case {
        const char* name;
        bool world;  // else no save point at all (a new game's)
        std::int32_t map;
        std::int32_t kind, mapIndex;
    };
    // Each row's expected kind or index differs from the row before, so a start left over from an
    // earlier row cannot pass: (1, 3), then (1, 0), then (-1, 0).
    const Case cases[] = {
        {"world-map place", true, 3, 1, 3},
        {"world-map place -1 is 0", true, -1, 1, 0},
        {"no save point", false, 0, -1, 0},
    };
    for (const Case& c : cases) {
        hooks.log.clear();
        // Removes the previous row's save point; without this the last row would still find the
        // world-map one.
        resetGlobalBlock();
        // This call makes a world-map save point, kind 1, while storeFieldSavePoint makes a field
        // one, kind 0.
        if (c.world) storeSavePointRecord(position(c.map));
        userDataItem().itemSerial = 40;
        setNewItemThreshold(5);
        setEventCheck();

        SaveDataManager manager(fakeManager(), UserDataKindList{}, UserDataKindList{});
        manager.enterLoadedGame(fakeManager());
        EXPECT_EQ(hooks.started.kind, c.kind) << c.name;
        EXPECT_EQ(hooks.started.mapIndex, c.mapIndex) << c.name;
        // Without a save point no position was stored, so there is no mode word to expect.
        if (c.world) {
            EXPECT_EQ(hooks.started.mode, 25) << c.name;
        }
        EXPECT_EQ(newItemThreshold(), 5) << c.name;
        EXPECT_EQ(getEventCheck(), 1) << c.name;
    }
}

TEST_F(SaveDataManagerGameTest, ClearDataContinuesWithEntryKindThree) {
    storeFieldSavePoint(position(12));
    setEventFlag(kEventFlagClear, 2);
    SaveDataManager manager(fakeManager(), UserDataKindList{}, UserDataKindList{});
    manager.enterLoadedGame(fakeManager());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
    EXPECT_EQ(hooks.log, (std::vector<std::string>{"loading on", "entry 3", "start"}));

    // Work flag 1 at 1 (clear data already continued) is a normal entry and stays 1.
    hooks.log.clear();
    // The same manager and save point are used again, so only the work flag, now 1 instead of 2,
    // can change the entry kind.
    manager.enterLoadedGame(fakeManager());
    EXPECT_EQ(getEventFlag(kEventFlagClear), 1);
    EXPECT_EQ(hooks.log[1], "entry 0");
}

TEST_F(SaveDataManagerGameTest, EnsureModeManagerAdoptsAManagerOnlyWithoutAnOwner) {
    storeFieldSavePoint(position(12));
    {
        SaveDataManager owned(fakeManager(), UserDataKindList{}, UserDataKindList{});
        EXPECT_EQ(owned.ensureModeManager(), 1);
        // "create" is absent: with an owner present no manager is asked for.
        EXPECT_EQ(hooks.log, (std::vector<std::string>{"loading on", "entry 0", "start"}));
        EXPECT_EQ(hooks.startedOn, fakeManager());
    }
    {
        hooks.log.clear();
        // A second token gives an address different from fakeManager(), so the checks can tell the
        // adopted manager from the usual one.
        int otherToken = 0;
        hooks.created = reinterpret_cast<GameModeManager*>(&otherToken);
        SaveDataManager ownerless(nullptr, UserDataKindList{}, UserDataKindList{});
        EXPECT_EQ(ownerless.ensureModeManager(), 1);
        EXPECT_EQ(ownerless.owner(), hooks.created);
        EXPECT_EQ(hooks.log.front(), "create");
        EXPECT_EQ(hooks.startedOn, hooks.created);
    }
    {
        // No manager to be had: the game state is still prepared, nothing is started.
        hooks.log.clear();
        hooks.created = nullptr;
        SaveDataManager ownerless(nullptr, UserDataKindList{}, UserDataKindList{});
        EXPECT_EQ(ownerless.ensureModeManager(), 1);
        // `startedOn` still holds the previous block's pointer, so it is the missing "start" in
        // the log that shows nothing was started.
        EXPECT_EQ(hooks.log, (std::vector<std::string>{"create", "loading on", "entry 0"}));
    }
}

TEST_F(SaveDataManagerGameTest, TheSaveTitleHoldsPlacePlayTimeAndLocalTime) {
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds, so the
    // 3 after the month is a weekday and does not appear in the date text.
    const win32::SYSTEMTIME saved{2015, 7, 3, 29, 9, 5, 3, 250};
    ASSERT_TRUE(win32::setLocalTime(&saved));
    SaveDataManager manager(nullptr, UserDataKindList{}, UserDataKindList{});

    struct Case {
        const char* name;
        std::int32_t kind;  // 0 field, 1 world map, -1 none
        std::int32_t index;
        std::int32_t seconds;
        const char* place;
        const char* playTime;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. 3600000 seconds are 1000 hours: `%03d`
    // sets a minimum width, so the hours grow to four digits instead of being cut.
    const Case cases[] = {
        {"field map", 0, 12, 3725, "Old Mill", "Play Time: 001:02:05"},
        {"unknown field map", 0, 400, 0, "", "Play Time: 000:00:00"},
        {"world-map place", 1, 3, 359999, "Crossroads", "Play Time: 099:59:59"},
        {"over 999 hours", 1, 7, 3600000, "", "Play Time: 1000:00:00"},
        {"new game", -1, 0, 59, "", "Play Time: 000:00:59"},
    };
    for (const Case& c : cases) {
        resetGlobalBlock();
        if (c.kind == 0) storeFieldSavePoint(position(c.index));
        if (c.kind == 1) storeSavePointRecord(position(c.index));
        // A leftover text shows that the place is overwritten even when there is no name to put
        // there.
        setInfoPlace("stale");
        setPlaySeconds(c.seconds);
        manager.buildSaveTitle();
        EXPECT_STREQ(infoPlace(), c.place) << c.name;
        EXPECT_STREQ(infoPlayTime(), c.playTime) << c.name;
    }
    EXPECT_STREQ(infoSaveDateText(), "2015/07/29/ 09:05:03");
    const SaveTime time = infoSaveTime();
    EXPECT_EQ(time.year, 2015);
    EXPECT_EQ(time.day, 29);
    // The milliseconds are missing from the date text but kept in the time record.
    EXPECT_EQ(time.milliseconds, 250);
}

TEST_F(SaveDataManagerGameTest, ASaveRefreshesTheSummaryFirst) {
    storeFieldSavePoint(position(12));
    setPlaySeconds(61);
    SaveDataManager manager(nullptr, UserDataKindList{}, UserDataKindList{});
    // With empty kind lists there are no blocks to write, yet the call succeeds and the summary is
    // still filled.
    EXPECT_EQ(manager.prepareUserSave(), 0);
    EXPECT_STREQ(infoPlace(), "Old Mill");
    EXPECT_STREQ(infoPlayTime(), "Play Time: 000:01:01");

    // A place text longer than the record is cut, still ending with a NUL.
    const std::string longText(3000, 'x');
    setInfoPlace(longText.c_str());
    EXPECT_EQ(std::string(infoPlace()), longText.substr(0, kSummaryTextSize - 1));
    clearInfo();
    EXPECT_STREQ(infoSaveDateText(), "");
}

}  // namespace
