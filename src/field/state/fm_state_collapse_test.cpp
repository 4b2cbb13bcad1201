// The party collapse over a bare field world: the white-out with and without the annihilation
// event, the emptied remark queues and logs, the battle hour, the game-over screen on flag 8 and
// the return with the basket's loss, its protection and a destination that resolves to nothing.
#include "field/state/fm_state_collapse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/framework/battle_request.h"
#include "app/framework/last_location.h"
#include "app/modes/core/object_heap.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "event/script/event.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_change_field_map.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_normal.h"
#include "platform/win32/win32.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/global_state.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "widgets/screen/contrast.h"

namespace fm_state_collapse_test {
namespace {

using Lines = std::vector<std::string>;
using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::StartingBridges;

constexpr float kFrame = 1.0f / 60.0f;
constexpr std::int32_t kAnnihilationEvent = 40;
constexpr std::int32_t kHerb = 1;
constexpr std::int32_t kKey = 3;  // category 29
// An index into the effects table, not the effect kind itself; SetUp gives this entry the
// protection kind as its actTag.
constexpr std::int32_t kGuardEffect = 5;

// The sound hook is a plain function without an object to write to, so its lines are kept in a
// function-local static. It outlives each test, which is why SetUp clears it.
Lines& soundLines() {
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }

// The field mode: the layer cleared, the modes asked for, the repeat passes.
class CollapseModeLink : public fm_state_gimmick_test_support::RecordingModeLink {
public:
    void setRepeatPass(bool flag) override { calls.push_back(flag ? "repeat 1" : "repeat 0"); }
    void clearOwnLayer() override { calls.push_back("clearOwnLayer"); }
    void requestModeQueued(const FieldModeRequest& request) override {
        // The game-over request reads "queue 14 layer -1 own": the mode type, the layer value and
        // the ownGroup flag.
        calls.push_back("queue " + std::to_string(request.type) + " layer " +
                        std::to_string(request.layer) + (request.ownGroup ? " own" : " field"));
    }
    Lines calls;
};

// The map changes' calls: the annihilation trigger answers `answer`, the destination `type`.
class CollapseMapLink : public FMMapChangeLink {
public:
    EventStartParam checkTrigger(FMMapTrigger trigger, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t) override {
        calls.push_back(std::string("trigger ") + fmMapTriggerName(trigger));
        EventStartParam chosen;
        // Only the annihilation trigger receives the configured answer; other triggers keep the
        // default EventStartParam.
        if (trigger == FMMapTrigger::kAnnihilation) chosen.eventIndex = answer;
        return chosen;
    }
    void advanceClock(std::int32_t hours, std::int32_t minutes, std::int32_t cause) override {
        // The first 0 is fixed text. "advanceClock 0 1 0 1" therefore means one hour, no minutes
        // and cause 1.
        calls.push_back("advanceClock 0 " + std::to_string(hours) + " " + std::to_string(minutes) +
                        " " + std::to_string(cause));
    }
    std::int32_t leaveForDestination(std::int32_t kind, std::int32_t id,
                                     std::int32_t value) override {
        // The basket's size is recorded at the moment of the call, so a single line proves whether
        // the loss came before the departure.
        calls.push_back("leave " + std::to_string(kind) + " " + std::to_string(id) + " " +
                        std::to_string(value) + " basket " +
                        std::to_string(vantor::itemBasket().usedCount()));
        return type;
    }
    void clearEventFlag(std::int32_t flag) override {
        calls.push_back("clearEventFlag " + std::to_string(flag));
        // Forwards to the real link after recording, so that the event flag is really cleared and
        // a test can check both.
        FMMapChangeLink::clearEventFlag(flag);
    }
    std::int32_t answer = -1;
    std::int32_t type = 0;
    Lines calls;
};

class CollapseTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        soundLines().clear();
        setSoundCallHook(&keepSound);
        // The links are installed before pushNormal at the end, so that the states meet the
        // recording versions from the start.
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&modeLink);
        setFMMapChangeLink(&mapLink);
        setEventBridgeServices(&bridges);
        resetEventProgress();
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        vantor::ItemData& data = vantor::itemData();
        // Makes the ids 0 to 946 valid, which covers the protection item 364 as well as the herb
        // and the key.
        data.items.resize(947);
        data.items[kHerb].category_00 = 5;
        data.items[kKey].category_00 = 29;
        data.effects.resize(kGuardEffect + 1);
        data.effects[kGuardEffect].actTag = FMStateCollapse::kProtectionEffect;
        // Equal minimum and maximum leave the effect no spread, so one guard effect gives a
        // protection of exactly 1.
        data.effects[kGuardEffect].min_1 = data.effects[kGuardEffect].max_1 = 1;
        setupItemBoxes();
        clearBattleRequestKind();
        setFieldEntryParam(0);
        // A fixed seed makes the random draws the same in every run.
        win32::srand(11);
        states->pushNormal();
    }
    void TearDown() override {
        // The states go first, while the links they may call are still installed. The links are
        // members of this fixture, so the global pointers to them are reset before it dies.
        FMStateCore::destroy();
        states = nullptr;
        // The explore unit is not owned by the fixture; a protection item left in it would change
        // the loss in a later test.
        if (vantor::ItemInstance* unit = getExploreUnit(0)) unit->itemId = -1;
        setupItemBoxes();
        vantor::ItemData::destroy();
        resetEventProgress();
        clearBattleRequestKind();
        clearLastLocation();
        setFieldEntryParam(0);
        setEventBridgeServices(nullptr);
        setFMMapChangeLink(nullptr);
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setSoundCallHook(nullptr);
        GimmickFixture::TearDown();
    }

    // Ten ordinary stacks (told by their counts) and two Important ones in the basket.
    static void fillBasket() {
        vantor::ItemInstance* slots = vantor::itemBasket().slots();
        for (std::int16_t i = 0; i < 12; ++i) {
            slots[i] = vantor::ItemInstance{};
            // i % 6 is 0 for slots 0 and 6, which gives two keys and ten herbs. The counts run
            // from 1 to 12, so each stack can be told apart.
            slots[i].itemId = static_cast<std::int16_t>(i % 6 == 0 ? kKey : kHerb);
            slots[i].count = static_cast<std::int16_t>(i + 1);
            slots[i].quality = 50.0f;
        }
    }
    // The basket's stacks of the item.
    static std::int32_t basketCount(std::int32_t itemId) {
        const vantor::ItemBasket& basket = vantor::itemBasket();
        std::int32_t stacks = 0;
        for (std::int32_t i = 0; i < basket.usedCount(); ++i)
            if (basket.slots()[i].itemId == itemId) ++stacks;
        return stacks;
    }
    // Null when another state is on top, such as the event state, so the tests assert the pointer
    // before using it.
    FMStateCollapse* collapse() const { return dynamic_cast<FMStateCollapse*>(states->top()); }
    void frame() {
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Frames until the collapse has left the stack (at most limit); the event states its trigger
    // pushed end at once, as the field mode ends them.
    void runOut(int limit = 20) {
        // Searches the whole stack and not just its top, because an event state may cover the
        // collapse. The limit ends the loop if the collapse never finishes, and the expectation
        // below then fails.
        for (int n = 0; n < limit && states->hasStateOfType(FMStateCore::kTypeCollapse); ++n) {
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) states->popTop();
            frame();
        }
        EXPECT_FALSE(states->hasStateOfType(FMStateCore::kTypeCollapse));
    }
    Lines mapCalls(const std::string& prefix) const {
        Lines out;
        // rfind with position 0 can match only at the start of the line, so this is a prefix test.
        for (const std::string& line : mapLink.calls)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

    QuietNormalLink quiet;
    CollapseModeLink modeLink;
    CollapseMapLink mapLink;
    StartingBridges bridges;
};

