// The character registry: list 0 holds the player, list 1 the other party members of the first
// four roster slots; registered characters are reused and only reset on release, any other is
// deleted; lists are built now or later, emptied, and let go of after a load.
#include "event/chara/chara_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "event/chara/chara_weapon_holder.h"
#include "event/chara/player_chara_list.h"
#include "event/chara_debug.h"
#include "scene/services/scene_queries.h"

namespace chara_registry_test {

std::int32_t g_player = 1;
std::int32_t g_roster[12];
bool g_quitting = false;

std::int32_t scriptedPlayer() { return g_player; }
void scriptedRoster(std::int32_t out[12]) { std::copy(g_roster, g_roster + 12, out); }
bool scriptedQuitting() { return g_quitting; }

// A scene pointer the characters only pass on: without a model nothing reads it.
mgfx::CScene* fakeScene() {
    static std::max_align_t storage;
    return reinterpret_cast<mgfx::CScene*>(&storage);
}

std::vector<std::int32_t> idsOf(std::int32_t list) {
    std::vector<std::int32_t> ids;
    for (const Chara* chara : charaRegistryList(list)->charas) ids.push_back(chara->charaId);
    return ids;
}

class CharaRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        CharaDataTable::destroy();
        g_player = 1;
        g_quitting = false;
        std::fill(std::begin(g_roster), std::end(g_roster), -1);
        setCharaRegistrySources(&scriptedPlayer, &scriptedRoster);
        ASSERT_TRUE(createCharaRegistry());
    }
    void TearDown() override {
        vantor::setSceneQueries(nullptr, nullptr);
        destroyCharaRegistry();
        setCharaRegistrySources(nullptr, nullptr);
        EXPECT_EQ(liveCharaCount(), 0u);
        CharaDataTable::destroy();
    }
    void setRoster(std::initializer_list<std::int32_t> slots) {
        std::copy(slots.begin(), slots.end(), g_roster);
    }
};

