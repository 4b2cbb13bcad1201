// The least encounter state: pushed by the request, traced at its begin, and settled at its first
// update as a won battle (the symbol removed as defeated, one gathering point) without a battle.
#include "field/state/fm_state_encount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "event/chara/chara.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/state/fm_state_core.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"

namespace fm_state_encount_test {
namespace {

constexpr std::int32_t kMap = 20;
constexpr std::int32_t kSymbolChara = 60;
constexpr float kFrame = 1.0f / 60.0f;

std::vector<std::string> g_encountTrace;
void keepEncountTrace(const std::string& line) { g_encountTrace.push_back(line); }

class EncounterStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_encountTrace.clear();
        setFieldTraceHook(&keepEncountTrace);
        setCurrentFieldMap(kMap, 18);
        FMCollectLevelManager::destroy();
        keeper = FMCollectLevelManager::create();
        keeper->restartForArea();
        characters.enemyStates[kMap];  // the map has its state entry
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
    }
    void TearDown() override {
        FMStateCore::destroy();
        characters.clearAll();
        FMCollectLevelManager::destroy();
        clearCurrentFieldMap();
        setFieldTraceHook(nullptr);
    }
    FMEnemy* symbol(std::int32_t symbolId, const Vector4& at) {
        FMEnemy* enemy =
            fm_character_core_test::made<FMEnemy>(symbolId, kSymbolChara, kSymbolChara);
        enemy->activated = 1;
        enemy->setPosition(at);
        characters.addEnemy(enemy);
        characters.setEnemyState(kMap, symbolId, 1);
        return enemy;
    }
    // The trace lines of the states, the encounter and the meter, in order.
    static std::vector<std::string> stateLines() {
        std::vector<std::string> kept;
        for (const std::string& line : g_encountTrace) {
            for (const char* prefix : {"field state", "field encounter", "field gathering"}) {
                if (line.rfind(prefix, 0) == 0) kept.push_back(line);
            }
        }
        return kept;
    }

    FMCharacterCore characters;
    FMCollectLevelManager* keeper = nullptr;
    FMStateCore* states = nullptr;
};

TEST_F(EncounterStateTest, ATouchIsSettledAsAWonBattleInItsFirstUpdate) {
    FMEnemy* touched = symbol(30, {100.0f, 0.0f, 200.0f, 0.0f});
    FMEnemy* other = symbol(31, {0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(touched->chara, nullptr);
    touched->chara->charaId = 391;
    states->requestEncount(391, kSymbolChara, 30, 300, 0, 0);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEncount);
    EXPECT_EQ(characters.getEnemyCount(), 2) << "nothing before the state runs";

    states->update(kFrame);
    EXPECT_EQ(states->depth(), 0u) << "finished without a battle";
    ASSERT_EQ(characters.getEnemyCount(), 1);
    EXPECT_EQ(characters.getEnemyAt(0), other);
    EXPECT_EQ(characters.getEnemyState(kMap, 30), 2) << "defeated";
    EXPECT_EQ(characters.getEnemyState(kMap, 31), 1);
    EXPECT_FLOAT_EQ(keeper->points(), 1.0f);
    EXPECT_EQ(stateLines(),
              (std::vector<std::string>{"field encounter 391 chara 60 symbol 30 row 300 first 0 "
                                        "kind 0",
                                        "field state push FMStateEncount 7",
                                        "field gathering meter 1.0 level 0",
                                        "field state finished FMStateEncount 7"}));
}

TEST_F(EncounterStateTest, TheStateFindsTheSymbolByItsEventIdOrKeyAndKeepsItsPosition) {
    struct Case {
        const char* what;
        std::int32_t eventChara, symbolId;
        bool found;
    };
    const Case cases[] = {
        {"the event id 391", 391, 40, true},
        {"the key alone (a symbol that touched the player)", -1, 40, true},
        {"no symbol of the key", -1, 41, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        characters.removeAllEnemySymbols();
        keeper->reset();
        keeper->restartForArea();
        FMEnemy* enemy = symbol(40, {150.0f, 10.0f, -20.0f, 0.0f});
        ASSERT_NE(enemy->chara, nullptr);
        enemy->chara->charaId = 391;
        FMStateEncount state(c.eventChara, -1, c.symbolId, 7, 1, 1);
        state.begin();
        state.update(kFrame);
        EXPECT_TRUE(state.finished);
        EXPECT_EQ(state.enemyFound(), c.found);
        if (c.found) {
            const Vector4 at = state.enemyPosition();
            EXPECT_EQ(at.x, 150.0f);
            EXPECT_EQ(at.y, 10.0f);
            EXPECT_EQ(at.z, -20.0f);
        }
        EXPECT_EQ(characters.getEnemyCount(), c.found ? 0 : 1);
        EXPECT_FLOAT_EQ(keeper->points(), 1.0f) << "the battle counts all the same";
        state.update(kFrame);
        EXPECT_FLOAT_EQ(keeper->points(), 1.0f) << "settled once";
    }
    EXPECT_EQ(g_encountTrace.front(),
              "field encounter 391 chara -1 symbol 40 row 7 first 1 kind 1");
}

TEST(EncounterStateAlone, NeedsNeitherCharactersNorAGatheringLevel) {
    FMCollectLevelManager::destroy();
    FMStateEncount state(391, 60, 30, 1, 0, 0);
    state.begin();
    EXPECT_EQ(state.type(), FMStateCore::kTypeEncount);
    state.update(kFrame);
    state.draw();
    EXPECT_TRUE(state.finished);
    EXPECT_FALSE(state.enemyFound());
    EXPECT_EQ(state.symbolId(), 30);
    EXPECT_EQ(state.encounterRow(), 1);
}

}  // namespace
}  // namespace fm_state_encount_test
