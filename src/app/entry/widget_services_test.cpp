// The widgets' event services of the run: which runner tells whether an event runs, the
// event-balloon mode's selector and co-speakers, the item's bookmark window, and their install
// for the whole run.
#include "app/entry/widget_services.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/entry/entry.h"
#include "app/entry/event_bridge_services_impl.h"
#include "app/framework/active_object_registry.h"
#include "app/framework/framework.h"
#include "app/framework/framework_test_support.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode.h"
#include "app/modes/game_mode_manager.h"
#include "app/screens/title.h"
#include "data/items/item_instance.h"
#include "dollmake/costume/costume_tables.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/world/current_field_map.h"
#include "menu/calendar/calendar_hud.h"
#include "save/image/system_data.h"
#include "testing/engine_heaps.h"
#include "testing/platform_hooks.h"
#include "widgets/modes/balloon_buc_mode.h"

namespace {

// A field mode of a manager, standing in the registry's field slot as the field mode does (as
// its GameModeBase).
class FieldModeInItsSlot : public GameModeBase {
public:
    explicit FieldModeInItsSlot(GameModeManager* manager)
        : GameModeBase(manager, GAME_MODE_TYPE_INFO_FIELDMAP) {
        activeObjectRegistry().push(kSlotFieldMode, static_cast<GameModeBase*>(this));
    }
    ~FieldModeInItsSlot() override {
        activeObjectRegistry().remove(kSlotFieldMode, static_cast<GameModeBase*>(this));
    }
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
};

class GameWidgetServicesTest : public ::testing::Test {
protected:
    void TearDown() override { managers.clear(); }

    // A manager whose modes come from the program's factory.
    GameModeManager& newManager() {
        managers.push_back(std::make_unique<GameModeManager>());
        return *managers.back();
    }
    // An event built in code: listed, it runs (its wait would start with the manager's frame).
    static Event* pushEvent(GameModeManager& m, std::int32_t variant = 1,
                            std::int32_t position = 0) {
        EventRunner& runner = *m.getEventRunner();
        EventStartParam param;
        param.variant = variant;
        auto* event = vantor::newObject<Event>(param, &runner);
        event->prepare();
        const std::int32_t words[] = {0x70000001, 100000, 0x7F000000};
        event->addSequence(0, words);
        event->findSequence(0);
        EXPECT_TRUE(runner.pushEvent(event, position));
        return event;
    }
    static void endEvents(GameModeManager& m) {
        while (m.getEventRunner()->isRunning()) m.getEventRunner()->finishCurrentEvent();
    }
    template <class Mode>
    Mode* add(GameModeManager& m, int layer, std::int32_t type) {
        m.requestAdd(layer, GAMEMODE_CREATE_DATA(type));
        m.processRequests();
        return dynamic_cast<Mode*>(m.findMode(type, layer));
    }

    z64test::ScopedEngineHeaps heaps;
    const ScopedEventBridgeServices bridges;
    GameWidgetServices services;
    std::vector<std::unique_ptr<GameModeManager>> managers;
};

TEST_F(GameWidgetServicesTest, TheFieldsRunnerFirstThenTheTitlesThenTheCurrentSequences) {
    EXPECT_FALSE(services.isEventRunning());  // no manager at all

    GameModeManager& titleManager = newManager();
    ASSERT_NE(add<Title>(titleManager, 0, GAME_MODE_TYPE_INFO_TITLE), nullptr);
    ASSERT_NE(currentTitle(), nullptr);
    GameModeManager& newest = newManager();
    ASSERT_EQ(currentSequence(), &newest);

    // The title's manager answers, not the newer current sequence.
    pushEvent(newest);
    EXPECT_FALSE(services.isEventRunning());
    pushEvent(titleManager);
    endEvents(newest);
    EXPECT_TRUE(services.isEventRunning());

    // A field mode's runner comes before the title's.
    auto field = std::make_unique<FieldModeInItsSlot>(&newest);
    ASSERT_EQ(activeObjectRegistry().top(kSlotFieldMode), static_cast<GameModeBase*>(field.get()));
    EXPECT_FALSE(services.isEventRunning());
    pushEvent(newest);
    endEvents(titleManager);
    EXPECT_TRUE(services.isEventRunning());

    // Without the title (its manager gone) and the field, the current sequence answers.
    managers.erase(managers.begin());
    ASSERT_EQ(currentTitle(), nullptr);
    EXPECT_TRUE(services.isEventRunning());
    field.reset();
    ASSERT_EQ(activeObjectRegistry().top(kSlotFieldMode), nullptr);
    EXPECT_TRUE(services.isEventRunning());
    endEvents(newest);
    EXPECT_FALSE(services.isEventRunning());
}

TEST_F(GameWidgetServicesTest, TheEventBalloonModesSelectorAndCoSpeakers) {
    // Nobody to ask: 0, and an append goes nowhere.
    EXPECT_EQ(services.balloonModeSelector(), 0);
    services.appendBalloonCoSpeaker(4);

    // The selector is the running event's variant, read through the event-balloon mode.
    GameModeManager& manager = newManager();
    auto* balloon = add<BalloonBucMode>(manager, 1, GAME_MODE_TYPE_INFO_BALLOON_BUC);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(services.balloonModeSelector(), 0);  // no running event
    pushEvent(manager, 3);
    EXPECT_EQ(services.balloonModeSelector(), 3);
    // An event put in front of it runs, and its variant counts.
    pushEvent(manager, 5, 1);
    EXPECT_EQ(services.balloonModeSelector(), 5);
    manager.removeMode(1, balloon);
    EXPECT_EQ(services.balloonModeSelector(), 0);  // no event-balloon mode
    balloon = add<BalloonBucMode>(manager, 1, GAME_MODE_TYPE_INFO_BALLOON_BUC);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(services.balloonModeSelector(), 5);

    services.appendBalloonCoSpeaker(5);
    services.appendBalloonCoSpeaker(-1);
    services.appendBalloonCoSpeaker(5);
    EXPECT_EQ(balloon->coSpeakers(), (std::vector<std::int32_t>{5, -1, 5}));
    EXPECT_EQ(services.balloonCoSpeakers(), (std::vector<std::int32_t>{5, -1, 5}));
    services.clearBalloonCoSpeakers();
    EXPECT_TRUE(balloon->coSpeakers().empty());
    EXPECT_TRUE(services.balloonCoSpeakers().empty());
}

// The calendar HUD's caption flags only reach a HUD that exists, the default picture follows
// the field's current map and the costume check the doll making's costume table.
TEST_F(GameWidgetServicesTest, TheItemsBookmarkWindowHandsAChosenPageToTheLibraryRequest) {
    vantor::ItemInstance item;
    item.itemId = 42;
    item.effects[1] = 7;
    item.traits[0] = 3;
    const std::unique_ptr<WidgetClipWindow> made = services.createItemClipWindow(item);
    auto* window = dynamic_cast<ItemClipWindow*>(made.get());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->window().entries().size(), 3u);  // item, effect, trait pages