TEST(CharaRegistrySetUp, MakesBothListsOnceAndTheReleaseFreesThem) {
    EXPECT_EQ(charaRegistryList(0), nullptr);
    ASSERT_TRUE(createCharaRegistry());
    CharaRegistryList* player = charaRegistryList(0);
    CharaRegistryList* party = charaRegistryList(1);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(party, nullptr);
    EXPECT_NE(player, party);
    EXPECT_EQ(charaRegistryList(2), nullptr);
    EXPECT_EQ(charaRegistryList(-1), nullptr);

    // A second set-up keeps the lists and clears their flags.
    party->buildLater = true;
    ASSERT_TRUE(createCharaRegistry());
    EXPECT_EQ(charaRegistryList(1), party);
    EXPECT_FALSE(party->buildLater);

    destroyCharaRegistry();
    EXPECT_EQ(charaRegistryList(0), nullptr);
    destroyCharaRegistry();  // nothing left to free
    // Without lists nothing is registered and a player acquire is a plain one.
    Chara* chara = acquireChara(g_player, nullptr);
    ASSERT_NE(chara, nullptr);
    EXPECT_FALSE(isCharaRegistered(g_player));
    releaseChara(chara);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(CharaRegistryTest, AcquiringThePlayerFillsListZeroAndReusesItsChara) {
    Chara* first = acquireChara(1, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(idsOf(0), std::vector<std::int32_t>{1});
    EXPECT_EQ(charaRegistryList(0)->charas[0], first);
    Chara* second = acquireChara(1, nullptr);
    EXPECT_EQ(second, first);
    // The extended acquire without the player entry finds the registered one as well.
    Chara* extended = acquireCharaEx(0, true, 1, nullptr, 0, -1, false);
    EXPECT_EQ(extended, first);
    EXPECT_EQ(liveCharaCount(), 1u);

    for (Chara** handle : {&first, &second, &extended}) {
        releaseChara(*handle);
        EXPECT_EQ(*handle, nullptr);
    }
    EXPECT_EQ(liveCharaCount(), 1u);
    EXPECT_TRUE(isCharaRegistered(1));

    // With list 0 empty and no player entry allowed, the player's Chara is a plain one.
    emptyCharaRegistry(0);
    EXPECT_EQ(liveCharaCount(), 0u);
    Chara* plain = acquireCharaEx(0, true, 1, nullptr, 0, -1, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(charaRegistryList(0)->size(), 0u);
    releaseChara(plain);
    EXPECT_EQ(liveCharaCount(), 0u);
    EXPECT_EQ(acquireChara(-1, nullptr), nullptr);
}

TEST_F(CharaRegistryTest, ReleaseKeepsOnlyTheVeryObjectOfAList) {
    Chara* registered = acquireChara(1, nullptr);
    ASSERT_NE(registered, nullptr);
    registered->attachmentsReady = 1;
    registered->visible = false;
    registered->setPosition(Vector4{5.0f, 0.0f, 0.0f, 0.0f});
    Chara* handle = registered;
    releaseChara(handle);
    EXPECT_EQ(handle, nullptr);
    // Reset for reuse, still in its list.
    EXPECT_EQ(registered->attachmentsReady, 0);
    EXPECT_TRUE(registered->visible);
    EXPECT_FLOAT_EQ(registered->position().x, 0.0f);
    EXPECT_EQ(charaRegistryList(0)->charas[0], registered);

    // Another Chara of the registered id is its holder's: deleted, not reset and leaked.
    Chara* twin = createChara(0, 1, -1, nullptr, -1, -1, true);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(charaHolders(1), 2);
    releaseChara(twin);
    EXPECT_EQ(twin, nullptr);
    EXPECT_EQ(charaHolders(1), 1);
    EXPECT_EQ(liveCharaCount(), 1u);

    // Any other character is deleted; one the factory did not make is only cleared.
    Chara* other = acquireChara(7, nullptr);
    EXPECT_EQ(liveCharaCount(), 2u);
    releaseChara(other);
    EXPECT_EQ(liveCharaCount(), 1u);
    Chara stranger(7);
    Chara* foreign = &stranger;
    releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    Chara* none = nullptr;
    releaseChara(none);
}

TEST_F(CharaRegistryTest, PreparingBuildsNowOrLaterAndRebuildingFillsTheMarkedLists) {
    // Slot 4 and beyond are not read; the player, ids above 8 and gaps are skipped.
    setRoster({1, 3, 12, -1, 5, 7});
    prepareCharaRegistry(1, 0, 0);
    EXPECT_EQ(idsOf(1), std::vector<std::int32_t>{3});
    setRoster({3, 3, 12, 5, 7});
    prepareCharaRegistry(1, 0, 0);
    EXPECT_EQ(idsOf(1), (std::vector<std::int32_t>{3, 5}));
    ASSERT_NE(findRegisteredChara(5), nullptr);
    EXPECT_EQ(lastFoundCharaList(), 1);
    // Party members get no first update and no attachments here.
    for (const Chara* chara : charaRegistryList(1)->charas) EXPECT_EQ(chara->attachmentsReady, 0);

    // A filled list 1 is deleted and made anew.
    for (Chara* chara : charaRegistryList(1)->charas) chara->eventWord = 77;
    prepareCharaRegistry(1, 0, 0);
    EXPECT_EQ(idsOf(1), (std::vector<std::int32_t>{3, 5}));
    for (const Chara* chara : charaRegistryList(1)->charas) EXPECT_EQ(chara->eventWord, 0);
    EXPECT_EQ(liveCharaCount(), 2u);

    // A filled list 0 is kept.
    prepareCharaRegistry(0, 0, 0);
    ASSERT_EQ(idsOf(0), std::vector<std::int32_t>{1});
    Chara* player = charaRegistryList(0)->charas[0];
    player->eventWord = 78;
    prepareCharaRegistry(0, 0, 0);
    ASSERT_EQ(charaRegistryList(0)->size(), 1u);
    EXPECT_EQ(charaRegistryList(0)->charas[0]->eventWord, 78);
    ASSERT_NE(findRegisteredChara(1), nullptr);
    EXPECT_EQ(lastFoundCharaList(), 0);
    // A failed find leaves the last list as it was.
    EXPECT_EQ(findRegisteredChara(40), nullptr);
    EXPECT_EQ(lastFoundCharaList(), 0);

    // Only when empty: a filled list is left alone, an empty one is marked for later.
    prepareCharaRegistry(1, 1, 1);
    EXPECT_FALSE(charaRegistryList(1)->buildLater);
    EXPECT_EQ(idsOf(1), (std::vector<std::int32_t>{3, 5}));
    emptyCharaRegistry(1);
    EXPECT_EQ(liveCharaCount(), 1u);
    prepareCharaRegistry(1, 1, 1);
    EXPECT_TRUE(charaRegistryList(1)->buildLater);
    EXPECT_TRUE(idsOf(1).empty());
    rebuildCharaRegistry();
    EXPECT_FALSE(charaRegistryList(1)->buildLater);
    EXPECT_EQ(idsOf(1), (std::vector<std::int32_t>{3, 5}));
    rebuildCharaRegistry();  // nothing marked
    EXPECT_EQ(liveCharaCount(), 3u);

    // Deferred builds; a roster of the player alone leaves list 1 empty.
    setRoster({1, -1, 1, -1});
    prepareCharaRegistry(1, 1, 0);
    EXPECT_EQ(idsOf(1).size(), 2u);
    rebuildCharaRegistry();
    EXPECT_TRUE(idsOf(1).empty());
    EXPECT_EQ(charaRegistryLog().back(), "prepare 1 1");

    // While quitting list 1 stops filling.
    setRoster({2, 3, 4, 5});
    g_quitting = true;
    vantor::setSceneQueries(&scriptedQuitting, nullptr);
    prepareCharaRegistry(1, 0, 0);
    EXPECT_TRUE(idsOf(1).empty());

    emptyAllCharaRegistries();
    EXPECT_EQ(liveCharaCount(), 0u);
    EXPECT_EQ(charaRegistryList(0)->size(), 0u);
}

TEST_F(CharaRegistryTest, ResettingThePlayerListHandsASetUpCharaToItsHolder) {
    Chara* player = acquireChara(1, fakeScene());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->attachmentsReady, 1);
    resetPlayerCharaList();
    EXPECT_EQ(playerCharaCount(), 0u);
    EXPECT_EQ(liveCharaCount(), 1u);
    // No longer registered: the holder's release deletes it.
    releaseChara(player);
    EXPECT_EQ(liveCharaCount(), 0u);

    // Without attachments the list is emptied and its Chara deleted.
    addPlayerChara(1, false);
    EXPECT_EQ(playerCharaCount(), 1u);
    resetPlayerCharaList();
    EXPECT_EQ(playerCharaCount(), 0u);
    EXPECT_EQ(liveCharaCount(), 0u);
    resetPlayerCharaList();  // nothing to let go of
}

TEST_F(CharaRegistryTest, TheReusePathUpdatesIntoTheSceneAndIgnoresTheMotionSet) {
    Chara* player = acquireChara(1, nullptr, 0, -1, false);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->attachmentsReady, 0);  // no scene
    player->cullFlags = 3;

    // Deferred: no attachments, but the weapon number and the cull flag still change.
    EXPECT_EQ(acquireChara(1, fakeScene(), 2, 4, true), player);
    EXPECT_EQ(player->attachmentsReady, 0);
    EXPECT_EQ(player->weaponHolder->weaponNo(), 4);
    EXPECT_EQ(player->cullFlags, 2u);

    EXPECT_EQ(acquireChara(1, fakeScene(), 2, 6, false), player);
    EXPECT_EQ(player->attachmentsReady, 1);
    EXPECT_EQ(player->weaponHolder->weaponNo(), 6);
    EXPECT_EQ(acquireCharaSimple(1, 99, fakeScene(), 1, -1, false), player);
    EXPECT_EQ(player->weaponHolder->weaponNo(), -1);
    EXPECT_EQ(liveCharaCount(), 1u);
}

}  // namespace chara_registry_test
