// The stand-in modes that keep their requester: the link answers it only while it lives.
#include "app/modes/placeholder_modes.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/battle_return.h"
#include "app/framework/framework.h"
#include "app/input/input_test_support.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/memory/memory_allocator.h"
#include "app/modes/container_transfer.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_test_support.h"
#include "data/items/item_box.h"
#include "platform/dinput/dinput.h"
#include "save/modes/clear_save_mode.h"
#include "save/modes/save_menu_mode.h"
#include "save/modes/std_save_load.h"
#include "save/state/game_clock.h"
#include "save/state/save_item_services.h"
#include "system/fs/file_system.h"
#include "system/mgfx/system.h"

namespace modes_test {
namespace {

// Requests with a spare id build test modes; the others go to the real factory. No engine heap
// is set up: the modes come from global new, so the address sanitiser sees a deleted one.
class RequesterTest : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        manager->setCreateHook([this](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            return data.spare >= 0 ? build(m, data) : m.createMode(data);
        });
    }
    void TearDown() override {
        ManagerTest::TearDown();
        resetItemState();
    }

    // Runs a frame, then reports back to the requester as a real mode would.
    static void stepAndReport(GameModeManager& manager, const RequesterLink& link) {
        manager.update(GameModeManager::kFixedStep);
        if (GameModeBase* requester = link.get()) requester->getType();
    }
};

struct Kind {
    const char* name;
    std::function<void(GAMEMODE_CREATE_DATA&, GameModeBase*)> fill;
};

const Kind kKinds[] = {
    {"main menu",
     [](auto& d, GameModeBase* r) { d.type = GAME_MODE_TYPE_INFO_MENU, d.caller = r; }},
    {"delivery", [](auto& d, GameModeBase* r) { d.setDelivery(3), d.caller = r; }},
    {"save and load", [](auto& d, GameModeBase* r) { d.setSaveLoad(r); }},
    // With an item waiting, so that it stays at its first step.
    {"throw container",
     [](auto& d, GameModeBase* r) {
         d.type = GAME_MODE_TYPE_INFO_THROW_CONTAINER, d.caller = r;
         resetItemState();
         vantor::ItemInstance waiting;
         waiting.itemId = 1;
         waiting.count = 1;
         vantor::itemBasket().add(waiting, 1, false);
     }},
};

const RequesterLink* linkOf(IGameMode* mode) {
    if (auto* m = dynamic_cast<MainMenu*>(mode)) return &m->caller;
    if (auto* m = dynamic_cast<GameModeDelivery*>(mode)) return &m->caller;
    if (auto* m = dynamic_cast<GameModeSaveLoad*>(mode)) return &m->caller;
    if (auto* m = dynamic_cast<ThrowContainer*>(mode)) return &m->caller;
    return nullptr;
}

TEST_F(RequesterTest, RequesterPoppedBeforeTheRequestRunsIsNeverFollowed) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TestMode* requester = add(0, 5, 1);
        ASSERT_NE(requester, nullptr);
        // The requester asks for the mode, then leaves: layer 0 is processed first, so it is
        // deleted before the mode it asked for is built.
        GAMEMODE_CREATE_DATA data;
        kind.fill(data, requester);
        data.spare = -1;
        requester->requestPopGroup(0);
        requester->requestAdd(1, data);
        manager->processRequests();
        ASSERT_EQ(mode(1), nullptr);

        IGameMode* built = manager->topMode(1);
        const RequesterLink* link = linkOf(built);
        ASSERT_NE(link, nullptr);
        EXPECT_TRUE(*link == requester);  // named, but not reachable
        EXPECT_EQ(link->get(), nullptr);
        stepAndReport(*manager, *link);

        manager->requestClearLayer(1);
        manager->processRequests();
    }
}

TEST_F(RequesterTest, RequesterPoppedWhileTheModeLivesIsLetGo) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        TestMode* requester = add(0, 5, 1);
        ASSERT_NE(requester, nullptr);
        GAMEMODE_CREATE_DATA data;
        kind.fill(data, requester);
        data.spare = -1;
        requester->requestAdd(1, data);
        manager->processRequests();
        const RequesterLink* link = linkOf(manager->topMode(1));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->get(), requester);
        stepAndReport(*manager, *link);

        manager->requestClearLayer(0);
        manager->processRequests();
        ASSERT_EQ(mode(1), nullptr);
        EXPECT_EQ(link->get(), nullptr);
        stepAndReport(*manager, *link);

        manager->requestClearLayer(1);
        manager->processRequests();
    }
}