TEST_F(CollapseTest, TheRequestStoresTheReturnAndBeginsWhitedOutWithoutAnEventClearingTheLogs) {
    // The entry parameter 3 should come back twice: as the destination value and as the flag of
    // the last location.
    setFieldEntryParam(3);
    auto* images = vantor::newObject<FMItemImageLog>(nullptr);
    ASSERT_NE(images, nullptr);
    hud().replaceLog(FMAdvertiseCore::LogSlot::kItemImageLog, images);
    FMItemBatch batch{{kHerb, 1}};
    hud().itemImageLog()->addBatch(batch);
    // Checked beforehand, so that the empty log after the request proves that it was cleared and
    // not merely never filled.
    ASSERT_FALSE(hud().itemImageLog()->batches().empty());
    states->requestCollapse();
    FMStateCollapse* state = collapse();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type(), FMStateCore::kTypeCollapse);
    EXPECT_EQ(state->step(), FMStateCollapse::kEvent);
    EXPECT_EQ(state->destinationId, 0);
    EXPECT_EQ(state->destinationValue, 3);
    EXPECT_EQ(lastLocation().kind, 0);
    EXPECT_EQ(lastLocation().id, fm_gimmick_test::kMap);
    EXPECT_EQ(lastLocation().flag, 3);
    // The default answer of -1 means no event, so white-out and repeat pass are already done by
    // begin, before a single frame has run.
    EXPECT_TRUE(state->whitedOut());
    EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_WHITE_OUT);
    EXPECT_EQ(modeLink.calls, (Lines{"repeat 1"}));
    EXPECT_TRUE(hud().itemImageLog()->batches().empty());
    EXPECT_TRUE(world->tweet()->pending().empty());
    EXPECT_EQ(soundLines(), (Lines{"stopVoice 1"}));
    EXPECT_EQ(states->requestCount("requestCollapse"), 1);
}

