// The entry's save-data hooks: the save-slot screen is queued on layer 0 of the owner with its
// direction, image and requester, the result flags of its direction are cleared, a loaded game
// starts on a mode manager, the summary's place texts come from the field and world map, and the
// installed hooks reach the manager.
#include "save/image/save_data_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/entry/item_world_services.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/last_location.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/manager_list.h"
#include "event/chara/player_chara_list.h"
#include "field/data/fm_data_infomation.h"
#include "save/image/save_data_manager.h"
#include "save/state/event_state.h"
#include "testing/engine_heaps.h"
#include "widgets/screen/advertise_core.h"
#include "worldmap/world_place.h"

namespace {

// Runs the save-data hooks against a real mode manager whose create hook records each request and
// answers no mode. The screen and start hooks only queue their work, so a test calls
// processRequests() before it reads what was recorded. The result flags are shared by the whole
// process, so the fixture clears them before and after each test. Tests that touch other global
// state, such as place records or the entry kind, put it back themselves.
class SaveHooksEntryTest : public ::testing::Test {
protected:
    SaveHooksEntryTest() {
        clearSaveResultFlags();
        manager.setCreateHook([this](GameModeManager&, const GAMEMODE_CREATE_DATA& data) {
            requests.push_back({data.type, data.saveFlag});
            seen.push_back(data);
            return static_cast<IGameMode*>(nullptr);
        });
    }
    ~SaveHooksEntryTest() override { clearSaveResultFlags(); }

    struct SeenRequest {
        std::int32_t type;
        bool load;
    };

    // Declared before the manager, so the heaps exist when it is built and are torn down after it.
    z64test::ScopedEngineHeaps heaps{16u << 20};
    GameModeManager manager;
    std::vector<SeenRequest> requests;
    std::vector<GAMEMODE_CREATE_DATA> seen;
};

TEST_F(SaveHooksEntryTest, SaveSlotsAreQueuedOnLayerZeroWithTheirDirection) {
    SaveDataHooksImpl hooks;
    SaveImagePair pair;
    // All four flags start raised to show which pair each call clears: the save leaves 1 + 1 = 2
    // on the load side, and the load then brings that to 0.
    saveWrittenFlag = saveCancelledFlag = imageLoadedFlag = loadCancelledFlag = 1;

    EXPECT_EQ(hooks.openSaveSlotsForSave(pair, true, &manager), 0);
    EXPECT_EQ(saveWrittenFlag + saveCancelledFlag, 0);
    EXPECT_EQ(imageLoadedFlag + loadCancelledFlag, 2);
    EXPECT_EQ(hooks.openSaveSlotsForLoad(pair, &manager), 0);
    EXPECT_EQ(imageLoadedFlag + loadCancelledFlag, 0);
    EXPECT_EQ(manager.pendingRequests(0), 2u);
    EXPECT_EQ(manager.pendingRequests(1), 0u);

    manager.processRequests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].type, GAME_MODE_TYPE_INFO_STDSAVELOAD);
    EXPECT_FALSE(requests[0].load);
    EXPECT_EQ(requests[1].type, GAME_MODE_TYPE_INFO_STDSAVELOAD);
    EXPECT_TRUE(requests[1].load);
    ByteBuffer image;
    // The image pointer travels in saveValueA and the address of the pair itself in saveValueB, so
    // the pair must stay alive while the request is in use. The list is not cleared in between,
    // which puts this third request at index 2.
    pair.user = &image;
    EXPECT_EQ(hooks.openSaveSlotsForLoad(pair, &manager), 0);
    manager.processRequests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].saveValueA, &image);
    EXPECT_EQ(seen[2].saveValueB, reinterpret_cast<std::intptr_t>(&pair));

    // Without an owner there is no screen to ask.
    EXPECT_LT(hooks.openSaveSlotsForLoad(pair, nullptr), 0);
}

TEST_F(SaveHooksEntryTest, ALoadOpenedAfterACancelledOneDoesNotReportTheOldCancel) {
    const ScopedSaveDataHooks installed;
    SaveDataManager saves(&manager);
    // Stands for a cancel left by an earlier screen. Opening the load lowers the flag, so poll()
    // answers 999 here and 4 only once the flag is raised again.
    loadCancelledFlag = 1;
    ASSERT_EQ(saves.loadUser(), 0);
    EXPECT_EQ(saves.poll(), 999);
    // The screen's own cancel is reported.
    loadCancelledFlag = 1;
    EXPECT_EQ(saves.poll(), 4);
}

TEST_F(SaveHooksEntryTest, TheInstalledHooksServeTheManager) {
    {
        const ScopedSaveDataHooks installed;
        EXPECT_TRUE(saveDataHooksInstalled());
        SaveDataManager saves(&manager);
        EXPECT_EQ(saves.loadUser(), 0);
        // The queued request shows that loadUser() went through the installed hook to the owner
        // given to the constructor.
        EXPECT_EQ(manager.pendingRequests(0), 1u);
        SaveDataManager ownerless(nullptr);
        EXPECT_EQ(ownerless.save(false), -10);
    }
    EXPECT_FALSE(saveDataHooksInstalled());
}

