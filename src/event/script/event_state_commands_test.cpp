// The event's game-state commands run as writer-made scripts on a real game-mode manager's runner:
// work flags, executed marks, the store achievement, money, items, knowledge, the clock and the
// calendar, with the game state read back afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/game_mode_manager.h"
#include "camera/time/time_effect.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_services_test_support.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "event/script/event_runner.h"
#include "event/script/event_runner_test_support.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_end_check.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/clock_services.h"
#include "save/state/event_bridges.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "save/state/new_game_reset.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/world_state.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_script_writer.h"
#include "widgets/screen/button_help.h"

namespace event_state_commands_test {

using runner_test::Words;
using z64test::eventCommand;

constexpr float kFrame = 1.0f / 60.0f;
// Cause of every clock move an event makes.
constexpr std::int32_t kEventCause = 5;

// advanceClock's arguments, as the environment hears them.
struct ClockMove {
    std::int32_t days, hours, minutes, cause;
    bool operator==(const ClockMove&) const = default;
};

class RecordingClockWorld : public ClockWorldServices {
public:
    bool environmentExists() override { return true; }
    void advanceEnvironmentTime(bool, std::int32_t days, std::int32_t hours, std::int32_t minutes,
                                std::int32_t cause) override {
        moves.push_back({days, hours, minutes, cause});
    }
    std::vector<ClockMove> moves;
};

// Field maps 10..19 and 335 are of area kind 7, map 100 has no record, the rest are of kind 3.
class AreaKindField : public EventFieldServices {
public:
    std::int32_t areaKindOfMap(std::int32_t map) override {
        if (map < 0 || map >= 336 || map == 100) return -1;
        return (map >= 10 && map <= 19) || map == 335 ? 7 : 3;
    }
};

class RecordingMenu : public EventMenuServices {
public:
    bool setCalendarHudShown(bool shown) override {
        shownCalls.push_back(shown);
        return true;
    }
    std::vector<bool> shownCalls;
};

class RecordingQuests : public EventQuestServices {
public:
    void updateRumorsForNewDay() override { ++rumorCalls; }
    void refreshQuestBoardForNewDay() override { ++questCalls; }
    int rumorCalls = 0;
    int questCalls = 0;
};

class StateCommandsTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        RootFolderTest::SetUp();
        if (HasFatalFailure()) return;
        win32::srand(5);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::itemData().items.resize(947);
        setupItemBoxes();
        resetGameState();
        setClockWorldServices(&clock);
        // No follow-up event after a script ends.
        setEventEndCheckScript([](EventRunner&, std::int32_t) { return EventStartParam{}; });
        manager = std::make_unique<GameModeManager>();
        bridge = std::make_unique<runner_test::ManagerBridge>(*manager);
        setEventBridgeServices(bridge.get());
    }
    void TearDown() override {
        manager.reset();
        setEventBridgeServices(nullptr);
        setEventEndCheckScript({});
        setClockWorldServices(nullptr);
        resetGameState();
        vantor::ItemData::destroy();
        TimeEffect::destroyChannels();
        delete ButtonHelp::instance();
        RootFolderTest::TearDown();
    }
    static void resetGameState() {
        clearAllUserData(false);
        AchievementBridge::resetForTests();
        AchievementManager::instance().clearEvents();
    }

    // Runs the commands as one script on the manager's runner until it has ended.
    void run(const std::vector<Words>& commands) {
        const std::string path = "test/state" + std::to_string(scripts++) + ".ebd";
        runner_test::writeCommandScript(folder, path, commands);
        EventRunner& runner = *manager->getEventRunner();
        ASSERT_TRUE(runner.startScriptFile(-1, path.c_str(), 0));
        for (int i = 0; i < 10 && runner.isRunning(); ++i) ASSERT_TRUE(manager->update(kFrame));
        ASSERT_FALSE(runner.isRunning());
    }

    RecordingClockWorld clock;
    std::unique_ptr<GameModeManager> manager;
    std::unique_ptr<runner_test::ManagerBridge> bridge;
    int scripts = 0;
};

// ---- Work flags, executed marks and the store achievement ------------------------------------

