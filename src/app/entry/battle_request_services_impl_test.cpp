// The battle's request services of the run: a scripted battle's start marks the newest manager's
// top group on layer 0 and queues its battle there as a new group; without a manager nothing.
#include "app/entry/battle_request_services_impl.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/framework/active_object_registry.h"
#include "app/framework/battle_return.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/create_data.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "battle/btl_globals.h"
#include "battle/damage/encounter.h"
#include "battle/event_battle.h"
#include "testing/engine_heaps.h"

namespace battle_request_services_impl_test {
namespace {

// A mode of the requested type that keeps the request it was built from and frees its encounter.
class Probe : public GameModeBase {
public:
    // Copies the request, so the test can still read its fields after the manager has processed
    // the queue.
    Probe(GameModeManager* manager, const GAMEMODE_CREATE_DATA& data)
        : GameModeBase(manager, data.type), data(data) {}
    ~Probe() override { Encounter::release(static_cast<Encounter*>(data.encountData)); }
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
    GAMEMODE_CREATE_DATA data;
};

class ManagerBattleRequestsTest : public ::testing::Test {
protected:
    // These globals outlive a test, so they are reset here even when an assertion ended the test
    // early.
    void TearDown() override {
        resetScriptedBattleGlobals();
        scriptedBattleResult = -1;
    }

    // Declared in the fixture, so the heaps outlive the managers and modes that a test body
    // creates as locals.
    z64test::ScopedEngineHeaps heaps;
    ManagerBattleRequests services;
};

TEST_F(ManagerBattleRequestsTest, WithoutAManagerNothingIsFlaggedOrQueued) {
    // Precondition: a manager left alive elsewhere would make the checks below meaningless.
    ASSERT_EQ(currentSequence(), nullptr);
    services.flagTopGroup();
    EXPECT_EQ(services.flaggedGroup().manager, nullptr);
    EXPECT_FALSE(services.requestBattle(nullptr, nullptr, true, true, true));
}

TEST_F(ManagerBattleRequestsTest, AScriptedBattleIsQueuedAboveTheTopGroupOfTheNewestManager) {
    auto older = std::make_unique<GameModeManager>();
    auto manager = std::make_unique<GameModeManager>();
    // Both managers get the same hook, so a battle sent to the older one would be queued there and
    // caught by the last two checks.
    for (GameModeManager* m : {older.get(), manager.get()}) {
        m->setCreateHook([](GameModeManager& owner, const GAMEMODE_CREATE_DATA& data) {
            return static_cast<IGameMode*>(vantor::newObject<Probe>(&owner, data));
        });
    }
    // A layer without a group has nothing to mark.
    services.flagTopGroup();
    EXPECT_EQ(services.flaggedGroup().manager, nullptr);
    // Puts a first group on the layer, so the battle has something to mark and to stand above.
    manager->requestAdd(0, GAMEMODE_CREATE_DATA(0));
    manager->processRequests();
    ASSERT_NE(manager->topMode(0), nullptr);

    const ScopedBattleRequestServices installed(&services);
    for (const bool intro : {true, false}) {
        SCOPED_TRACE(intro);
        // The group count before the start is also the place of the group to be marked. The first
        // battle stays on the layer, so below is 1 in the first round and 2 in the second.
        const std::size_t below = manager->groups(0).size();
        startEventBattle(intro, true);
        EXPECT_EQ(services.flaggedGroup().manager, manager.get());
        EXPECT_EQ(services.flaggedGroup().group, below);
        EXPECT_TRUE(scriptedBattleActive);
        // Queued, not built yet.
        EXPECT_EQ(manager->pendingRequests(0), 1u);
        EXPECT_EQ(manager->groups(0).size(), below);
        manager->processRequests();
        ASSERT_EQ(manager->groups(0).size(), below + 1);
        // One mode in the new group shows that the battle did not join the group under it.
        ASSERT_EQ(manager->groups(0).back().size(), 1u);
        const auto* battle = dynamic_cast<const Probe*>(manager->topMode(0));
        ASSERT_NE(battle, nullptr);
        EXPECT_EQ(battle->data.type, GAME_MODE_TYPE_INFO_BATTLE);
        EXPECT_NE(battle->data.encountData, nullptr);
        EXPECT_EQ(battle->data.battleReturn, &scriptedBattleReturn());
        EXPECT_TRUE(battle->data.battleFlags[0]);
        EXPECT_TRUE(battle->data.battleFlags[1]);
        // The third flag follows the loop's intro value, while the first two are true in both
        // rounds.
        EXPECT_EQ(battle->data.battleFlags[2], intro);
        // Clears the active flag, so the next round's check proves that its own start set it.
        resetScriptedBattleGlobals();
    }
    // The older manager was alive throughout, yet received neither a request nor a group.
    EXPECT_EQ(older->pendingRequests(0), 0u);
    EXPECT_TRUE(older->groups(0).empty());
}

TEST_F(ManagerBattleRequestsTest, TheRunsServicesAreInstalledByScope) {
    {
        const ScopedBattleRequestServices installed(&managerBattleRequests());
        EXPECT_EQ(&battleRequestServices(), &managerBattleRequests());
    }
    // Leaving the scope must take the services out again, or later code would still reach them.
    EXPECT_NE(&battleRequestServices(), &managerBattleRequests());
}

}  // namespace
}  // namespace battle_request_services_impl_test