TEST_F(CollapseTest, WithAnAnnihilationEventTheWhiteOutWaitsForStepOneAndTheClockGainsAnHour) {
    mapLink.answer = kAnnihilationEvent;
    states->requestCollapse();
    FMStateCollapse* state = collapse();
    ASSERT_NE(state, nullptr);
    // With event 40 waiting, begin leaves the screen and the repeat pass alone.
    EXPECT_FALSE(state->whitedOut());
    EXPECT_NE(world->contrast()->mode(), CONTRAST_MODE_WHITE_OUT) << "not at begin";
    EXPECT_TRUE(modeLink.calls.empty());
    frame();  // step 0: the event starts and its state goes on top
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{kAnnihilationEvent}));
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(state->eventId, kAnnihilationEvent);
    EXPECT_NE(world->contrast()->mode(), CONTRAST_MODE_WHITE_OUT);
    states->popTop();  // the event is over
    frame();           // step 1: white at once
    EXPECT_EQ(world->contrast()->mode(), CONTRAST_MODE_WHITE_OUT);
    // The white-out and the clock are separate steps, so the hour is not yet added in the frame
    // that turns the screen white.
    EXPECT_TRUE(mapCalls("advanceClock").empty());
    runOut();
    EXPECT_EQ(mapCalls("advanceClock"), (Lines{"advanceClock 0 1 0 1"}));
}

TEST_F(CollapseTest, WithFlagEightTheGameOverReplacesTheLayerAndNothingIsLost) {
    fillBasket();
    // This flag alone makes the clock step choose the game-over branch in place of the return.
    setEventFlag(FMStateCollapse::kGameOverFlag, 1);
    // As the lost battle left it: with it still set a new game would collapse on arrival.
    setBattleRequestKind(0);
    states->requestCollapse();
    runOut();
    // "repeat 1" comes from begin, as no event answers. The order of the other two matters: the
    // layer is cleared before the new mode is queued on it.
    EXPECT_EQ(modeLink.calls, (Lines{"repeat 1", "clearOwnLayer", "queue 14 layer -1 own"}));
    EXPECT_EQ(getEventFlag(FMStateCollapse::kGameOverFlag), 0);
    EXPECT_EQ(mapCalls("clearEventFlag"), (Lines{"clearEventFlag 8"}));
    EXPECT_TRUE(mapCalls("leave").empty());
    // All twelve stacks remain because the basket is touched only in the return step, which this
    // path never enters.
    EXPECT_EQ(vantor::itemBasket().usedCount(), 12);
    EXPECT_EQ(getBattleRequestKind(), -1);
    EXPECT_FALSE(getBattleRequestFlag());
}

TEST_F(CollapseTest, TheReturnLosesSixOfTenOrdinaryStacksOrFiveWithProtectionBeforeLeaving) {
    struct Case {
        bool guard;       // item 364 with effect 319 among the explore equipment
        bool guardWorks;  // its effect carries the protection
        std::int32_t herbsLeft;
    };
    // Ten herbs at the ratio 0.6 lose six and leave four; a protection of 1 makes that five lost
    // and five left. The middle case wears the item without its effect, which sums to 0 and
    // protects nothing.
    const Case cases[] = {{false, false, 4}, {true, false, 4}, {true, true, 5}};
    for (const Case& c : cases) {
        // The leave lines are compared as a whole list, so calls from the previous case must not
        // remain.
        mapLink.calls.clear();
        vantor::ItemInstance* unit = getExploreUnit(0);
        ASSERT_NE(unit, nullptr);
        *unit = vantor::ItemInstance{};
        unit->itemId = static_cast<std::int16_t>(c.guard ? FMStateCollapse::kProtectionItem : -1);
        // Every effect slot is emptied first, so only the guard effect set below can add to the
        // sum.
        for (std::int16_t& effect : unit->effects) effect = -1;
        if (c.guardWorks) unit->effects[0] = kGuardEffect;
        fillBasket();
        clearBattleRequestKind();
        states->requestCollapse();
        runOut();
        EXPECT_EQ(getBattleRequestKind(), 1) << c.guard << c.guardWorks;
        EXPECT_EQ(basketCount(kHerb), c.herbsLeft) << c.guard << c.guardWorks;
        EXPECT_EQ(basketCount(kKey), 2) << "kind 29 is never lost";
        // The two keys stay in the basket, so four herbs left give "leave 1 0 0 basket 6" and five
        // give 7.
        const std::string basket = std::to_string(2 + c.herbsLeft);
        EXPECT_EQ(mapCalls("leave"), (Lines{"leave 1 0 0 basket " + basket}))
            << "the items go before the return";
    }
}

TEST_F(CollapseTest, ADestinationOfNoModeEndsOnTheFieldWithTheItemsAlreadyTaken) {
    // The link answers -1 for a destination without a mode. The return step ignores that answer
    // and finishes all the same.
    mapLink.type = -1;
    fillBasket();
    states->requestCollapse();
    runOut();
    EXPECT_EQ(mapCalls("leave").size(), 1u);
    EXPECT_EQ(basketCount(kHerb), 4);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    // Only the normal state pushed in SetUp remains, so the collapse has removed itself from the
    // stack.
    EXPECT_EQ(states->depth(), 1u);
}

}  // namespace
}  // namespace fm_state_collapse_test
