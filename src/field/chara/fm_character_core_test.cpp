// The character manager's player: the one it creates and owns, the one a test sets, placing
// and turning it, and the lookups by character id.
#include "field/chara/fm_character_core.h"

#include <gtest/gtest.h>

#include "field/chara/fm_character.h"
#include "field/chara/fm_player.h"
#include "testing/expect_vector4.h"

namespace {

TEST(FieldCharacterCorePlayer, CreatedForTheLeaderAndOwnedWithoutAStage) {
    FMCharacterCore characters;
    EXPECT_EQ(characters.getPlayerCharaId(), -1);
    EXPECT_EQ(characters.player(), nullptr);
    characters.setPlayerPosition({1.0f, 2.0f, 3.0f, 0.0f});  // no player: nothing
    characters.setPlayerRotation(1.0f);

    FMPlayer* first = characters.createPlayer(5);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(characters.player(), first);
    EXPECT_EQ(characters.getPlayer(), first);
    EXPECT_EQ(FMPlayer::instance(), first);
    EXPECT_EQ(characters.getPlayerCharaId(), 5);
    EXPECT_EQ(first->engineChara(), nullptr) << "no stage core: no engine character";
    EXPECT_TRUE(first->hasBrain()) << "the pad brain turns it";

    // The entry (20, 0, 10) m facing 90 degrees.
    characters.setPlayerPosition({2000.0f, 0.0f, 1000.0f, 0.0f});
    characters.setPlayerRotation(1.5707964f);
    Z64_EXPECT_VEC4_EQ(first->getPosition(), 2000.0f, 0.0f, 1000.0f, 0.0f);
    EXPECT_FLOAT_EQ(first->yaw(), 1.5707964f);

    // A second creation replaces the first.
    FMPlayer* second = characters.createPlayer(7);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FMPlayer::instance(), second);
    EXPECT_EQ(characters.getPlayerCharaId(), 7);
    EXPECT_EQ(characters.calls.lines(),
              (std::vector<std::string>{"createPlayer 5", "createPlayer 7"}));

    characters.clear();
    EXPECT_EQ(FMPlayer::instance(), nullptr) << "clear deletes the created player";
    EXPECT_EQ(characters.getPlayerCharaId(), -1);
}

TEST(FieldCharacterCorePlayer, ASetPlayerIsNotOwnedAndReplacesACreatedOne) {
    FMPlayer own;
    {
        FMCharacterCore characters;
        characters.createPlayer(5);
        characters.setPlayer(&own);
        EXPECT_EQ(FMPlayer::instance(), nullptr) << "the created player is deleted";
        EXPECT_EQ(characters.player(), &own);
        EXPECT_EQ(characters.getPlayerCharaId(), -1);

        FMICharacter notAPlayer(9);
        characters.setPlayer(&notAPlayer);
        EXPECT_EQ(characters.getPlayer(), &notAPlayer);
        EXPECT_EQ(characters.player(), nullptr) << "not an FMPlayer";
        EXPECT_EQ(characters.getPlayerCharaId(), 9);
        characters.setPlayer(&own);
    }
    EXPECT_EQ(own.charaId, -1) << "the core's death leaves a set player alone";
}

TEST(FieldCharacterCorePlayer, FindCharacterTakesAPersonBeforeThePlayer) {
    FMCharacterCore characters;
    FMICharacter person(5);
    characters.addPerson(&person);
    EXPECT_EQ(characters.findCharacter(5), &person);
    EXPECT_EQ(characters.findCharacter(6), nullptr);
    FMPlayer* player = characters.createPlayer(6);
    EXPECT_EQ(characters.findCharacter(6), player);

    FMPlayer* same = characters.createPlayer(5);
    EXPECT_EQ(characters.findCharacter(5), &person) << "a person with the id goes first";
    EXPECT_NE(same, nullptr);
    characters.clearPeople();
    EXPECT_EQ(characters.findCharacter(5), same);
    EXPECT_EQ(characters.getPersonCount(), 0);
}

}  // namespace
