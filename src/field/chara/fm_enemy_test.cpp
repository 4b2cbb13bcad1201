// The enemy symbol character: when it is attached, its fade from grey, the motion it starts
// with, and what a battle's suspend and resume leave of its effects and camera fade.
#include "field/chara/fm_enemy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "field/chara/fm_character_core_enemy_test_support.h"
#include "field/script/fm_brain_enemy.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_portal_core.h"
#include "scene/manager/scene_manager.h"
#include "testing/collision_world_fixture.h"
#include "testing/expect_vector4.h"

namespace fm_enemy_test {
namespace {

// Three different numbers, so a symbol id, character number or model character used in the wrong
// place makes a check fail.
constexpr std::int32_t kSymbol = 12;
constexpr std::int32_t kNumber = 30;
constexpr std::int32_t kModel = 31;

class EnemySymbolCharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from an empty table, so its effect rows are the only ones found.
        CharaDataTable::destroy();
        // Room for eight rows up front: up to that count, adding one does not move those already
        // in the table.
        CharaDataTable::instance()->effects.reserve(8);
        setFieldModeLink(&link);
    }
    void TearDown() override {
        // The symbol is destroyed first, while the link and the table it was built with are still
        // in place.
        symbol.reset();
        setFieldModeLink(nullptr);
        CharaDataTable::destroy();
    }
    void effectRow(std::int32_t charaId, std::int32_t number) {
        CharaEffectEntry row;
        row.charaId = charaId;
        row.node = "B_0_Hand";
        row.number = number;
        row.addEffect = true;
        CharaDataTable::instance()->effects.push_back(row);
    }
    // Replaces the fixture's symbol, so a reference from an earlier call is dead afterwards. The
    // new symbol is built before the old one goes, which is why tests reset it first.
    FMEnemy& make(std::int32_t kind = 0) {
        symbol =
            std::make_unique<FMEnemy>(kSymbol, kNumber, kModel, -1, kBrainKindEnemy, 0, kind, -1);
        return *symbol;
    }
    // Keeps the order of attachment, so the tests check order as well as content.
    std::vector<std::int32_t> effectNumbers() const {
        std::vector<std::int32_t> numbers;
        for (const CharaAttachedEffect* e : symbol->chara->attachedEffects)
            numbers.push_back(e->number);
        return numbers;
    }

    fm_character_core_enemy_test::EventLink link;
    std::unique_ptr<FMEnemy> symbol;
};

TEST_F(EnemySymbolCharacterTest, InPlayItWaitsForItsActivationAndFadesInFromGrey) {
    FMEnemy& e = make();
    EXPECT_EQ(e.getSymbolId(), kSymbol);
    EXPECT_EQ(e.iconKey, kSymbol);
    EXPECT_EQ(e.charaId, kNumber);
    EXPECT_EQ(e.getModelChara(), kModel);
    EXPECT_NE(dynamic_cast<FMBrainEnemy*>(e.brain), nullptr);
    // No event has been started on the link, so the constructor defers the attaching.
    EXPECT_EQ(e.activated, 0);
    EXPECT_EQ(e.motionCalls, 0) << "not attached yet";
    ASSERT_NE(e.chara, nullptr);

    e.activate(false);
    EXPECT_EQ(e.activated, 1);
    Z64_EXPECT_VEC4_NEAR(e.getColor(), 0.3f, 0.3f, 0.3f, 1.0f, 1e-6f);
    EXPECT_TRUE(e.chara->colorCurve.isRunning());
    e.chara->advance(0.1f);
    // Half of the 0.2 s has passed: 0.3 + 0.7 · 0.5 = 0.65.
    EXPECT_NEAR(e.getColor().x, 0.65f, 1e-5f);
    e.chara->advance(0.1f);
    Z64_EXPECT_VEC4_NEAR(e.getColor(), 1.0f, 1.0f, 1.0f, 1.0f, 1e-5f);
    EXPECT_EQ(e.chara->charaId, kNumber) << "the engine character answers to the number";

    // Once only.
    e.activate(false);
    // Still the one motion from the first activation; the second returned before attaching.
    EXPECT_EQ(e.motionCalls, 1);
}