TEST_F(SaveHooksEntryTest, ALoadedGameClearsLayerZeroAndPushesItsStart) {
    SaveDataHooksImpl hooks;
    (new AdvertiseCore())->start(0, true, AdvertiseCore::kDefaultInterval);
    // The first value of a start picks the mode: 0 the field map, 1 the world map, and -1 neither,
    // in which case the create data's type is -1.
    struct Case {
        const char* name;
        LoadedGameStart start;
        std::int32_t type;
    };
    const Case cases[] = {
        {"field", {0, 12, {1, 2, 3, 4, 5}, 6}, GAME_MODE_TYPE_INFO_FIELDMAP},
        {"world map", {1, 3, {7, 8, 9, 10, 11}, 2}, GAME_MODE_TYPE_INFO_WORLDMAP},
        {"no position", {-1, 0, {0, 0, 0, 0, 0}, 0}, -1},
    };
    for (const Case& c : cases) {
        seen.clear();
        hooks.startLoadedGame(&manager, c.start);
        // Two requests are queued for each start but only one reaches the create hook, because the
        // other clears the layer.
        EXPECT_EQ(manager.pendingRequests(0), 2u) << c.name;
        manager.processRequests();
        ASSERT_EQ(seen.size(), 1u) << c.name;
        const GAMEMODE_CREATE_DATA& data = seen[0];
        EXPECT_EQ(data.type, c.type) << c.name;
        if (c.type == -1) continue;
        EXPECT_EQ(data.fieldEntry.mapIndex, c.start.mapIndex) << c.name;
        for (int i = 0; i < 5; ++i) EXPECT_EQ(data.fieldEntry.words[i], c.start.words[i]) << c.name;
        EXPECT_EQ(data.fieldEntry.mode, c.start.mode) << c.name;
        // On the world map the second and last values of the start, here 3 and 2, also become the
        // world point.
        if (c.type == GAME_MODE_TYPE_INFO_WORLDMAP) {
            EXPECT_EQ(data.worldPoint, (IntPair{3, 2})) << c.name;
        }
    }
    // Starting a loaded game also acts on the advertise core begun above: its repeat is off and
    // its group is -1 afterwards.
    EXPECT_FALSE(AdvertiseCore::instance()->repeat());
    EXPECT_EQ(AdvertiseCore::instance()->group(), -1);
    delete AdvertiseCore::instance();

    hooks.setFieldEntryKind(3);
    EXPECT_EQ(getFieldEntryKind(), 3);
    // The entry kind outlives the hooks object, so it is set back to 0 for later tests.
    hooks.setFieldEntryKind(0);
    // Without a manager nothing is queued anywhere.
    hooks.startLoadedGame(nullptr, cases[0].start);
    EXPECT_EQ(manager.pendingRequests(0), 0u);
}

TEST_F(SaveHooksEntryTest, AdoptedManagersLiveUntilShutdownReleasesThem) {
    SaveDataHooksImpl hooks;
    GameModeManager* adopted = hooks.createModeManager();
    ASSERT_NE(adopted, nullptr);
    // The adopted manager takes over as the current sequence; once it is released, the fixture's
    // own manager is current again.
    EXPECT_EQ(currentSequence(), adopted);
    EXPECT_EQ(adoptedGameModeManagers(), 1u);
    releaseAdoptedGameModeManagers();
    EXPECT_EQ(adoptedGameModeManagers(), 0u);
    EXPECT_EQ(currentSequence(), &manager);
}

TEST_F(SaveHooksEntryTest, PlaceTextsComeFromTheFieldMapsAndWorldPlaces) {
    SaveDataHooksImpl hooks;
    // Index 20 is valid, yet the answer is null until an FMDataInfomation exists.
    EXPECT_EQ(hooks.fieldMapName(20), nullptr);  // no table
    FMDataInfomation fieldMaps;
    fieldMaps.load();
    // Event 40 chooses between the two texts of place 3: the first until it has been executed, the
    // second afterwards.
    setWorldPlaceRecord(3, WorldPlaceRecord{40, {"Crossroads", "Burnt Crossroads"}});
    resetEventProgress();

    ASSERT_NE(hooks.fieldMapName(20), nullptr);
    EXPECT_EQ(hooks.fieldMapName(20), fieldMaps.getMapInfo(20)->name);
    EXPECT_STREQ(hooks.fieldMapName(0), fieldMaps.getMapInfo(0)->name);
    EXPECT_EQ(hooks.fieldMapName(-1), nullptr);
    // The count is one past the last index, so it answers null just as -1 does.
    EXPECT_EQ(hooks.fieldMapName(kFieldMapCount), nullptr);
    EXPECT_STREQ(hooks.worldPlaceText(3), "Crossroads");
    setEventExecuted(40, true, -1);
    EXPECT_STREQ(hooks.worldPlaceText(3), "Burnt Crossroads");
    EXPECT_EQ(hooks.worldPlaceText(-1), nullptr);
    EXPECT_EQ(hooks.worldPlaceText(kWorldPlaceCount), nullptr);

    clearWorldPlaceRecords();
    resetEventProgress();
}

TEST_F(SaveHooksEntryTest, AppliedLoadsEmptyThePlayerCharacterList) {
    SaveDataHooksImpl hooks;
    // The second argument differs between the two entries, so the reset is shown to drop both
    // sorts.
    addPlayerChara(1, false);
    addPlayerChara(2, true);
    hooks.resetPlayerCharaList();
    EXPECT_EQ(playerCharaCount(), 0u);
}

}  // namespace
