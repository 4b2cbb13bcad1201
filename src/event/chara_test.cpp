// The game's characters: one per character id shared by its holders, deleted at the last
// release or when the registries are emptied, their place, turn and motions, and their receiver.
#include "event/chara.h"

#include <gtest/gtest.h>

#include <string>

#include "event/chara/player_chara_list.h"
#include "event/chara_services.h"
#include "testing/engine_heaps.h"

namespace {

class GameCharaTest : public ::testing::Test {
protected:
    void SetUp() override { clearCharaRegistryLog(); }
    void TearDown() override {
        emptyAllCharaRegistries();
        clearCharaRegistryLog();
    }
};

TEST_F(GameCharaTest, OneCharaPerIdSharedByItsHoldersUntilTheLastRelease) {
    Chara* first = acquireChara(3, nullptr);
    ASSERT_NE(first, nullptr);
    Chara* second = acquireChara(3, nullptr, 0, -1, 0);
    Chara* other = acquireChara(4, nullptr);
    EXPECT_EQ(second, first);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(first->charaId(), 3);
    EXPECT_EQ(charaHolders(3), 2);
    EXPECT_EQ(liveCharaCount(), 2u);
    EXPECT_EQ(acquireChara(-1, nullptr), nullptr);
    EXPECT_EQ(liveCharaCount(), 2u);

    releaseChara(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(charaHolders(3), 1);
    releaseChara(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(charaHolders(3), 0);
    EXPECT_EQ(liveCharaCount(), 1u);

    // A character that was not acquired, and a null handle, are only cleared.
    Chara stranger(9);
    Chara* foreign = &stranger;
    releaseChara(foreign);
    EXPECT_EQ(foreign, nullptr);
    releaseChara(foreign);
    EXPECT_EQ(liveCharaCount(), 1u);

    // A new acquire after the last release makes a fresh character.
    Chara* again = acquireChara(3, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(charaHolders(3), 1);
    releaseChara(again);
    releaseChara(other);
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(GameCharaTest, EmptyingTheRegistriesDeletesEveryCharaStillHeld) {
    Chara* a = acquireChara(0, nullptr);
    acquireChara(0, nullptr);
    acquireChara(7, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(liveCharaCount(), 2u);

    emptyAllCharaRegistries();
    EXPECT_EQ(liveCharaCount(), 0u);
    EXPECT_EQ(charaHolders(0), 0);
    EXPECT_EQ(charaRegistryLog(), std::vector<std::string>{"empty all"});
    // The old handle is stale: releasing it only clears it.
    releaseChara(a);
    EXPECT_EQ(a, nullptr);
}

TEST_F(GameCharaTest, CharasComeFromTheDefaultHeapAndGoBeforeItRetires) {
    {
        z64test::ScopedEngineHeaps heaps(1u << 20);
        const std::size_t before = heaps.defaultHeap().getExactUsedSize();
        Chara* chara = acquireChara(5, nullptr);
        ASSERT_NE(chara, nullptr);
        EXPECT_GE(heaps.defaultHeap().getExactUsedSize(), before + sizeof(Chara));
        // Still held when the heaps go: the character is deleted while its heap is intact.
    }
    EXPECT_EQ(liveCharaCount(), 0u);
}

TEST_F(GameCharaTest, PlaceTurnMotionsAndRawMotionArguments) {
    Chara* chara = acquireChara(2, nullptr);
    ASSERT_NE(chara, nullptr);
    chara->moved = false;
    chara->setPosition({4249.0f, 6.0f, 5344.0f, 0.0f});
    EXPECT_TRUE(chara->moved);
    EXPECT_FLOAT_EQ(chara->position().x, 4249.0f);
    EXPECT_FLOAT_EQ(chara->transforms[0].translation.z, 5344.0f);
    chara->setYaw(-2.1642082f);
    EXPECT_FLOAT_EQ(chara->transforms[0].rotation.y, -2.1642082f);
    EXPECT_FLOAT_EQ(chara->yaw(), -2.1642082f);

    EXPECT_EQ(chara->currentMotion(), -1);
    chara->playMotion(47, 0, 0);
    EXPECT_EQ(chara->currentMotion(), 47);

    playCharaMotionRaw(chara, 0, -1.0f, -1.0f, -1.0f, true, 1.0f);
    EXPECT_EQ(chara->rawMotion.motion, 0);
    EXPECT_FLOAT_EQ(chara->rawMotion.blendTime, -1.0f);
    EXPECT_FLOAT_EQ(chara->rawMotion.start, -1.0f);
    EXPECT_FLOAT_EQ(chara->rawMotion.end, -1.0f);
    EXPECT_TRUE(chara->rawMotion.loop);
    EXPECT_FLOAT_EQ(chara->rawMotion.speed, 1.0f);
    playCharaMotionRaw(nullptr, 3, 0.0f, 0.0f, 0.0f, false, 1.0f);

    // Without resources a frame changes nothing and touches no scene.
    chara->step(0.5f);
    EXPECT_FALSE(chara->active);
    releaseChara(chara);
}

TEST_F(GameCharaTest, TheReceiverTakesNoCommandYet) {
    Chara chara(1);
    EXPECT_EQ(chara.eventExec().chara, &chara);
    EventCommand cmd;
    cmd.push_back(0x74000003);
    EXPECT_FALSE(chara.eventExec().dispatchStart(cmd));
    EXPECT_TRUE(chara.eventExec().queue.isEmpty());
}

}  // namespace
