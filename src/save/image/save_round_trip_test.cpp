// A whole game through the save-data manager: every group changed, saved, reset by a new game
// and loaded comes back block by block; the user image holds its 30 blocks in list order.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/memory/byte_buffer.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "save/achievement/achievement_records.h"
#include "save/image/music_pack_services.h"
#include "save/image/save_data_hooks.h"
#include "save/image/save_data_manager.h"
#include "save/image/user_data_kinds.h"
#include "save/state/bonus_state.h"
#include "save/state/event_state.h"
#include "save/state/field_effects.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"
#include "save/state/global_state.h"
#include "save/state/library_state.h"
#include "save/state/mix_state.h"
#include "save/state/music_selection.h"
#include "save/state/new_game_reset.h"
#include "save/state/quest_state.h"
#include "save/state/recipe_idea_copy.h"
#include "save/state/save_summary.h"
#include "save/state/shop_state.h"
#include "save/state/unlock_sets.h"
#include "save/state/user_data_dollmake.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "save/state/user_data_rumor.h"
#include "save/state/world_state.h"
#include "testing/engine_heaps.h"

namespace {

// Every music pack is installed, so saved selections stay on load.
class RoundTripPacks : public MusicPackServices {
public:
    std::int32_t packCount() override { return 32; }
    bool hasPack(std::int32_t) override { return true; }
};

// The top-level blocks of an image by key, each as its bytes.
std::map<std::string, std::vector<std::uint8_t>> roundTripBlocks(const ByteBuffer& image,
                                                                 std::vector<std::string>& keys) {
    // The walk decodes the framing itself rather than through SaveImageCursor. The keys vector
    // keeps the image order, which the map, sorted by key, loses.
    std::map<std::string, std::vector<std::uint8_t>> blocks;
    keys.clear();
    std::uint32_t at = kSaveImageHeaderSize;
    const std::uint8_t* data = image.getData();
    while (at + 4 <= image.getLength()) {
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i) size |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
        // A zero size is the padding behind the last block; without this stop the loop would never
        // advance.
        if (size == 0 || at + size > image.getLength()) break;
        const std::string key(reinterpret_cast<const char*>(data + at + 4));
        keys.push_back(key);
        // The size field and key are kept with the items, so a change in length shows up too.
        blocks[key].assign(data + at, data + at + size);
        at += size;
    }
    return blocks;
}

// One change in every group that a user kind saves.
void changeEveryGroup() {
    // Each block must end up different from a new game's, so a value set here has to differ from
    // its reset value. A new user kind needs a change here and a higher block count in the test
    // below.
    setEventExecuted(21, true);  // the play-go byte follows event 21
    setEventExecuted(40, true);
    setEventFlag(20, 7);
    setItemKnowledge(5, 3, true);
    setMoney(1234);
    getPartyData(3)->exp = 999;
    addCollectCount(3);
    setFieldMapBit(5, 1, 2, true);
    setFriendGiftPresented(2, 1);
    getLibraryClip(4)->byte0 = 3;
    setNewItemThreshold(7);
    setPlaySeconds(4000);
    setEffectVisible(3, false);
    setEventCheck();
    setCalendarDay(77);
    setGlobalWord(13, 55);
    setMixExp(0, 300);
    getExploreUnit(1)->itemId = 12;
    setRouteKnowledge(3, 2);
    setBattleExpBonus(9);
    unlockSetsBlock().movie[0] = 0x05;
    addMusicSelection(2, 1, 0);
    setGoodsStock(1, 2, 33);
    setQuestPoint(12.5f);
    markMixRecipeEffectFound(4, 1);
    setAchievementValue(10, 0, 5);
    userDataPartyValues().grow.accumulator[2] = 77;
    setSavedRecipeIdeaState(3, 2);
    setRumorStatus(5, 1);
    setDollParameter(1, 9);
    setEventManagementState(4, 2);
    setInfoPlace("Old Mill");
}

class SaveRoundTripTest : public ::testing::Test {
protected:
    SaveRoundTripTest() {
        // The body runs after heaps and packs are built, so the set-up has its heaps and the
        // registered object exists.
        setMusicPackServices(&packs);
        setupItemBoxes();
        clearAllUserData(true);
    }
    ~SaveRoundTripTest() override {
        clearAllUserData(true);
        clearInfo();
        // The pointer is taken back before packs is destroyed; it would otherwise dangle once this
        // test ends.
        setMusicPackServices(nullptr);
        // Lookups may have made the item tables in this test's heaps, which go next.
        vantor::ItemData::destroy();
    }

    // Declared first, so it is destroyed last, after the destructor body and packs. 16u << 20 is
    // 16 MiB.
    z64test::ScopedEngineHeaps heaps{16u << 20};
    RoundTripPacks packs;
};

TEST_F(SaveRoundTripTest, AChangedGameComesBackWholeAfterANewGame) {
    SaveDataManager manager(nullptr);
    // This first image is the baseline that shows each group really changed.
    ASSERT_EQ(manager.serialize(false), 0);
    std::vector<std::string> keys;
    const auto fresh = roundTripBlocks(manager.userImage(), keys);

    changeEveryGroup();
    ASSERT_EQ(manager.serialize(false), 0);
    const auto changed = roundTripBlocks(manager.userImage(), keys);
    // Asserted before the loop, which keeps i within 0 to 29 where it also indexes kinds.
    ASSERT_EQ(keys.size(), 30u);
    const UserDataKindList& kinds = manager.userKinds();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i], kinds[i]->keyName()) << i;
        // Every group changed, so every block differs from a new game's.
        EXPECT_NE(changed.at(keys[i]), fresh.at(keys[i])) << keys[i];
    }
    // Copied out so that the load below starts from fixed bytes, whatever happens to the manager's
    // own buffer in between.
    const std::vector<std::uint8_t> saved(
        manager.userImage().getData(),
        manager.userImage().getData() + manager.userImage().getLength());

    // The state goes back to a new game's before the load, so the values checked afterwards must
    // come from the saved bytes.
    clearAllUserData(true);
    clearInfo();
    // The length is set before the copy, so the buffer covers all the saved bytes.
    ASSERT_TRUE(manager.userImage().setLength(static_cast<std::uint32_t>(saved.size()), 0));
    std::copy(saved.begin(), saved.end(), manager.userImage().getData());
    ASSERT_EQ(manager.deserialize(false), 0);
    EXPECT_EQ(getMoney(), 1234);
    EXPECT_STREQ(infoPlace(), "Old Mill");

    // Saving again turns the loaded state into blocks that can be compared. A group that was not
    // restored would write its new-game block, which the loop above has shown to differ.
    ASSERT_EQ(manager.serialize(false), 0);
    const auto loaded = roundTripBlocks(manager.userImage(), keys);
    ASSERT_EQ(keys.size(), 30u);
    // Wrapping the comparison in EXPECT_TRUE makes a failure print the key instead of both byte
    // vectors.
    for (const std::string& key : keys) EXPECT_TRUE(loaded.at(key) == changed.at(key)) << key;
}

}  // namespace