    std::int32_t words[4] = {0, 0, 0, 0};
    EXPECT_FALSE(window->handleInput(0.016f));
    EXPECT_FALSE(window->getSelectedEntry(words));
    window->window().choose(2);
    EXPECT_FALSE(window->handleInput(0.016f));  // a choice leaves the window open
    ASSERT_TRUE(window->getSelectedEntry(words));
    const LibraryBookmark trait = makeTraitBookmark(3);
    EXPECT_EQ(std::memcmp(words, &trait, sizeof words), 0);

    GameModeManager& manager = newManager();
    ASSERT_TRUE(eventBridgeServices().requestLibraryPage(words));
    EXPECT_EQ(manager.pendingRequests(0), 1u);

    window->close();
    EXPECT_FALSE(window->getSelectedEntry(words));
    window->window().cancel();
    EXPECT_TRUE(window->handleInput(0.016f));
}

TEST_F(GameWidgetServicesTest, CaptionFlagsDefaultPictureAndCostumeFollowTheirAreas) {
    // Without a HUD, setting the flags does not make one.
    CalendarHud::instance().reset();
    services.setCalendarCaptionFlags(true);
    EXPECT_EQ(CalendarHud::existing(), nullptr);

    CalendarHud& hud = CalendarHud::instance();
    EXPECT_EQ(CalendarHud::existing(), &hud);
    EXPECT_EQ(hud.captionFlag(0), 0);
    services.setCalendarCaptionFlags(true);
    EXPECT_EQ(hud.captionFlag(0), 1);
    EXPECT_EQ(hud.captionFlag(1), 1);
    services.setCalendarCaptionFlags(false);
    EXPECT_EQ(hud.captionFlag(0), 0);
    EXPECT_EQ(hud.captionFlag(1), 0);
    hud.reset();

    clearCurrentFieldMap();
    EXPECT_EQ(services.getDefaultPictureForMap(), 5);
    setCurrentFieldMap(228, 0);
    EXPECT_EQ(services.getDefaultPictureForMap(), 5);
    setCurrentFieldMap(12, 0);
    EXPECT_EQ(services.getDefaultPictureForMap(), -1);
    clearCurrentFieldMap();

    const CharaCostumeRecord* record = getCharaCostumeRecord(0);
    ASSERT_NE(record, nullptr);
    const std::int32_t saved = getSlotCostume(0);
    setSlotCostume(0, record->defaultCostume);
    EXPECT_TRUE(services.isWearingDefaultCostume(record->character));
    setSlotCostume(0, record->defaultCostume + 1);
    EXPECT_FALSE(services.isWearingDefaultCostume(record->character));
    EXPECT_TRUE(services.isWearingDefaultCostume(-1));
    setSlotCostume(0, saved);
}

// Checks the installed services on the game thread while a run lasts.
class WidgetServicesRunFramework : public vantor::VNFramework {
public:
    int onUpdate(float) override {
        if (&widgetEventServices() == &gameWidgetServices()) ++framesWithServices;
        if (++frames == 2) vantor::requestExit();
        return 0;
    }
    std::atomic<int> frames{0};
    std::atomic<int> framesWithServices{0};
};

class GameWidgetServicesRunTest : public vantor::framework_test::FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        std::filesystem::create_directories(folder / "lock");
        win32::setInstanceLockFolder((folder / "lock").c_str());
        resetProcessFlags();
    }
    void TearDown() override {
        win32::setInstanceLockFolder(nullptr);
        FrameworkFixture::TearDown();
    }
};

TEST_F(GameWidgetServicesRunTest, InstalledForTheWholeRunOnly) {
    WidgetEventServices* const before = &widgetEventServices();
    ASSERT_NE(before, &gameWidgetServices());
    WidgetServicesRunFramework framework;
    prepare(framework);
    EXPECT_EQ(winMain(framework), 0);
    EXPECT_EQ(framework.frames.load(), 2);
    EXPECT_EQ(framework.framesWithServices.load(), 2);
    EXPECT_EQ(&widgetEventServices(), before);
    // The event area's answers come with them.
    EXPECT_NE(gameWidgetServices().getEventMessagePath(0), nullptr);
    EXPECT_NE(gameWidgetServices().speakerNameOf(0), nullptr);
}

}  // namespace
