// The entry's save-data hooks: the save-slot screen is queued on layer 0 of the owner with its
// direction, the result flags of its direction are cleared, and the installed hooks reach the
// manager.
#include "save/image/save_data_hooks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/entry/item_world_services.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "save/image/save_data_manager.h"
#include "testing/engine_heaps.h"

namespace {

class SaveHooksEntryTest : public ::testing::Test {
protected:
    SaveHooksEntryTest() {
        clearSaveResultFlags();
        manager.setCreateHook([this](GameModeManager&, const GAMEMODE_CREATE_DATA& data) {
            requests.push_back({data.type, data.saveFlag});
            return static_cast<IGameMode*>(nullptr);
        });
    }
    ~SaveHooksEntryTest() override { clearSaveResultFlags(); }

    struct SeenRequest {
        std::int32_t type;
        bool load;
    };

    z64test::ScopedEngineHeaps heaps{16u << 20};
    GameModeManager manager;
    std::vector<SeenRequest> requests;
};

TEST_F(SaveHooksEntryTest, SaveSlotsAreQueuedOnLayerZeroWithTheirDirection) {
    SaveDataHooksImpl hooks;
    SaveImagePair pair;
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

    // Without an owner there is no screen to ask.
    EXPECT_LT(hooks.openSaveSlotsForLoad(pair, nullptr), 0);
}

TEST_F(SaveHooksEntryTest, TheInstalledHooksServeTheManager) {
    {
        const ScopedSaveDataHooks installed;
        EXPECT_TRUE(saveDataHooksInstalled());
        SaveDataManager saves(&manager);
        EXPECT_EQ(saves.loadUser(), 0);
        EXPECT_EQ(manager.pendingRequests(0), 1u);
        SaveDataManager ownerless(nullptr);
        EXPECT_EQ(ownerless.save(false), -10);
    }
    EXPECT_FALSE(saveDataHooksInstalled());
}

}  // namespace
