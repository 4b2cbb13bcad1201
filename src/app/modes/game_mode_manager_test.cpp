// Tests of the game-mode manager's stacks: requests, processing, queries and destruction.
#include "app/modes/game_mode_manager.h"

#include <functional>
#include <string>
#include <vector>

#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/modes/game_mode_test_support.h"
#include "event/script/event_runner_owner.h"

namespace modes_test {
namespace {

// Drives a manager whose create hook builds recording test modes, then checks the stacks and the
// log of calls. A test queues requests on layer 0 or 1, through the manager or through a mode, and
// processRequests carries them out; layout() then prints the groups bottom first, and log.take()
// returns the calls in order and empties the log. A bare take() therefore drops the set-up calls
// before the step under test. The fixture owns one manager and the log its modes write to, while
// the lifetime tests build their own managers to watch construction and destruction.
TEST_F(ManagerTest, AddBeforeFirstProcessingKeepsAnEmptyBottomGroup) {
    manager->requestAdd(0, request(0, 1));
    manager->requestAdd(0, request(1, 2));
    EXPECT_EQ(manager->pendingRequests(0), 2u);
    EXPECT_TRUE(manager->isRestartSet());
    manager->processRequests();
    EXPECT_EQ(layout(0), "[][m1][m2]");
    EXPECT_EQ(manager->pendingRequests(0), 0u);
    // The number a mode hears is the type of the newcomer, not its tag: request(1, 2) has type 1
    // and builds m2, so m1 logs addedAbove(1). The lower group is told before the new mode's
    // onPushed, and adding m1 causes no such call because the group below it is empty.
    EXPECT_EQ(log.take(), (Calls{"m1.pushed", "m1.addedAbove(1)", "m2.pushed"}));
    EXPECT_EQ(mode(2)->getLayer(), 0);
}

// The request operations on each layer, through the requesting modes as a game would.
class LayerTest : public ManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(LayerTest, AddPushPopRemoveAndClear) {
    const int layer = GetParam();
    // Processing gives layer 0 an empty bottom group even with no request for it, while layer 1
    // stays without groups until something is put there.
    const std::string bottom = layer == 0 ? "[]" : "";

    // Command 0 on a layer without groups: an empty group, then the mode's own group.
    TestMode* a = add(layer, 5, 1);
    EXPECT_EQ(layout(layer), "[][m1]");
    EXPECT_EQ(a->getLayer(), layer);

    // A requester's add: a new group above it; the group below is told and stops running.
    a->requestAdd(layer, request(7, 2));
    a->requestPushGroup(layer, request(8, 3));  // goes into the new top group
    log.take();
    manager->processRequests();
    EXPECT_EQ(layout(layer), "[][m1][m2 m3]");
    // m3 joins m2's group, so m1 hears of type 7 but not of type 8: the notice goes out when a new
    // group is opened, not when a mode joins the top one.
    EXPECT_EQ(log.take(), (Calls{"m1.addedAbove(7)", "m2.pushed", "m3.pushed"}));
    EXPECT_EQ(manager->topMode(layer), mode(3));
    EXPECT_EQ(manager->findMode(5, layer), nullptr);
    EXPECT_EQ(manager->findModeInAllGroups(5, layer), a);

    // Remove a given mode: only from the top group, no notifications.
    manager->removeMode(layer, a);
    EXPECT_NE(mode(1), nullptr);
    manager->removeMode(layer, mode(2));
    EXPECT_EQ(layout(layer), "[][m1][m3]");
    EXPECT_EQ(log.take(), (Calls{"m2.dtor"}));

    // Pop: the modes go newest first; the new top group hears once per type, newest first.
    mode(3)->requestPushGroup(layer, request(9, 4));
    manager->processRequests();
    log.take();
    mode(4)->requestPopGroup(layer);
    manager->processRequests();
    EXPECT_EQ(layout(layer), "[][m1]");
    // Both destructors come before the first notice, so a mode that reacts to removedAbove must
    // not expect the removed modes to be alive.
    EXPECT_EQ(log.take(),
              (Calls{"m4.dtor", "m3.dtor", "m1.removedAbove(9)", "m1.removedAbove(8)"}));

