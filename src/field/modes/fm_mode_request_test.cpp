// The screens the field states open over the field: the request record each becomes, the field
// mode's group they join, and the stand-ins that leave it on cancel with the field still there.
#include "field/modes/fm_mode_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/last_location.h"
#include "app/framework/now_loading.h"
#include "app/input/scripted_pad_test_support.h"
#include "app/main/game_mode_factory_test_support.h"
#include "app/modes/core/object_heap.h"
#include "app/modes/game_mode_manager.h"
#include "app/modes/placeholder_modes.h"
#include "event/chara/chara_registry.h"
#include "event/script/event_world_state.h"
#include "field/modes/fm_core.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "menu/calendar/calendar_hud.h"
#include "save/state/event_state.h"
#include "save/state/game_clock.h"
#include "system/files/data/coded_file_test_support.h"

namespace fm_mode_request_test {
namespace {

// Checks how field requests become create records and how the screens opened from them live beside
// the field mode. Small builders make the requests; one plain test compares the records field by
// field, and the fixture tests send requests through fieldModeLink() to a real GameModeManager
// holding an FMCore on layer 0. Those tests then drive frames with a scripted pad and look at the
// manager's groups. The manager, FMCore and FMStateCore are reached through shared instances, so
// the fixture resets global state before and after each test.
FieldModeRequest typed(std::int32_t type, bool caller = false, std::int32_t variant = 0) {
    FieldModeRequest r;
    r.type = type;
    r.fieldCaller = caller;
    r.variant = variant;
    return r;
}
// mixC and mixD keep the request's own defaults, which the record test expects to match a setMix
// call with -1 for both.
FieldModeRequest mixing(std::int32_t a, bool b) {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_MIX;
    r.layer = FieldModeRequest::kOwnLayer;
    r.form = FieldModeRequest::kSetMix;
    r.mixA = a;
    r.mixB = b;
    return r;
}
// An id of -1 with subject 0 is the replenishment case in the tests below; a keeper's shop passes
// a real id and a subject.
FieldModeRequest shop(std::int32_t id, std::intptr_t subject) {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_SHOP;
    r.layer = FieldModeRequest::kOwnLayer;
    r.form = FieldModeRequest::kSetShop;
    r.shopId = id;
    r.subject = subject;
    return r;
}
FieldModeRequest delivery(std::intptr_t subject) {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_DELIVERY;
    r.layer = FieldModeRequest::kOwnLayer;
    r.form = FieldModeRequest::kSetDelivery;
    r.subject = subject;
    return r;
}
// Fills four consecutive words so that a swapped or dropped word shows up: first = 3 gives 3, 4,
// 5, 6.
FieldModeRequest libraryPage(std::int32_t first) {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_LIBRARY;
    r.form = FieldModeRequest::kLibraryPage;
    for (std::int32_t i = 0; i < 4; ++i) r.libraryPage[i] = first + i;
    return r;
}
// The variant travels beside the three calendar words, because setCalendarMenu takes all four
// values in one call.
FieldModeRequest calendar(std::int32_t variant, std::int32_t a, std::int32_t b, std::int32_t c) {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_CALENDAR_MENU;
    r.form = FieldModeRequest::kSetCalendarMenu;
    r.variant = variant;
    r.calendar[0] = a;
    r.calendar[1] = b;
    r.calendar[2] = c;
    return r;
}
FieldModeRequest saving() {
    FieldModeRequest r;
    r.type = GAME_MODE_TYPE_INFO_SAVELOAD;
    r.form = FieldModeRequest::kSetSaveLoad;
    return r;
}

// A stand-in for the field mode the records name as their caller.
class Requester : public GameModeBase {
public:
    // Built without a manager, since the record test needs only its address to compare with the
    // caller in the records. It is never updated or drawn.
    Requester() : GameModeBase(nullptr, GAME_MODE_TYPE_INFO_FIELDMAP) {}
    bool preUpdate(float) override { return true; }
    bool postUpdate(float) override { return true; }
    bool draw() override { return true; }
};

// Each expected record is built by calling the constructor or setter directly, so the test proves
// that fieldModeRecord picks the right one and passes the arguments in the right order. It does
// not pin down what the setters themselves store.
TEST(FieldModeRecordTest, EachRequestBecomesTheRecordOfItsConstructorOrSetter) {
    Requester field;
    struct Case {
        const char* name;
        FieldModeRequest request;
        GAMEMODE_CREATE_DATA expected;
    };
    GAMEMODE_CREATE_DATA menu(GAME_MODE_TYPE_INFO_MENU, &field);
    // The constructor takes just the type and the caller, so the variant is assigned afterwards,
    // as fieldModeRecord does in its tail.
    menu.variant = 1;
    GAMEMODE_CREATE_DATA cauldron;
    cauldron.setMix(0, true, -1, -1);
    GAMEMODE_CREATE_DATA training;
    training.setMix(1, false, -1, -1);
    GAMEMODE_CREATE_DATA save;
    save.setSaveLoad(&field);
    GAMEMODE_CREATE_DATA counter;
    counter.setShop(7);
    counter.subject = 0x1234;
    GAMEMODE_CREATE_DATA replenish;
    replenish.setShop(-1);
    GAMEMODE_CREATE_DATA handIn;
    handIn.setDelivery(0x5678);
    GAMEMODE_CREATE_DATA page;
    page.addLibraryPage(LibraryPageRequest{{3, 4, 5, 6}});
    GAMEMODE_CREATE_DATA board(GAME_MODE_TYPE_INFO_QUEST);
    board.subject = 0x4321;
    GAMEMODE_CREATE_DATA evening;
    evening.setCalendarMenu(2, 0, 7, 30);
    // typed() has no subject parameter, so the subject is added by hand. This is the row that
    // covers the tail's copy of subject with a value other than the default.
    FieldModeRequest boardRequest = typed(GAME_MODE_TYPE_INFO_QUEST);
    boardRequest.subject = 0x4321;
    const Case cases[] = {
        {"menu", typed(GAME_MODE_TYPE_INFO_MENU, true, 1), menu},
        {"town map", typed(GAME_MODE_TYPE_INFO_TOWNMAP),
         GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TOWNMAP)},
        {"cauldron on map 228", mixing(0, true), cauldron},
        {"training", mixing(1, false), training},
        {"save point", saving(), save},
        {"doll making", typed(GAME_MODE_TYPE_INFO_DOLLMAKE),
         GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_DOLLMAKE)},
        {"shop with its keeper's record", shop(7, 0x1234), counter},
        {"replenishment", shop(-1, 0), replenish},
        {"delivery", delivery(0x5678), handIn},
        {"encyclopedia page", libraryPage(3), page},
        {"quest board with the counter's record", boardRequest, board},
        {"calendar menu with its time target", calendar(2, 0, 7, 30), evening},
    };
    // The fields are compared one at a time so that a failure names the field, while the trace
    // names the row. Fields a request does not use are compared too, which catches a value leaking
    // into the wrong record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GAMEMODE_CREATE_DATA got = fieldModeRecord(c.request, &field);
        EXPECT_EQ(got.type, c.expected.type);
        EXPECT_EQ(got.caller, c.expected.caller);
        EXPECT_EQ(got.variant, c.expected.variant);
        EXPECT_EQ(got.mixValueA, c.expected.mixValueA);
        EXPECT_EQ(got.mixValueB, c.expected.mixValueB);
        EXPECT_EQ(got.mixValueC, c.expected.mixValueC);
        EXPECT_EQ(got.mixValueD, c.expected.mixValueD);
        EXPECT_EQ(got.shopId, c.expected.shopId);
        EXPECT_EQ(got.subject, c.expected.subject);
        // The sizes must agree before the loop runs, because it indexes both lists by the length
        // of the first.
        ASSERT_EQ(got.libraryPages.size(), c.expected.libraryPages.size());
        for (std::size_t i = 0; i < got.libraryPages.size(); ++i)
            for (int w = 0; w < 4; ++w)
                EXPECT_EQ(got.libraryPages[i].words[w], c.expected.libraryPages[i].words[w]);
        EXPECT_EQ(got.calendarA, c.expected.calendarA);
        EXPECT_EQ(got.calendarB, c.expected.calendarB) << "reset as every record is";
        EXPECT_EQ(got.calendarC, c.expected.calendarC);
    }
}