TEST_F(EnemySymbolCharacterTest, DuringAnEventWithAnIdItIsShownAtOnceWithoutTheFade) {
    // Must come before the symbol is made, because its constructor decides whether to attach.
    link.start(4);
    FMEnemy& e = make();
    EXPECT_EQ(e.activated, 1);
    // A tolerance of 0: the colour has to be white from the start and not the end of a fade.
    Z64_EXPECT_VEC4_NEAR(e.getColor(), 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(e.chara->colorCurve.isRunning());
    // Attaching plays motion 0 looped from a random frame.
    EXPECT_EQ(e.motionTag, 0);
    EXPECT_EQ(e.motionVariant, 0);
    EXPECT_TRUE(e.motionLoop);
    EXPECT_EQ(e.motionCalls, 1);
    EXPECT_EQ(e.randomizedFrames, 1);

    // An event without an id defers it like normal play.
    symbol.reset();
    fm_character_core_enemy_test::EventLink unnamed;
    // The constructor asks whichever link is set, so the unnamed event has to be installed and
    // started before the next symbol is made.
    setFieldModeLink(&unnamed);
    unnamed.start(-1);
    EXPECT_EQ(make().activated, 0);
    // Removed before the local link goes out of scope, and the fixture's own link is put back for
    // the teardown.
    symbol.reset();
    setFieldModeLink(&link);
}

TEST_F(EnemySymbolCharacterTest, KindFiveIsAttachedByItsConstructorInPlay) {
    // No event runs here, so only the kind can have caused the attaching.
    FMEnemy& e = make(5);
    EXPECT_EQ(e.getKind(), 5);
    EXPECT_EQ(e.activated, 1);
    EXPECT_EQ(e.motionCalls, 1);
    EXPECT_FALSE(e.chara->colorCurve.isRunning());
}

TEST_F(EnemySymbolCharacterTest, ABattleLeavesItWithItsModelsEffectsOpaqueAndItsFadeUndecided) {
    effectRow(kModel, 7);
    effectRow(kModel, 8);
    // A row under the character's own number. Its 9 must not turn up, as effects go by the model
    // character.
    effectRow(kNumber, 9);
    FMEnemy& e = make();
    // Not shown yet: suspend and resume leave it alone.
    e.fadeState = 2;
    e.suspend();
    EXPECT_EQ(e.fadeState, 2);
    e.resume();
    EXPECT_TRUE(e.chara->attachedEffects.empty());

    // Immediate, so the symbol is attached without the fade from grey.
    e.activate(true);
    EXPECT_EQ(effectNumbers(), (std::vector<std::int32_t>{7, 8}));
    // Half faded by the camera when the battle comes.
    e.fadeState = 2;
    e.alphaMove = UtilMove<float>{1.0f, 0.0f, 0.4f, 0.3f};
    e.suspend();
    // The camera fade is back to undecided, and the tween below is at 1 with no time left.
    EXPECT_EQ(e.fadeState, 0);
    EXPECT_EQ(e.alphaMove.start, 1.0f);
    EXPECT_EQ(e.alphaMove.target, 1.0f);
    EXPECT_EQ(e.alphaMove.current, 1.0f);
    EXPECT_EQ(e.alphaMove.remaining, 0.0f);
    EXPECT_TRUE(e.chara->attachedEffects.empty());

    e.resume();
    EXPECT_EQ(effectNumbers(), (std::vector<std::int32_t>{7, 8})) << "the model character's";
    // The rebuild borrowed the model character's number; the symbol's own has to be back.
    EXPECT_EQ(e.chara->charaId, kNumber);
}

// A stage core whose load stops after its scene is made (the mode is quitting).
class QuittingLink : public fm_character_core_enemy_test::EventLink {
public:
    bool isQuitting() override { return true; }
};

TEST_F(EnemySymbolCharacterTest, ItStandsInTheStageSceneOnceThroughABattleAndLeavesItWhenGone) {
    z64test::ScopedCollisionWorld world;
    QuittingLink quitting;
    setFieldModeLink(&quitting);
    FMPortalCore stage;
    EXPECT_FALSE(stage.loadStage("S01_PLAIN_01"));
    ASSERT_NE(stage.sceneManager(), nullptr);
    // A reference to the live list, so the counts below follow what is added and removed.
    const std::vector<vantor::VNCharacterBase*>& list = stage.sceneManager()->renderLists[0];

    // The event with an id makes the constructor attach the symbol, which is what puts it into the
    // scene.
    quitting.start(4);
    FMEnemy& e = make();
    ASSERT_EQ(e.activated, 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), e.chara), 1);
    e.suspend();
    e.resume();
    // A second resume without a suspend before it must not add a second entry.
    e.resume();
    EXPECT_EQ(std::count(list.begin(), list.end(), e.chara), 1);
    // Kept for its address only. Once the symbol is gone it is compared with the list entries but
    // not followed.
    const vantor::VNCharacterBase* drawn = e.chara;
    symbol.reset();
    EXPECT_EQ(std::count(list.begin(), list.end(), drawn), 0);
    // The local link is about to end, so the fixture's is set again.
    setFieldModeLink(&link);
}

}  // namespace
}  // namespace fm_enemy_test