TEST_F(RequesterTest, ModesOutsideTheManagerAndNoRequesterAreNeverLive) {
    TestMode outside(manager.get(), 5, "outside", &log);
    const RequesterLink links[] = {
        RequesterLink(manager.get(), &outside),
        RequesterLink(manager.get(), nullptr),
        RequesterLink(nullptr, &outside),
    };
    for (const RequesterLink& link : links) EXPECT_EQ(link.get(), nullptr);
    EXPECT_EQ(manager->serialOf(&outside), 0u);
    EXPECT_FALSE(manager->isLive(&outside, 0));

    // Serials are not reused: a mode popped and added again is a new one.
    TestMode* first = add(0, 5, 1);
    const std::uint64_t serial = manager->serialOf(first);
    EXPECT_NE(serial, 0u);
    EXPECT_TRUE(manager->isLive(first, serial));
    manager->requestClearLayer(0);
    manager->processRequests();
    TestMode* second = add(0, 5, 2);
    EXPECT_GT(manager->serialOf(second), serial);
    EXPECT_FALSE(manager->isLive(second, serial));
}

// The options stand-in through the real factory, above a town map, with the
// keyboard standing in for the pad.
class PlaceholderExitTest : public vantor::testing::InputTest {
protected:
    void TearDown() override {
        manager.reset();
        InputTest::TearDown();
    }
    // The town map as the bottom group of layer 0, then the mode of the request above it.
    void openAboveTownMap(const GAMEMODE_CREATE_DATA& data) {
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TOWNMAP));
        manager->processRequests();
        manager->requestAdd(0, data);
        manager->processRequests();
    }
    // The types of layer 0's groups, bottom first.
    std::vector<std::int32_t> layerTypes() const {
        std::vector<std::int32_t> types;
        for (const auto& group : manager->groups(0)) {
            for (IGameMode* mode : group) types.push_back(mode->getType());
        }
        return types;
    }
    std::unique_ptr<GameModeManager> manager = std::make_unique<GameModeManager>();
};

TEST_F(PlaceholderExitTest, TheOptionsPopTheirGroupWhenCancelIsPressed) {
    GAMEMODE_CREATE_DATA data;
    data.setOption(0);
    openAboveTownMap(data);
    const std::vector<std::int32_t> both = {GAME_MODE_TYPE_INFO_TOWNMAP,
                                            GAME_MODE_TYPE_INFO_OPTION};
    EXPECT_EQ(layerTypes(), both);

    // Frames without input, and the decide key, leave it open.
    for (int i = 0; i < 3; ++i) {
        frame();
        manager->update(0.016f);
    }
    press(dinput::DIK_SEMICOLON);
    manager->update(0.016f);
    release(dinput::DIK_SEMICOLON);
    manager->update(0.016f);
    manager->processRequests();
    EXPECT_EQ(layerTypes(), both);

    // Cancel: its group goes.
    press(dinput::DIK_L);
    manager->update(0.016f);
    manager->processRequests();
    EXPECT_EQ(layerTypes(), std::vector<std::int32_t>{GAME_MODE_TYPE_INFO_TOWNMAP});
    release(dinput::DIK_L);
}