class QuietIndicator : public vantor::VNNowLoading {
public:
    // Empty overrides let the framework call its loading indicator during a test without anything
    // being drawn.
    void update(float) override {}
    void draw(mgfx::CDX9GraphicsDevice*) override {}
};

// The field mode on layer 0 of a manager whose other requests go to the real factory.
class FieldScreenTest : public z64test::RootFolderTest {
protected:
    // The indicator is installed before SetUp creates any mode and taken out again in the
    // destructor, while the framework member still exists. The fixture never deletes it itself.
    FieldScreenTest() { framework.setNowLoadingDrawer(indicator); }
    ~FieldScreenTest() override { framework.setNowLoadingDrawer(nullptr); }

    void SetUp() override {
        RootFolderTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before anything is built on the root folder.
        if (HasFatalFailure()) return;
        resetState();
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        manager = std::make_unique<GameModeManager>();
        // The hook must be in place before the field map is requested below, since that request is
        // the one it answers itself. It creates an FMCore directly from the record's fieldEntry
        // and hands other types on to createMode.
        manager->setCreateHook([](GameModeManager& m, const GAMEMODE_CREATE_DATA& data) {
            if (data.type == GAME_MODE_TYPE_INFO_FIELDMAP)
                return static_cast<IGameMode*>(vantor::newObject<FMCore>(&m, data.fieldEntry));
            return m.createMode(data);
        });
        GAMEMODE_CREATE_DATA data;
        data.setFieldMapAt(GameModeFieldPlace{20, {0, 0, 0, 0, 0}}, 0);
        manager->requestAdd(0, data);
        // The add is only queued until this call, so FMCore::instance() is read after it.
        manager->processRequests();
        field = FMCore::instance();
        ASSERT_NE(field, nullptr);
        // The count is taken while the field's group is on top. Later tests use it as the
        // baseline: an unchanged count means a screen joined an existing group, and one more means
        // it got its own.
        fieldGroups = manager->groups(0).size();
        // Only the default state: the first map's change is not under test here.
        FMStateCore* states = FMStateCore::instance();
        ASSERT_NE(states, nullptr);
        while (states->depth() > 1) states->popTop();
    }
    // The manager goes first, so the modes are destroyed while the pad and the global state they
    // may use are still there. The reset afterwards clears what they leave behind for the next
    // test.
    void TearDown() override {
        manager.reset();
        pad.reset();
        resetState();
        RootFolderTest::TearDown();
    }
    // These values outlive a single fixture, so SetUp and TearDown both call this: a test neither
    // inherits progress, calendar or registered characters nor passes them on.
    static void resetState() {
        resetEventProgress();
        resetEventWorldState();
        setFieldEntryKind(0);
        CalendarHud::instance().reset();
        resetCalendar();
        emptyAllCharaRegistries();
    }
    // The top group of layer 0, which is the field's only while no screen has opened a group of
    // its own. Fetch it again after each request instead of keeping the reference, because groups
    // come and go.
    const vantor::Vector<IGameMode*>& fieldGroup() const { return manager->groups(0).back(); }