    // Clear: every group, each pop with its notifications.
    a->requestAdd(layer, request(2, 5));
    manager->processRequests();
    log.take();
    manager->requestClearLayer(layer);
    manager->processRequests();
    // The stack is [][m1][m5] when the clear runs: m5 goes and m1 is told, then m1 goes with no
    // mode below to tell. From here on, a points to a deleted mode.
    EXPECT_EQ(log.take(), (Calls{"m5.dtor", "m1.removedAbove(2)", "m1.dtor"}));
    EXPECT_EQ(layout(layer), "");
    EXPECT_TRUE(manager->isLayerEmpty(layer));
    // The next processing gives layer 0 its empty bottom group again.
    manager->processRequests();
    EXPECT_EQ(layout(layer), bottom);
}

TEST_P(LayerTest, PushIntoALayerWithoutGroupsMakesTheFirstGroup) {
    const int layer = GetParam();
    manager->requestPushGroup(layer, request(4, 1));
    manager->requestPushGroup(layer, request(6, 2));
    manager->processRequests();
    EXPECT_EQ(layout(layer), "[m1 m2]");
    EXPECT_EQ(log.take(), (Calls{"m1.pushed", "m2.pushed"}));
    // With layer 1 under test, layer 0 still gets its empty bottom group from the processing,
    // hence one group; with layer 0 under test, layer 1 has none.
    EXPECT_EQ(manager->groups(1 - layer).size(), layer == 0 ? 0u : 1u);
}

TEST_P(LayerTest, ReplaceEmptiesTheTopGroupWithoutNotifications) {
    const int layer = GetParam();
    add(layer, 5, 1);
    add(layer, 6, 2);
    add(layer, 7, 3, false);
    add(layer, 8, 4, false);
    log.take();
    // The top group is [m2 m3 m4], with m1 below it. The new mode takes over that group's place in
    // the stack, so m1 logs neither removedAbove nor addedAbove, unlike after a pop and an add.
    manager->requestReplaceGroup(layer, request(9, 5));
    manager->processRequests();
    EXPECT_EQ(layout(layer), "[][m1][m5]");
    EXPECT_EQ(log.take(), (Calls{"m4.dtor", "m3.dtor", "m2.dtor", "m5.pushed"}));
}

INSTANTIATE_TEST_SUITE_P(BothLayers, LayerTest, ::testing::Values(0, 1));

TEST_F(ManagerTest, RemoveByTypeActsOnTheRequestLayerOnly) {
    struct Case {
        const char* name;
        bool inLayer0, inLayer1;
        int requestLayer;
        const char* layout0;
        const char* layout1;
    };
    // A group that loses its last mode stays in the stack as an empty one, so a removal turns
    // [][m1] into [][] and not into [].
    const Case cases[] = {
        {"own layer", true, false, 0, "[][]", ""},
        {"other layer only", true, false, 1, "[][m1]", ""},
        {"layer 1 only", false, true, 1, "[]", "[][]"},
        {"both, layer 1 asks", true, true, 1, "[][m1]", "[][]"},
        {"both, layer 0 asks", true, true, 0, "[][]", "[][m2]"},
    };
    for (const Case& c : cases) {
        // The new manager is built before the assignment destroys the old one, which deletes the
        // previous case's modes. Their tags thus leave log.live before add() reuses m1 and m2. The
        // hook belongs to the manager, so it has to be set again.
        manager = std::make_unique<GameModeManager>();
        manager->setCreateHook(
            [this](GameModeManager& m, const GAMEMODE_CREATE_DATA& d) { return build(m, d); });
        if (c.inLayer0) add(0, 20, 1);
        if (c.inLayer1) add(1, 20, 2);
        manager->requestRemoveType(c.requestLayer, request(20, -1));
        manager->requestRemoveType(c.requestLayer, request(33, -1));  // not found: nothing
        manager->processRequests();
        EXPECT_EQ(layout(0), c.layout0) << c.name;
        EXPECT_EQ(layout(1), c.layout1) << c.name;
    }
}

TEST_F(ManagerTest, AFailedBuildChangesNothingButReplaceStillEmpties) {
    add(0, 5, 1);
    add(0, 6, 2, false);
    log.take();
    manager->requestAdd(0, request(7, -1));
    manager->requestPushGroup(0, request(7, -1));
    manager->processRequests();
    EXPECT_EQ(layout(0), "[][m1 m2]");
    EXPECT_TRUE(log.take().empty());
    // The id -1 makes build() return null. The old modes are deleted all the same and their group
    // stays, so isLayerEmpty is true below although two groups remain.
    manager->requestReplaceGroup(0, request(7, -1));
    manager->processRequests();
    EXPECT_EQ(layout(0), "[][]");
    EXPECT_EQ(log.live.count("m1"), 0u);
    EXPECT_EQ(manager->topMode(0), nullptr);
    EXPECT_TRUE(manager->isLayerEmpty(0));
}

// An event's request record becomes the manager's own: its layer and command, and only the
// fields of its type (the others keep the defaults of a record of that type).
TEST_F(ManagerTest, EventRequestsCarryTheFieldsOfTheirTypeOnly) {
    std::vector<GAMEMODE_CREATE_DATA> built;
    manager->setCreateHook([&](GameModeManager& m, const GAMEMODE_CREATE_DATA& d) -> IGameMode* {
        built.push_back(d);
        return vantor::newObject<TestMode>(&m, d.type, "t" + std::to_string(d.type), &log);
    });
    EventModeRequest full;
    full.layer = 1;
    full.command = EventModeRequest::kAdd;
    full.menuParam = 3;
    full.mixParam = 4;
    full.movieId = 5;
    full.movieFlag = true;
    full.calendarVariant = 2;
    full.calendarValues[0] = 6;
    full.calendarValues[1] = 7;
    full.calendarValues[2] = 8;
    full.containerDiscard = false;
    full.containerSecond = true;
    full.worldPosition[0] = 9;
    full.worldPosition[1] = 10;
    full.worldEntry[0] = 11;
    full.worldEntry[1] = 12;
    full.fieldMapIndex = 13;

    struct Case {
        std::int32_t type;
        std::function<void(GAMEMODE_CREATE_DATA&)> expect;
    };
    const Case cases[] = {
        {16, [](GAMEMODE_CREATE_DATA& d) { d.variant = 3; }},
        {21, [](GAMEMODE_CREATE_DATA& d) { d.mixValueA = 4; }},
        {11, [](GAMEMODE_CREATE_DATA& d) { d.setMovie(5, true); }},
        {17, [](GAMEMODE_CREATE_DATA& d) { d.setCalendarMenu(2, 6, 7, 8); }},
        {29,
         [](GAMEMODE_CREATE_DATA& d) {
             d.throwFlagA = false;
             d.throwFlagB = true;
         }},
        {12,
         [](GAMEMODE_CREATE_DATA& d) {
             d.worldPoint.set(9, 10);
             d.worldValueA = 11;
             d.worldValueB = 12;
         }},
        {0, [](GAMEMODE_CREATE_DATA& d) { d.setFieldMap(13); }},
        {5, [](GAMEMODE_CREATE_DATA&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        built.clear();
        EventModeRequest r = full;
        r.type = c.type;
        manager->requestMode(r);
        EXPECT_EQ(manager->pendingRequests(1), 0u);
        ASSERT_EQ(built.size(), 1u);
        // The expected record starts from the defaults for the type and gets just that type's
        // fields. For type 16 the variant must be 3, and movieId must still be the default rather
        // than the 5 set in full.
        GAMEMODE_CREATE_DATA expected(c.type);
        c.expect(expected);
        const GAMEMODE_CREATE_DATA& d = built[0];
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(d.variant, expected.variant);
        EXPECT_EQ(d.mixValueA, expected.mixValueA);
        EXPECT_EQ(d.movieId, expected.movieId);
        EXPECT_EQ(d.movieFlag, expected.movieFlag);
        EXPECT_EQ((std::vector<std::int32_t>{d.calendarA, d.calendarB, d.calendarC}),
                  (std::vector<std::int32_t>{expected.calendarA, expected.calendarB,
                                             expected.calendarC}));
        EXPECT_EQ(d.throwFlagA, expected.throwFlagA);
        EXPECT_EQ(d.throwFlagB, expected.throwFlagB);
        EXPECT_EQ(d.worldPoint, expected.worldPoint);
        EXPECT_EQ(d.worldValueA, expected.worldValueA);
        EXPECT_EQ(d.worldValueB, expected.worldValueB);
        EXPECT_EQ(d.fieldEntry.mapIndex, expected.fieldEntry.mapIndex);
    }
    // Each went to layer 1 as a new group.
    EXPECT_EQ(layout(0), "[]");
    EXPECT_EQ(layout(1), "[][t16][t21][t11][t17][t29][t12][t0][t5]");

    // The command and layer are the request's.
    EventModeRequest replace;
    replace.layer = 1;
    replace.command = EventModeRequest::kReplaceGroup;
    replace.type = 7;
    manager->requestMode(replace);
    EventModeRequest push;
    push.layer = 0;
    push.command = EventModeRequest::kPushGroup;
    push.type = 8;
    manager->requestMode(push);
    // The push joins the group on top of layer 0, which is the empty bottom one left by earlier
    // processing, so the result is [t8] and not [][t8].
    EXPECT_EQ(layout(0), "[t8]");
    EXPECT_EQ(layout(1), "[][t16][t21][t11][t17][t29][t12][t0][t7]");
}

TEST_F(ManagerTest, CharacterRegistryStepsByCommandAndType) {
    struct Case {
        std::int32_t command;
        std::int32_t type;
        std::vector<std::string> registry;
    };
    // Command and type decide together: type 0 logs nothing when added or used as a replacement
    // but logs a prepare step when pushed into the top group, while type 3 logs the empty step
    // under all three commands.
    const Case cases[] = {
        {GameModeManager::kAdd, 3, {"empty 1"}},
        {GameModeManager::kAdd, 0, {}},
        {GameModeManager::kPushGroup, 0, {"prepare 1 0"}},
        {GameModeManager::kPushGroup, 12, {"prepare 1 0"}},
        {GameModeManager::kPushGroup, 3, {"empty 1"}},
        {GameModeManager::kReplaceGroup, 3, {"empty 1"}},
        {GameModeManager::kReplaceGroup, 0, {}},
    };
    for (const Case& c : cases) {
        clearCharaRegistryLog();
        manager->pushRequest(0, c.command, request(c.type, 1));
        manager->processRequests();
        EXPECT_EQ(charaRegistryLog(), c.registry) << c.command << " " << c.type;
        // Deletes the mode, so the next case starts from a layer without groups, as the first one
        // did, and can reuse the tag m1.
        manager->requestClearLayer(0);
        manager->processRequests();
    }
}

TEST_F(ManagerTest, QueriesSelectLayersAndGroups) {
    add(0, 3, 1);
    add(0, 4, 2);
    add(1, 4, 3);
    add(1, 41, 4, false);
    EXPECT_EQ(manager->findMode(4, 0), mode(2));
    EXPECT_EQ(manager->findMode(4, 1), mode(3));
    // Layer 2 searches both layers, layer 0 first, so m2 wins over m3 of the same type. 7 gives
    // the same answer, while -1 finds nothing.
    EXPECT_EQ(manager->findMode(4, 2), mode(2));
    EXPECT_EQ(manager->findMode(4, 7), mode(2));
    EXPECT_EQ(manager->findMode(4, -1), nullptr);
    EXPECT_EQ(manager->findMode(3, 2), nullptr);  // below the top group
    EXPECT_EQ(manager->findModeInAllGroups(3, 2), mode(1));
    EXPECT_EQ(manager->findModeInAllGroups(4, 1), mode(3));
    EXPECT_EQ(manager->topMode(1), mode(4));
    EXPECT_EQ(manager->topMode(2), nullptr);
    EXPECT_FALSE(manager->isLayerEmpty(2));
    EXPECT_FALSE(manager->isDebugModeActive(0));
    EXPECT_TRUE(manager->isDebugModeActive(1));
    EXPECT_TRUE(manager->isDebugModeActive(2));
    EXPECT_FALSE(manager->isDebugModeActive(-1));
    // Types 41 and 54 count as debug modes, 55 does not. Once 55 opens a new top group, the 54
    // beneath it no longer makes the query true.
    add(0, 54, 5, false);
    EXPECT_TRUE(manager->isDebugModeActive(0));
    add(0, 55, 6);
    EXPECT_FALSE(manager->isDebugModeActive(0));
}

TEST_F(ManagerTest, FixedStepCountsDown) {
    manager->setFixedStep(true, 2);
    // The result tells whether the frame just counted was a fixed one, not whether more follow:
    // with 2 set, two ticks return true, the second also switches the mode off, and the third
    // returns false.
    EXPECT_TRUE(manager->tickFixedStep());
    EXPECT_TRUE(manager->isFixedStep());
    EXPECT_EQ(manager->fixedStepFrames(), 1);
    EXPECT_TRUE(manager->tickFixedStep());
    EXPECT_FALSE(manager->isFixedStep());
    EXPECT_EQ(manager->fixedStepFrames(), 0);
    EXPECT_FALSE(manager->tickFixedStep());
    EXPECT_EQ(manager->fixedStepFrames(), 0);
}

TEST_F(ManagerTest, AddResetsTheFrameTimer) {
    vantor::VNFramework framework;
    framework.resetFrameTimer = 0;
    add(0, 5, 1);
    EXPECT_EQ(framework.resetFrameTimer.load(), 1);
}

// A mode that processes requests from its onPushed: each request is carried out once, in order.
TEST_F(ManagerTest, NestedProcessingRunsEachRequestOnce) {
    log.setup["m1"] = [](TestMode& m) {
        m.onPush = [](TestMode& self) { self.processRequestsNow(); };
    };
    manager->requestAdd(0, request(5, 1));
    manager->requestPushGroup(0, request(6, 2));
    manager->requestPushGroup(1, request(7, 3));
    manager->processRequests();
    // The nested call runs while the first add is still being carried out. That add must be off
    // the queue by then, or m1 would be built again and the count would exceed 3.
    EXPECT_EQ(log.built, 3);
    EXPECT_EQ(layout(0), "[][m1 m2]");
    EXPECT_EQ(layout(1), "[m3]");
    EXPECT_EQ(log.take(), (Calls{"m1.pushed", "m2.pushed", "m3.pushed"}));
}

// A mode asks for another in its own group and polls findMode until that mode is gone.
TEST_F(ManagerTest, RequesterPollsFindModeUntilItsModeIsGone) {
    bool asked = false;
    std::vector<bool> seen;
    log.setup["m1"] = [&](TestMode& m) {
        m.onUpdate = [&](TestMode& self) {
            if (!asked) {
                asked = true;
                self.requestPushGroup(0, request(11, 2));
                return;
            }
            seen.push_back(self.getManager()->findMode(11, 0) != nullptr);
        };
    };
    log.setup["m2"] = [](TestMode& m) {
        m.onUpdate = [](TestMode& self) {
            // update() stores its dt before running the hook, so size 3 means the third update is
            // under way. The removal is queued, so m2 is not deleted inside its own hook.
            if (self.updateDts.size() == 3) self.requestRemoveType(0, request(11, -1));
        };
    };
    add(0, 0, 1);
    // Three frames give m1 five updates, because a frame that carries out requests goes over its
    // modes again. Frame 1: m1 asks, then sees m2 (true). Frame 2: true. Frame 3: true, then m2 is
    // removed and the extra pass sees false.
    for (int frame = 0; frame < 3; ++frame) manager->update(0.01f);
    // Built in the frame it was asked for; removed in the pass after its third update.
    EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(mode(2), nullptr);
    EXPECT_EQ(layout(0), "[][m1]");
}

TEST(ManagerLifetime, DestructorPopsLayer0ThenLayer1AndDropsQueuedRequests) {
    ModeLog log;
    // Read first because the inner manager makes itself current on construction, and its
    // destructor has to bring this value back.
    GameModeManager* outer = currentSequence();
    {
        GameModeManager manager;
        EXPECT_EQ(currentSequence(), &manager);
        manager.setCreateHook([&log](GameModeManager& m, const GAMEMODE_CREATE_DATA& d) {
            ++log.built;
            return vantor::newObject<TestMode>(&m, d.type, tagOf(d.spare), &log);
        });
        manager.requestAdd(0, request(1, 1));
        manager.requestPushGroup(0, request(2, 2));
        manager.requestAdd(0, request(3, 3));
        manager.requestAdd(1, request(4, 4));
        manager.requestAdd(1, request(5, 5));
        manager.processRequests();
        manager.requestAdd(0, request(6, 6));  // never built
        log.take();
    }
    EXPECT_EQ(log.built, 5);
    // The stacks are [][m1 m2][m3] and [][m4][m5]. Within a group the deletions run newest first,
    // but the modes below are told oldest first, m1 before m2. The count of 5 above shows that the
    // sixth request was discarded, not built.
    EXPECT_EQ(log.take(), (Calls{"m3.dtor", "m1.removedAbove(3)", "m2.removedAbove(3)", "m2.dtor",
                                 "m1.dtor", "m5.dtor", "m4.removedAbove(5)", "m4.dtor"}));
    EXPECT_TRUE(log.live.empty());
    EXPECT_EQ(currentSequence(), outer);
}

TEST(ManagerLifetime, NewestManagerIsCurrent) {
    GameModeManager first;
    {
        GameModeManager second;
        EXPECT_EQ(currentSequence(), &second);
        ASSERT_NE(second.getEventRunner(), nullptr);
        EXPECT_EQ(second.getEventRunner()->getOwner(), static_cast<EventRunnerOwner*>(&second));
        // Its runner is the latest live one, which events built without a runner take.
        EXPECT_EQ(getRunningEventRunner(), second.getEventRunner());
        ASSERT_NE(second.getPostEffectManager(), nullptr);
        // Initialized: both base objects exist (without a pack they have no post effect).
        EXPECT_TRUE(second.getPostEffectManager()->isEnabled());
        EXPECT_NE(second.getPostEffectManager()->baseObject(), nullptr);
        EXPECT_NE(second.getPostEffectManager()->alphaBlendObject(), nullptr);
    }
    EXPECT_EQ(currentSequence(), &first);
    EXPECT_EQ(getRunningEventRunner(), first.getEventRunner());
}

}  // namespace
}  // namespace modes_test