// The stand-ins a screen opens over its own group: cancel takes only them out of the group, on
// either layer; decide and frames without input leave them.
TEST_F(PlaceholderExitTest, HandOverStandInsRemoveOnlyTheirOwnTypeWhenCancelIsPressed) {
    const std::int32_t types[] = {GAME_MODE_TYPE_INFO_MENU,         GAME_MODE_TYPE_INFO_TOWNMAP,
                                  GAME_MODE_TYPE_INFO_MIX,          GAME_MODE_TYPE_INFO_DOLLMAKE,
                                  GAME_MODE_TYPE_INFO_SHOP,         GAME_MODE_TYPE_INFO_QUEST,
                                  GAME_MODE_TYPE_INFO_DELIVERY,     GAME_MODE_TYPE_INFO_LIBRARY,
                                  GAME_MODE_TYPE_INFO_CALENDAR_MENU};
    for (const std::int32_t type : types) {
        for (const int layer : {0, 1}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", layer " + std::to_string(layer));
            // The master select stands in for the mode that asked: the stand-in joins its group.
            manager->requestAdd(layer, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_MASTER_SELECT));
            manager->processRequests();
            const std::size_t groups = manager->groups(layer).size();
            manager->requestPushGroup(layer, GAMEMODE_CREATE_DATA(type));
            manager->processRequests();
            ASSERT_EQ(manager->groups(layer).size(), groups);
            ASSERT_EQ(manager->groups(layer).back().size(), 2u);
            auto* standIn = dynamic_cast<CancelPlaceholder*>(manager->findMode(type, layer));
            ASSERT_NE(standIn, nullptr);

            for (int i = 0; i < 2; ++i) {
                frame();
                manager->update(0.016f);
            }
            press(dinput::DIK_SEMICOLON);
            manager->update(0.016f);
            release(dinput::DIK_SEMICOLON);
            manager->update(0.016f);
            manager->processRequests();
            EXPECT_FALSE(standIn->cancelled());
            EXPECT_EQ(manager->findMode(type, layer), standIn);

            press(dinput::DIK_L);
            manager->update(0.016f);
            manager->processRequests();
            release(dinput::DIK_L);
            manager->update(0.016f);
            ASSERT_EQ(manager->groups(layer).size(), groups) << "the asking mode's group stays";
            ASSERT_EQ(manager->groups(layer).back().size(), 1u);
            EXPECT_EQ(manager->groups(layer).back().front()->getType(),
                      GAME_MODE_TYPE_INFO_MASTER_SELECT);
            EXPECT_EQ(manager->findMode(type, layer), nullptr);

            manager->requestClearLayer(layer);
            manager->processRequests();
        }
    }
}

// The calendar stand-in through the factory: only the night's rest (variant 2) moves the clock,
// by its hours and minutes, once, as it leaves; the asked and the save point's variants leave
// the clock as it is.
TEST_F(PlaceholderExitTest, TheCalendarsRestMovesTheClockOnAsItLeaves) {
    const struct Case {
        std::int32_t variant;
        std::int32_t hours;
        std::int32_t minutes;
        TimeOfDay after;
        std::int32_t day;
    } cases[] = {
        {2, 7, 1, {5, 1}, 4},     // 22:00 to the morning
        {2, 3, 59, {1, 59}, 4},   // over midnight, one day on
        {0, 0, 0, {22, 0}, 3},    // asked at the calendar: nothing
        {1, 0, 0, {22, 0}, 3},    // the save point's rest menu: nothing
        {2, -1, 5, {22, 0}, 3},   // a broken wait: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("variant " + std::to_string(c.variant) + ", " + std::to_string(c.hours) +
                     " h " + std::to_string(c.minutes));
        setCalendarDay(3);
        setClockTime(22, 0);
        manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_MASTER_SELECT));
        manager->processRequests();
        GAMEMODE_CREATE_DATA data;
        data.setCalendarMenu(c.variant, 0, c.hours, c.minutes);
        manager->requestPushGroup(0, data);
        manager->processRequests();
        ASSERT_NE(manager->findMode(GAME_MODE_TYPE_INFO_CALENDAR_MENU, 0), nullptr);
        frame();
        manager->update(0.016f);
        EXPECT_EQ(getClockTime().hour, 22) << "open, the clock stands";

        press(dinput::DIK_L);
        manager->update(0.016f);
        manager->processRequests();
        release(dinput::DIK_L);
        manager->update(0.016f);
        EXPECT_EQ(manager->findMode(GAME_MODE_TYPE_INFO_CALENDAR_MENU, 0), nullptr);
        EXPECT_EQ(getClockTime().hour, c.after.hour);
        EXPECT_EQ(getClockTime().minute, c.after.minute);
        EXPECT_EQ(getCalendarDay(), c.day);

        manager->requestClearLayer(0);
        manager->processRequests();
    }
    resetClockTime();
}

// The battle hand-over: the request carries the requester's result record (a full 64-bit
// pointer) through the queue and the factory to the battle stand-in, which on cancel writes the
// result the run named and its flags there and leaves only its own type; without a cancel it
// writes nothing.
}  // namespace
}  // namespace modes_test