    QuietIndicator* indicator = new QuietIndicator();  // the framework's
    vantor::VNFramework framework;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    std::unique_ptr<GameModeManager> manager;
    // Borrowed from the manager, which owns the mode; it is no longer valid once TearDown has
    // reset the manager.
    FMCore* field = nullptr;
    std::size_t fieldGroups = 0;  // layer 0's groups with the field's on top
};

TEST_F(FieldScreenTest, TheScreensJoinTheFieldsGroupWithTheRecordsArguments) {
    FieldModeLink& link = fieldModeLink();
    // requestModeNow takes effect within the call, so the group can be inspected without
    // processRequests.
    link.requestModeNow(typed(GAME_MODE_TYPE_INFO_MENU, true, 1));
    link.requestModeNow(mixing(1, false));
    ASSERT_EQ(manager->groups(0).size(), fieldGroups);
    // Field, menu and mix in the order they were requested. The size is asserted first because the
    // indexing below relies on it.
    ASSERT_EQ(fieldGroup().size(), 3u);
    EXPECT_EQ(fieldGroup()[0], static_cast<IGameMode*>(field));
    auto* menu = dynamic_cast<MainMenu*>(fieldGroup()[1]);
    ASSERT_NE(menu, nullptr);
    // The caller arrives only because typed() was given true; it has to be the FMCore itself.
    EXPECT_EQ(menu->caller.get(), field);
    EXPECT_EQ(menu->param, 1);
    auto* mix = dynamic_cast<GameModeMix*>(fieldGroup()[2]);
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->valueA, 1);
    EXPECT_FALSE(mix->valueB);
    EXPECT_TRUE(link.hasMode(GAME_MODE_TYPE_INFO_MENU));
    EXPECT_TRUE(link.hasMode(GAME_MODE_TYPE_INFO_MIX));
    EXPECT_FALSE(link.hasMode(GAME_MODE_TYPE_INFO_TOWNMAP));

    // A screen that leaves by popping its group gets a group of its own above the field's.
    FieldModeRequest own = typed(GAME_MODE_TYPE_INFO_TOWNMAP);
    // Without this flag the town map would become the fourth mode of the field's group. With it,
    // the field's group keeps its three modes at index fieldGroups - 1 and the new group holds
    // one.
    own.ownGroup = true;
    link.requestModeNow(own);
    ASSERT_EQ(manager->groups(0).size(), fieldGroups + 1);
    EXPECT_EQ(manager->groups(0)[fieldGroups - 1].size(), 3u);
    ASSERT_EQ(fieldGroup().size(), 1u);
    EXPECT_EQ(fieldGroup().front()->getType(), GAME_MODE_TYPE_INFO_TOWNMAP);
    // The link finds the mode although it sits outside the field's group.
    EXPECT_TRUE(link.hasMode(GAME_MODE_TYPE_INFO_TOWNMAP));
}

