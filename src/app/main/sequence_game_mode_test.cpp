// The game-mode sequences: the first mode exists when the constructor returns, an emptied layer 0
// asks for the sequence's pop, and the title and debug field sequences' first requests.
#include "app/main/sequence_game_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/framework/active_object_registry.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "camera/time/time_effect.h"
#include "event/chara/player_chara_list.h"
#include "field/modes/fm_core.h"
#include "widgets/screen/button_help.h"

namespace {

class GameModeSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { clearCharaRegistryLog(); }
    void TearDown() override {
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
    }
};

TEST_F(GameModeSequenceTest, TheTitleSequenceStartsOnTheTitle) {
    SequenceTitle title;
    GameModeManager* manager = title.getManager();
    ASSERT_NE(manager, nullptr);
    // The sequence's manager is the current one while it lives.
    EXPECT_EQ(currentSequence(), manager);
    IGameMode* first = manager->topMode(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), GAME_MODE_TYPE_INFO_TITLE);
    EXPECT_EQ(manager->pendingRequests(0), 0u);
    title.update(1.0f / 60.0f);
    EXPECT_EQ(title.request(), vantor::VNSequenceBase::REQUEST_NONE);
}

TEST_F(GameModeSequenceTest, AnEmptiedLayerZeroAsksForThePop) {
    SequenceGameMode sequence(GAME_MODE_TYPE_INFO_TOWNMAP);
    auto* mode = dynamic_cast<GameModeTownMap*>(sequence.getManager()->topMode(0));
    ASSERT_NE(mode, nullptr);
    sequence.update(1.0f / 60.0f);
    EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_NONE);
    mode->requestFinish();
    sequence.update(1.0f / 60.0f);
    EXPECT_TRUE(sequence.getManager()->isLayerEmpty(0));
    EXPECT_EQ(sequence.request(), vantor::VNSequenceBase::REQUEST_POP);

    // A sequence made without a type has no mode: its first update asks for the pop.
    SequenceGameMode empty;
    EXPECT_EQ(empty.getManager()->topMode(0), nullptr);
    empty.update(1.0f / 60.0f);
    EXPECT_EQ(empty.request(), vantor::VNSequenceBase::REQUEST_POP);
}

TEST_F(GameModeSequenceTest, TheDebugFieldSequenceStartsOnFieldMap228) {
    SequenceField field;
    auto* mode = dynamic_cast<FMCore*>(field.getManager()->topMode(0));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->entryRecord().mapIndex, SequenceField::kFieldMap);
    const std::vector<std::string>& log = charaRegistryLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "prepare 1 0"), log.end());
}

}  // namespace