TEST_F(StateCommandsTest, FlagCommandsChangeTheWorkFlags) {
    struct Case {
        const char* name;
        std::vector<Words> script;
        std::vector<std::pair<std::int32_t, std::int32_t>> flags;  // flag, value afterwards
    };
    const Case cases[] = {
        {"set and add",
         {eventCommand(0x75000022, {20, 9}), eventCommand(0x75000023, {20, 2}),
          eventCommand(0x77130002, {20, -1})},
         {{20, 10}}},
        {"second set, subtract",
         {eventCommand(0x77130004, {10, 7}), eventCommand(0x77130003, {10, 4})},
         {{10, 3}}},
        {"subtract the most negative delta wraps",
         {eventCommand(0x77130003, {11, INT32_MIN})},
         {{11, INT32_MIN}}},
        {"set defaults its value to 0", {eventCommand(0x75000022, {7})}, {{7, 0}, {4, 1}}},
        {"add without a delta adds nothing", {eventCommand(0x75000023, {7})}, {{7, 1}}},
        {"without a flag nothing",
         {eventCommand(0x75000022), eventCommand(0x77130003)},
         {{7, 1}, {4, 1}, {141, 1}}},
        {"last flag", {eventCommand(0x77130004, {150, 8})}, {{150, 8}, {149, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        run(c.script);
        for (const auto& [flag, value] : c.flags) EXPECT_EQ(getEventFlag(flag), value) << flag;
    }
}

TEST_F(StateCommandsTest, SettingAllWorkFlagsReachesEachOfThe151) {
    run({eventCommand(0x77130001, {3})});
    for (std::int32_t flag = 0; flag < kEventWorkFlags; ++flag)
        EXPECT_EQ(getEventFlag(flag), 3) << flag;
    run({eventCommand(0x77130001)});
    for (std::int32_t flag = 0; flag < kEventWorkFlags; ++flag)
        EXPECT_EQ(getEventFlag(flag), 0) << flag;
}

TEST_F(StateCommandsTest, ExecutedMarksFollowTheirDefaults) {
    struct Case {
        const char* name;
        std::vector<Words> script;
        bool executed;
        std::int32_t count;
    };
    const Case cases[] = {
        {"second form marks executed", {eventCommand(0x77120001, {12})}, true, 1},
        {"first form clears",
         {eventCommand(0x77120001, {12}), eventCommand(0x75000024, {12})},
         false,
         1},
        {"first form with the flag", {eventCommand(0x75000024, {12, 5})}, true, 1},
        {"second form with a zero flag", {eventCommand(0x77120001, {12, 0})}, false, 0},
        {"twice", {eventCommand(0x77120001, {12}), eventCommand(0x77120001, {12, 1})}, true, 2},
        {"without an event", {eventCommand(0x77120001), eventCommand(0x75000024)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        run(c.script);
        EXPECT_EQ(isEventExecuted(12), c.executed);
        EXPECT_EQ(getEventExecCount(12), c.count);
        EXPECT_FALSE(isEventExecuted(11));
        EXPECT_FALSE(isEventExecuted(13));
    }
}

TEST_F(StateCommandsTest, TheAchievementCommandReachesTheBridge) {
    struct Case {
        std::vector<Words> script;
        std::vector<std::int32_t> unlocked;
    };
    const Case cases[] = {
        {{eventCommand(0x75000026, {7})}, {7}},
        {{eventCommand(0x75000026, {44}), eventCommand(0x75000026, {3})}, {44, 3}},
        {{eventCommand(0x75000026)}, {0}},
        {{eventCommand(0x75000026, {45})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unlocked.size());
        resetGameState();
        run(c.script);
        EXPECT_EQ(AchievementBridge::unlocked(), c.unlocked);
    }
}

// ---- Money -----------------------------------------------------------------------------------

TEST_F(StateCommandsTest, MoneyCommandsAddTakeAndSet) {
    struct Case {
        std::vector<Words> script;
        std::int32_t money;
        bool achievement;
    };
    // A new game starts with 200.
    const Case cases[] = {
        {{eventCommand(0x75000029, {100})}, 300, false},
        {{eventCommand(0x77100001, {50})}, 250, false},
        {{eventCommand(0x77100002, {70})}, 130, false},
        {{eventCommand(0x77100002, {500})}, 0, false},
        {{eventCommand(0x77100002, {INT32_MIN})}, 0, false},
        {{eventCommand(0x77100003, {4321})}, 4321, false},
        {{eventCommand(0x77100003, {250}), eventCommand(0x77100003)}, 250, false},
        {{eventCommand(0x75000029)}, 200, false},
        {{eventCommand(0x75000029, {999999})}, 999999, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        resetGameState();
        ASSERT_EQ(getMoney(), 200);
        run(c.script);
        EXPECT_EQ(getMoney(), c.money);
        EXPECT_EQ(AchievementBridge::isUnlocked(kMoneyAchievement), c.achievement);
    }
}

// ---- Items -----------------------------------------------------------------------------------

class ItemCommandsTest : public StateCommandsTest {
protected:
    static vantor::ItemInstance item(std::int32_t id, float quality) {
        vantor::ItemInstance unit(id);
        unit.quality = quality;
        // The constructor leaves these bytes as they are; equal stacks compare them.
        unit.kept51[0] = 0;
        unit.kept51[1] = 0;
        return unit;
    }
    // The item ids and qualities of a box's own used slots.
    static std::vector<std::pair<std::int32_t, float>> contents(const vantor::ItemBox& box) {
        std::vector<std::pair<std::int32_t, float>> out;
        for (std::int32_t i = 0; i < box.usedCount(); ++i)
            out.emplace_back(box.slots()[i].itemId, box.slots()[i].quality);
        return out;
    }

    vantor::testing_support::RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope{items};
};

// Template 3 is five of item 42 at quality 30.
TEST_F(ItemCommandsTest, TemplatesGoToTheBasketTheContainerOrTheObtainedBox) {
    using Added = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Case {
        const char* name;
        std::vector<Words> script;
        std::int32_t basket, container, obtained;
        Added added;
    };
    const Case cases[] = {
        {"basket", {eventCommand(0x75000045, {3})}, 5, 0, 1, {{42, 5}}},
        {"basket, second form", {eventCommand(0x77100004, {3, 0})}, 5, 0, 1, {{42, 5}}},
        {"container", {eventCommand(0x77100004, {3, 1})}, 0, 5, 1, {{42, 5}}},
        {"container, first form", {eventCommand(0x75000045, {3, -2})}, 0, 5, 1, {{42, 5}}},
        {"no template", {eventCommand(0x75000045), eventCommand(0x77100004, {78})}, 0, 0, 1, {}},
        // The obtained box is emptied and holds one of the template's items, not reported.
        {"obtained box", {eventCommand(0x7500005E, {3})}, 0, 0, 1, {}},
        {"obtained box, no template", {eventCommand(0x7500005E)}, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        vantor::ItemBoxGhost& obtained = vantor::itemBoxGhost();
        ASSERT_GE(obtained.add(item(50, 10.0f), 1, false), 0);
        items.addedEvents.clear();
        run(c.script);
        EXPECT_EQ(vantor::itemBasket().countItemId(42), c.basket);
        EXPECT_EQ(vantor::itemContainer().countItemId(42), c.container);
        EXPECT_EQ(obtained.usedCount(), c.obtained);
        const bool filled = c.script[0][0] == 0x7500005E && c.obtained > 0;
        if (filled) {
            EXPECT_EQ(obtained.slots()[0].itemId, 42);
            EXPECT_EQ(obtained.slots()[0].quality, 30.0f);
        } else if (c.obtained > 0) {
            EXPECT_EQ(obtained.slots()[0].itemId, 50);
        }
        EXPECT_EQ(items.addedEvents, c.added);
    }
}

// The container's stacks of the item in order; each removed from the basket when an equal stack
// is there, else from the container.
TEST_F(ItemCommandsTest, RemovingTakesTheFirstCountStacksFromTheBasketOrTheContainer) {
    using Contents = std::vector<std::pair<std::int32_t, float>>;
    struct Case {
        const char* name;
        Words command;
        bool basketCopy;  // the basket holds a stack equal to the container's first
        Contents container, basket;
    };
    const Case cases[] = {
        {"first two, the first from the basket",
         eventCommand(0x77100005, {42, 2}),
         true,
         {{42, 10.0f}, {50, 5.0f}, {42, 30.0f}},
         {}},
        {"three without a basket copy", eventCommand(0x77100005, {42, 3}), false, {{50, 5.0f}}, {}},
        {"more than there are",
         eventCommand(0x77100005, {42, 9}),
         true,
         {{42, 10.0f}, {50, 5.0f}},
         {}},
        {"none",
         eventCommand(0x77100005, {42, 0}),
         true,
         {{42, 10.0f}, {42, 20.0f}, {50, 5.0f}, {42, 30.0f}},
         {{42, 10.0f}}},
        {"negative count",
         eventCommand(0x77100005, {42, -1}),
         false,
         {{42, 10.0f}, {42, 20.0f}, {50, 5.0f}, {42, 30.0f}},
         {}},
        {"without a count",
         eventCommand(0x77100005, {42}),
         false,
         {{42, 10.0f}, {42, 20.0f}, {50, 5.0f}, {42, 30.0f}},
         {}},
        {"another item",
         eventCommand(0x77100005, {51, 4}),
         true,
         {{42, 10.0f}, {42, 20.0f}, {50, 5.0f}, {42, 30.0f}},
         {{42, 10.0f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        vantor::ItemContainer& container = vantor::itemContainer();
        for (const auto& [id, quality] :
             Contents{{42, 10.0f}, {42, 20.0f}, {50, 5.0f}, {42, 30.0f}})
            ASSERT_GE(container.add(item(id, quality), 1, false), 0);
        if (c.basketCopy) {
            ASSERT_GE(vantor::itemBasket().add(item(42, 10.0f), 1, false), 0);
        }
        run({c.command});
        EXPECT_EQ(contents(container), c.container);
        EXPECT_EQ(contents(vantor::itemBasket()), c.basket);
    }
}

TEST_F(ItemCommandsTest, BasketCapacityEmptyingAndRefill) {
    vantor::ItemBasket& basket = vantor::itemBasket();
    vantor::ItemContainer& container = vantor::itemContainer();
    ASSERT_EQ(basket.capacity(), kBasketBaseCapacity);
    run({eventCommand(0x77160006)});
    EXPECT_EQ(basket.capacity(), 120);

    basket.setCapacity(80);
    ASSERT_GE(basket.add(item(42, 10.0f), 2, false), 0);
    ASSERT_GE(container.add(item(50, 10.0f), 3, false), 0);
    ASSERT_GE(container.material.add(item(51, 10.0f), 1, false), 0);
    run({eventCommand(0x77160011)});
    EXPECT_EQ(basket.usedCount(), 0);
    EXPECT_EQ(basket.capacity(), 80);
    EXPECT_EQ(container.usedCount(), 0);
    EXPECT_EQ(container.material.usedCount(), 0);

    vantor::ItemInstance spent = item(42, 10.0f);
    spent.baseUses = 3;
    spent.bonusUses = 2;
    spent.uses = 1;
    ASSERT_GE(basket.add(spent, 1, false), 0);
    run({eventCommand(0x77160014)});
    EXPECT_EQ(basket.slots()[0].uses, 5);
}

// ---- Knowledge -------------------------------------------------------------------------------

TEST_F(StateCommandsTest, KnowledgeCommands) {
    AreaKindField field;
    ScopedEventFieldServices fieldScope(&field);
    struct Case {
        const char* name;
        std::vector<Words> script;
        std::vector<std::int32_t> mapsAt2;  // maps at level 2 afterwards; map 12 is checked too
        std::int32_t map12;
    };
    const std::vector<std::int32_t> area7 = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 335};
    std::vector<std::int32_t> area7But12 = area7;
    std::erase(area7But12, 12);
    const Case cases[] = {
        {"every map of the area", {eventCommand(0x77140004, {7, 2})}, area7, 2},
        // Not forced: a higher level stays.
        {"raise only",
         {eventCommand(0x77140003, {12, 5}), eventCommand(0x77140004, {7, 2})},
         area7But12,
         5},
        // Forced: a lower level is stored.
        {"single map forced",
         {eventCommand(0x77140003, {12, 5}), eventCommand(0x77140003, {12, 1})},
         {},
         1},
        // A map without a record is of no area, -1 included.
        {"no area", {eventCommand(0x77140004, {-1, 2}), eventCommand(0x77140004)}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        run(c.script);
        for (std::int32_t map = 0; map < kKnowledgeFieldMaps; ++map) {
            if (map == 12) continue;
            const bool at2 = std::find(c.mapsAt2.begin(), c.mapsAt2.end(), map) != c.mapsAt2.end();
            EXPECT_EQ(getFieldMapKnowledge(map), at2 ? 2 : 0) << map;
        }
        EXPECT_EQ(getFieldMapKnowledge(12), c.map12);
    }

    resetGameState();
    run({eventCommand(0x77140001, {30, 2}), eventCommand(0x77140001, {30, 1}),
         eventCommand(0x77140002, {5, 1}), eventCommand(0x77141001, {3, 10}),
         eventCommand(0x77141002, {4, 5}), eventCommand(0x77140001, {31})});
    EXPECT_EQ(getItemKnowledge(30), 2);
    EXPECT_EQ(getItemKnowledge(31), 0);
    EXPECT_EQ(getBookKnowledge(5), 1);
    EXPECT_EQ(getWorldPointerState(3), 10);
    EXPECT_EQ(getRouteKnowledge(4), 5);
}

// ---- Clock and calendar ----------------------------------------------------------------------

TEST_F(StateCommandsTest, ClockCommandsMoveTheClockByTheirAmounts) {
    struct Case {
        const char* name;
        std::int32_t day, hour, minute;  // before
        Words command;
        std::vector<ClockMove> moves;
        std::int32_t dayAfter, hourAfter, minuteAfter;
    };
    const Case cases[] = {
        {"to 08:00 at 08:00: a full day",
         10,
         8,
         0,
         eventCommand(0x77160018, {8, 0}),
         {{0, 24, 0, kEventCause}},
         11,
         8,
         0},
        {"to 07:30 at 08:00",
         10,
         8,
         0,
         eventCommand(0x77160018, {7, 30}),
         {{0, 23, 30, kEventCause}},
         11,
         7,
         30},
        {"to 10:15 at 08:30",
         10,
         8,
         30,
         eventCommand(0x77160018, {10, 15}),
         {{0, 1, 45, kEventCause}},
         10,
         10,
         15},
        {"to midnight by default",
         10,
         23,
         0,
         eventCommand(0x77160018),
         {{0, 1, 0, kEventCause}},
         11,
         0,
         0},
        {"hours", 10, 8, 0, eventCommand(0x77160017, {30}), {{0, 30, 0, kEventCause}}, 11, 14, 0},
        {"days plus the day step",
         10,
         12,
         0,
         eventCommand(0x75000058, {3}),
         {{3, 5, 0, kEventCause}},
         13,
         17,
         0},
        {"second days form without days",
         10,
         12,
         0,
         eventCommand(0x77160004),
         {{0, 5, 0, kEventCause}},
         10,
         17,
         0},
        {"strict days form",
         10,
         20,
         0,
         eventCommand(0x77160010, {2}),
         {{2, 5, 0, kEventCause}},
         13,
         1,
         0},
        {"strict days form without days", 10, 12, 0, eventCommand(0x77160010), {}, 10, 12, 0},
        // Day 33 is day 4 of its month.
        {"to day 10 of the month",
         33,
         12,
         0,
         eventCommand(0x75000059, {10}),
         {{6, 5, 0, kEventCause}},
         39,
         17,
         0},
        {"to tomorrow's day of the month",
         33,
         12,
         0,
         eventCommand(0x77160003, {5}),
         {{1, 5, 0, kEventCause}},
         34,
         17,
         0},
        {"to today's day of the month",
         33,
         12,
         0,
         eventCommand(0x75000059, {4}),
         {{0, 5, 0, kEventCause}},
         33,
         17,
         0},
        {"to yesterday's day of the month: a month on",
         33,
         12,
         0,
         eventCommand(0x75000059, {3}),
         {{29, 5, 0, kEventCause}},
         62,
         17,
         0},
        {"to an earlier day of the month",
         33,
         12,
         0,
         eventCommand(0x77160003, {2}),
         {{28, 5, 0, kEventCause}},
         61,
         17,
         0},
        // Year 1 Month 5 Day 1 is day 120.
        {"to a later date",
         100,
         9,
         0,
         eventCommand(0x77160005, {1, 5, 1}),
         {{20, 0, 0, kEventCause}},
         120,
         9,
         0},
        {"to a past date", 130, 9, 0, eventCommand(0x77160005, {1, 5, 1}), {}, 130, 9, 0},
        {"to today", 120, 9, 0, eventCommand(0x77160005, {1, 5, 1}), {}, 120, 9, 0},
        {"no effect", 10, 12, 0, eventCommand(0x77160007), {}, 10, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetGameState();
        setCalendarDay(c.day);
        setClockTime(c.hour, c.minute);
        clock.moves.clear();
        run({c.command});
        EXPECT_EQ(clock.moves, c.moves);
        EXPECT_EQ(getCalendarDay(), c.dayAfter);
        EXPECT_EQ(getClockTime().hour, c.hourAfter);
        EXPECT_EQ(getClockTime().minute, c.minuteAfter);
    }
}

TEST_F(StateCommandsTest, CalendarHudAndDayChangeCallsReachTheirServices) {
    RecordingMenu menu;
    RecordingQuests quests;
    ScopedEventMenuServices menuScope(&menu);
    ScopedEventQuestServices questScope(&quests);
    run({eventCommand(0x75000053), eventCommand(0x75000053, {0}), eventCommand(0x75000053, {5}),
         eventCommand(0x77160015), eventCommand(0x77160016), eventCommand(0x77160016)});
    EXPECT_EQ(menu.shownCalls, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(quests.rumorCalls, 1);
    EXPECT_EQ(quests.questCalls, 2);
}

// ---- The group's opcodes ---------------------------------------------------------------------

// Each group answers only its own opcodes, so that the next group gets the rest.
TEST_F(StateCommandsTest, TheGroupTakesItsOwnOpcodesOnly) {
    const std::int32_t own[] = {
        0x75000022, 0x75000023, 0x75000024, 0x75000026, 0x75000029, 0x75000045, 0x75000053,
        0x75000058, 0x75000059, 0x7500005E, 0x77100001, 0x77100002, 0x77100003, 0x77100004,
        0x77100005, 0x77120001, 0x77130001, 0x77130002, 0x77130003, 0x77130004, 0x77140001,
        0x77140002, 0x77140003, 0x77140004, 0x77140005, 0x77141001, 0x77141002, 0x77160003,
        0x77160004, 0x77160005, 0x77160006, 0x77160007, 0x77160010, 0x77160011, 0x77160014,
        0x77160015, 0x77160016, 0x77160017, 0x77160018};
    const std::int32_t others[] = {0x75000041, 0x75000042, 0x7500004C, 0x7500004D, 0x7500004E,
                                   0x7500002B, 0x7500002C, 0x7500002D, 0x77110001, 0x77110008,
                                   0x7711000A, 0x77160001, 0x77160013, 0x7500001F, 0x75000020,
                                   0x75100001, 0x75100007, 0x77160002, 0x77160019, 0x7716001A,
                                   0x77160008, 0x75000049, 0x77000001, 0x77140006};
    Event event;
    // Commands without operands; the few with a required operand do nothing then.
    for (const std::int32_t code : own) {
        EventCommand cmd;
        cmd.push_back(code);
        EXPECT_TRUE(executeStateCommand(event, cmd)) << std::hex << code;
    }
    for (const std::int32_t code : others) {
        EventCommand cmd;
        cmd.push_back(code);
        EXPECT_FALSE(executeStateCommand(event, cmd)) << std::hex << code;
    }
    EXPECT_FALSE(executeStateCommand(event, EventCommand{}));
}

}  // namespace event_state_commands_test