// Opens one screen per round, shows that it survives a frame without input, then cancels it. Each
// round must end with the field alone again, since the next one expects exactly two modes after
// its request.
TEST_F(FieldScreenTest, CancelClosesEachStandInAndTheFieldWithItsStateStays) {
    const std::int32_t types[] = {GAME_MODE_TYPE_INFO_MENU,         GAME_MODE_TYPE_INFO_TOWNMAP,
                                  GAME_MODE_TYPE_INFO_MIX,          GAME_MODE_TYPE_INFO_DOLLMAKE,
                                  GAME_MODE_TYPE_INFO_SHOP,         GAME_MODE_TYPE_INFO_QUEST,
                                  GAME_MODE_TYPE_INFO_DELIVERY,     GAME_MODE_TYPE_INFO_LIBRARY,
                                  GAME_MODE_TYPE_INFO_CALENDAR_MENU};
    FMStateCore* states = FMStateCore::instance();
    for (const std::int32_t type : types) {
        SCOPED_TRACE("type " + std::to_string(type));
        FieldModeRequest request = typed(type);
        // These types are opened through their own setters, so the plain typed request is
        // replaced; the remaining types keep the type constructor.
        if (type == GAME_MODE_TYPE_INFO_MIX) request = mixing(0, false);
        if (type == GAME_MODE_TYPE_INFO_SHOP) request = shop(-1, 0);
        if (type == GAME_MODE_TYPE_INFO_DELIVERY) request = delivery(0);
        if (type == GAME_MODE_TYPE_INFO_LIBRARY) request = libraryPage(0);
        if (type == GAME_MODE_TYPE_INFO_CALENDAR_MENU) request = calendar(2, 0, 7, 30);
        fieldModeLink().requestModeNow(request);
        ASSERT_EQ(fieldGroup().size(), 2u);
        // A poll with no press before it gives the screen an idle frame, which proves that it does
        // not close by itself.
        pad->poll();
        manager->update(GameModeManager::kFixedStep);
        ASSERT_EQ(fieldGroup().size(), 2u) << "open until cancel";

        pad->press(scripted_pad::kCancel);
        manager->update(GameModeManager::kFixedStep);
        // The removal is completed here at the latest, so the groups are counted only afterwards.
        manager->processRequests();
        pad->poll();
        ASSERT_EQ(manager->groups(0).size(), fieldGroups);
        ASSERT_EQ(fieldGroup().size(), 1u);
        EXPECT_EQ(fieldGroup().front(), static_cast<IGameMode*>(field));
        // The same pointers as before show that cancel reached the screen alone and did not tear
        // down the field or its state stack.
        EXPECT_EQ(FMCore::instance(), field);
        EXPECT_EQ(FMStateCore::instance(), states);
        EXPECT_FALSE(fieldModeLink().hasMode(type));
    }
}

// The counterpart of requestModeNow: the mode must be absent until the manager processes its
// requests. libraryPage(1) carries 1, 2, 3, 4, so the first and last words checked are 1 and 4.
TEST_F(FieldScreenTest, AQueuedScreenWaitsForTheManagersLoop) {
    fieldModeLink().requestModeQueued(libraryPage(1));
    EXPECT_FALSE(fieldModeLink().hasMode(GAME_MODE_TYPE_INFO_LIBRARY));
    manager->processRequests();
    ASSERT_TRUE(fieldModeLink().hasMode(GAME_MODE_TYPE_INFO_LIBRARY));
    auto* library = dynamic_cast<GameModeLibrary*>(fieldGroup().back());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->pageCopy.words[0], 1);
    EXPECT_EQ(library->pageCopy.words[3], 4);
}

TEST_F(FieldScreenTest, TheMenuStateLeavesAfterTheCancelledMenuAndTheDefaultStateIsOnTop) {
    FMStateCore* states = FMStateCore::instance();
    // SetUp left a single state on the stack, so the menu state is the second one. It opens the
    // menu in the following update, not in this call.
    states->requestMenuMain(0);
    pad->poll();
    manager->update(GameModeManager::kFixedStep);
    ASSERT_TRUE(fieldModeLink().hasMode(GAME_MODE_TYPE_INFO_MENU));
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeMenuMain);

    pad->press(scripted_pad::kCancel);
    manager->update(GameModeManager::kFixedStep);
    manager->processRequests();
    pad->poll();
    // One more update is needed after the menu is gone, as the menu state leaves the stack only in
    // an update of its own. The depth then falls back to 1.
    manager->update(GameModeManager::kFixedStep);
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    ASSERT_EQ(fieldGroup().size(), 1u);
    EXPECT_EQ(fieldGroup().front(), static_cast<IGameMode*>(field));
}

}  // namespace
}  // namespace fm_mode_request_test
