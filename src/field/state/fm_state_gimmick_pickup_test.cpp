// The item pick-up states and the treasure chest over a bare field world: what each hand-over
// kind plays and books, the full basket, the events after a hand-over, the loose item and its
// refusal, and the chest's opening, events, outcome and respawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/tables/system_messages.h"
#include "event/script/event_runner.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_check_table.h"
#include "event/trigger/event_trigger_groups.h"
#include "field/chara/collect_level.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/hud/fm_tweet.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_gimmick_collect.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_gimmick_treasure.h"
#include "field/state/fm_state_normal.h"
#include "field/world/field_mode_link.h"
#include "field/world/field_trace.h"
#include "platform/win32/win32.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/event_bridge_services.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "sound/calls/sound_calls.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/event_check_writer.h"
#include "widgets/balloon/balloon.h"
#include "widgets/items/item_info.h"

namespace fm_state_gimmick_pickup_test {

using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;
namespace {

using namespace gimmick_core_test_support;
using vantor::ItemInstance;
using Lines = std::vector<std::string>;
using Words = std::vector<std::int32_t>;
using Multi = FMStateGimmickCollectMultiItem;

constexpr std::int32_t kFieldMap = fm_gimmick_test::kMap;
constexpr float kFrame = 1.0f / 60.0f;
// The word that closes the command lists compared in these tests.
constexpr std::int32_t kEnd = 0x7f000000;
constexpr std::int32_t kSetBrainMode = 0x71000009;
constexpr std::int32_t kTriggerCollect = 0x700000A0;
constexpr std::int32_t kTriggerItemGet = z64test::kCheckTriggerItemGet;
constexpr std::int32_t kPlainChest = 47;  // action 40
constexpr std::int32_t kToday = 30;
// Item ids used below must stay under this, since SetUp sizes the item table with it.
constexpr std::int32_t kItemCount = 20;
constexpr std::int32_t kMarkTrait = 1;  // a trait above the neutral alchemy level 0

// The hooks are plain functions without access to the fixture, so their lines go to function
// statics. These outlive a test, which is why SetUp clears them.
Lines& soundLines() {
    static Lines lines;
    return lines;
}
void keepSound(const char* line) { soundLines().emplace_back(line); }
Lines& stateLines() {
    static Lines lines;
    return lines;
}
void keepTrace(const std::string& line) {
    // rfind with start 0 matches at the beginning only, so this keeps lines that start with the
    // prefix and drops other field traces.
    if (line.rfind("field state", 0) == 0) stateLines().push_back(line);
}

// The field mode as the states reach it: the commands run at once and the waits it answers.
using PickupLink = RecordingModeLink;

class PickupBridges : public EventBridgeServices {
public:
    bool hasGameModeManager() override { return true; }
    bool startEvent(const EventStartParam& param) override {
        started.push_back(param.eventIndex);
        // Nothing in this class ends the event again. It counts as running until the test clears
        // the flag, as runToEnd does, so an event state stays on top long enough to be looked at.
        running = true;
        return true;
    }
    bool isEventRunning() override { return running; }
    bool running = false;
    std::vector<std::int32_t> started;
};

// The quest area as the booking reaches it: the gathered items it was told of.
class PickupQuests : public EventQuestServices {
public:
    void countGatheredItem(std::int32_t map, std::int32_t item, std::int32_t delta) override {
        // Written as map, item and delta with spaces between, so a stack of two of item 3 ends in
        // "3 -2".
        counted.push_back(std::to_string(map) + " " + std::to_string(item) + " " +
                          std::to_string(delta));
    }
    Lines counted;
};

// A player that keeps every motion asked of it ("60/0/once").
class MotionPlayer : public FMPlayer {
public:
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override {
        // Kept before the base class decides anything, so a motion that it refuses is listed too.
        // Blend and force are left out of the line.
        motions.push_back(std::to_string(tag) + "/" + std::to_string(variant) +
                          (loop ? "/loop" : "/once"));
        return FMPlayer::setMotion(tag, variant, blend, loop, force);
    }
    Lines motions;
};

class PickupTest : public fm_gimmick_test::GimmickFixture<z64test::RootFolderTest> {
protected:
    void SetUp() override {
        GimmickFixture::SetUp();
        if (HasFatalFailure()) return;
        // The fixture's player, replaced by one that keeps its motions.
        characters().player = nullptr;
        auto kept = std::make_unique<MotionPlayer>();
        motionPlayer = kept.get();
        // The move destroys the fixture's own player. The character list was cleared above so that
        // it doesn't point at a dead object meanwhile, and it gets the new player only once the
        // brain is adopted. motionPlayer stays a plain view of the object that player owns.
        player = std::move(kept);
        player->charaId = 0;
        brain = vantor::newObject<fm_gimmick_test::GimmickTestBrain>(player.get());
        ASSERT_NE(brain, nullptr);
        player->adoptBrain(brain);
        player->grounded = 1;
        characters().player = player.get();

        soundLines().clear();
        stateLines().clear();
        setSoundCallHook(&keepSound);
        setFieldTraceHook(&keepTrace);
        setFMStateNormalLink(&quiet);
        setFieldModeLink(&link);
        setEventBridgeServices(&bridges);
        resetEventProgress();
        setEventCheckSuppressed(false);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // The names carry the id, so a balloon text such as "Item7" shows which row was read.
        vantor::itemData().items.resize(kItemCount);
        for (std::int32_t i = 0; i < kItemCount; ++i)
            vantor::itemData().items[static_cast<std::size_t>(i)].ItemName =
                "Item" + std::to_string(i);
        vantor::itemData().traits.resize(3);
        // With level 2 this trait lies above the neutral 0 and earns a mark; items made without a
        // trait don't.
        vantor::itemData().traits[kMarkTrait].potLv = 2;
        resetItemBlock();
        resetKnowledge();
        resetFieldMap();
        setCalendarDay(kToday);
        setClockTime(10, 0);
        AchievementManager& achievements = AchievementManager::instance();
        wasSuppressed = achievements.suppressed;
        achievements.suppressed = true;  // counted and kept, no achievement runs
        achievements.clearEvents();
        vantor::SystemMessageTables::destroy();
        std::vector<vantor::SystemMessage>& messages =
            vantor::SystemMessageTables::instance()->messages;
        // 566 rows make 565, the index of the no-room text, the last valid one.
        messages.resize(566);
        messages[565].text = "No room left in the basket.";
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        // An empty check table, so that no event can start unless a test loads its own records.
        loadChecks({});
        states->pushNormal();
        // The push of the default state has been traced by now. Dropping its lines lets a test
        // expect an empty list when a request pushes nothing.
        stateLines().clear();
    }
    void TearDown() override {
        // The states go first, while the link, bridges and hooks are still installed, because
        // states call through them as they leave (giving control back, for one). The installed
        // objects are members of this fixture and die with it, so the pointers to them are cleared
        // afterwards.
        FMStateCore::destroy();
        pad.reset();
        states = nullptr;
        AchievementManager::instance().suppressed = wasSuppressed;
        AchievementManager::instance().clearEvents();
        setEventBridgeServices(nullptr);
        releaseEventCheckTables();
        resetEventProgress();
        setFieldModeLink(nullptr);
        setFMStateNormalLink(nullptr);
        setFieldTraceHook(nullptr);
        setSoundCallHook(nullptr);
        vantor::SystemMessageTables::destroy();
        resetItemBlock();
        resetKnowledge();
        resetFieldMap();
        vantor::ItemData::destroy();
        GimmickFixture::TearDown();
    }

    // Check records 0..n-1: event i is record i, each a trigger list (code, value).
    void loadChecks(const std::vector<Words>& triggers) {
        std::vector<z64test::EventCheckRecordSpec> records;
        // The position in the list becomes the event index: {{collect, 6}, {item get, 4}} makes
        // event 0 for gathering point 6 and event 1 for item 4.
        for (const Words& trigger : triggers) {
            z64test::EventCheckRecordSpec spec = z64test::eventCheckRecord(5, {trigger});
            spec.repeatable = 1;
            records.push_back(spec);
        }
        const std::filesystem::path file =
            folder / "Event" / "eventCheck" / "EventCheckDataAll.ecd";
        std::filesystem::create_directories(file.parent_path());
        const std::vector<std::uint8_t> bytes = z64test::eventCheckFile(records);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // SetUp has already loaded an empty table, so a test's own call must release that one
        // before creating the next. The asserts leave only this helper; the test itself would run
        // on after a failure.
        releaseEventCheckTables();
        ASSERT_TRUE(createEventCheckTables());
        ASSERT_TRUE(loadEventCheckTable());
    }
    // The placements on the field map, entered; their ids are 0, 1 ...
    void placeAll() {
        // Ids follow the order in which the placements were added. A second call enters the map
        // anew, which gives a loop a fresh chest for its next round.
        placements.commit(info, kFieldMap);
        enterMap(core(), kFieldMap);
    }
    void frame(bool press = false) {
        // The pad moves first so that the states' input call sees this frame's buttons. Without a
        // scripted pad, press has no effect.
        if (pad) {
            if (press) {
                pad->press();
            } else {
                pad->poll();
            }
        }
        states->input(kFrame);
        states->update(kFrame);
        states->draw();
    }
    // Frames until only the default state is left, ending any event run on top.
    void runToEnd(int n = 120) {
        for (int i = 0; i < n && states->depth() > 1; ++i) {
            // An event never ends by itself here, as the bridge keeps answering that it runs. It
            // is stopped and popped by hand, which uses up a round of the loop but no frame, and
            // the state below goes on in the next round.
            if (states->getCurrentStateType() == FMStateCore::kTypeEvent) {
                bridges.running = false;
                states->popTop();
                continue;
            }
            frame();
        }
        // Catches a state that hangs: 120 rounds are 2 seconds at 60 frames, more than the steps
        // tested here take.
        ASSERT_EQ(states->depth(), 1u);
    }
    // The get-item state on top, answered as the test says: it leaves with `placed` placed
    // (into the basket too) and the choice shown or not.
    template <class Handover>
    void answerWindow(Handover& handover, const std::vector<ItemInstance>& placed, bool overflow) {
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGetItem);
        // The window is taken away without running, so its results must be written by hand. The
        // placed items go to the basket as well as to the hand-over's list, because the booking
        // reads the list and the tests count the basket. The caller has to fetch the hand-over
        // beforehand; it lies below the window and survives the pop.
        states->popTop();
        for (const ItemInstance& it : placed) {
            vantor::itemBasket().add(it, 1, false);
            handover.obtainedItems.push_back(it);
        }
        handover.anyObtained = !placed.empty();
        handover.overflowShown = overflow;
    }
    // Null while another state is on top, such as the get-item window or an event.
    Multi* topMulti() { return dynamic_cast<Multi*>(states->top()); }

    static ItemInstance item(std::int32_t id, std::int16_t trait = -1, std::int16_t count = 1) {
        ItemInstance record{};
        record.itemId = static_cast<std::int16_t>(id);
        record.quality = 50.0f;
        record.count = count;
        // -1 marks an empty trait slot. The zeroed record would otherwise name trait 0 in the
        // slots.
        record.traits[0] = trait;
        record.traits[1] = -1;
        record.traits[2] = -1;
        return record;
    }
    static std::vector<TreasureItem> entries(const std::vector<std::int32_t>& ids) {
        std::vector<TreasureItem> out;
        for (const std::int32_t id : ids) {
            TreasureItem entry;
            entry.item = item(id);
            out.push_back(entry);
        }
        return out;
    }
    bool played(const std::string& line) const {
        return std::find(soundLines().begin(), soundLines().end(), line) != soundLines().end();
    }
    Lines voices() const {
        Lines kept;
        for (const std::string& line : soundLines())
            if (line.rfind("playVoice", 0) == 0) kept.push_back(line);
        return kept;
    }
    bool controlGivenBack() const {
        // The whole command has to match, closing word included. The list grows over the test, so
        // a loop that checks this per round must clear it first, or an earlier round's command
        // would be found.
        const Words back{kSetBrainMode, getPlayerCharaId(), kBrainKindDefault, kEnd};
        return std::find(link.executed.begin(), link.executed.end(), back) != link.executed.end();
    }
    const AchievementManager& achievements() const { return AchievementManager::instance(); }
    static void achievementsClear() { AchievementManager::instance().clearEvents(); }

    QuietNormalLink quiet;
    PickupLink link;
    PickupBridges bridges;
    PlacementList placements;
    MotionPlayer* motionPlayer = nullptr;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    bool wasSuppressed = false;
};

// ---- The multi-item hand-over ------------------------------------------------------------------

TEST_F(PickupTest, EachKindPlaysAndBooksWhatItsRowSays) {
    // One row per kind, with the traces its hand-over must leave and, just as important, those it
    // must not. The -1 ids in the request mean no gimmick and no gathering point, so whatever
    // shows up comes from the kind alone.
    struct Case {
        std::int32_t kind;
        bool pickMotion;
        std::int32_t pickSound;  // -1 none
        bool effect;
        bool clock;
        bool remark;
        bool endMotionAndControl;
    };
    const Case cases[] = {
        {Multi::kKindGather, true, 293, true, true, true, true},
        {Multi::kKindBreak, false, -1, false, false, false, false},
        {Multi::kKindMessageItem, false, -1, false, false, false, false},
        {Multi::kKindWater, true, 295, false, true, false, true},
        {Multi::kKindWell, false, -1, false, true, false, false},
        {Multi::kKindUni, false, -1, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The checks below search for a trace anywhere in the records, so each round starts with
        // them empty. The effects are killed for the same reason: the gather effect of the first
        // row would still be found in the rows after it.
        resetItemBlock();
        setClockTime(10, 0);
        soundLines().clear();
        link.executed.clear();
        motionPlayer->motions.clear();
        world->tweet()->calls.clear();
        effects.effectManager()->killAll();
        states->requestGimmickCollectMultiItem(-1, entries({3}), -1, c.kind, nullptr);
        runToEnd();

        EXPECT_EQ(vantor::itemBasket().countItemId(3), 1) << "through the get-item state";
        const bool picked = std::find(motionPlayer->motions.begin(), motionPlayer->motions.end(),
                                      "60/0/once") != motionPlayer->motions.end();
        EXPECT_EQ(picked, c.pickMotion);
        EXPECT_EQ(played("playSe 293"), c.pickSound == 293);
        EXPECT_EQ(played("playSe 295"), c.pickSound == 295);
        EXPECT_EQ(effects.effectManager()->findEffectByNumber(Multi::kGatherEffect) != nullptr,
                  c.effect);
        EXPECT_EQ(played("playSe 296"), c.effect);
        // A kind that costs time moves the clock by one hour, from 10 to 11.
        EXPECT_EQ(getClockTime().hour, c.clock ? 11 : 10);
        EXPECT_EQ(world->tweet()->calls.has("tweetItemGathered 3"), c.remark);
        const bool endMotion = std::find(motionPlayer->motions.begin(), motionPlayer->motions.end(),
                                         "60/2/once") != motionPlayer->motions.end();
        EXPECT_EQ(endMotion, c.endMotionAndControl);
        EXPECT_EQ(controlGivenBack(), c.endMotionAndControl);
        EXPECT_EQ(getItemKnowledge(3), 5);
    }
}

TEST_F(PickupTest, AFullBasketSkipsTheEndMotionAndWaitsForNoMotion) {
    states->requestGimmickCollectMultiItem(-1, entries({3, 4}), -1, Multi::kKindGather, nullptr);
    // The first frame ends the pick step, the second opens the window. The stack is then the
    // default state, the hand-over and the window, which puts the hand-over at index 1.
    frame();  // the pick-up motion has ended (the player reports so): the window comes next
    frame();
    Multi* handover = topMulti();
    EXPECT_EQ(handover, nullptr) << "the get-item state is on top";
    handover = dynamic_cast<Multi*>(states->at(1));
    ASSERT_NE(handover, nullptr);
    // After the three flags come the number of items, 2, and their ids 3 and 4.
    EXPECT_EQ(states->lastRequest("requestGetItem")->args, (Words{1, 1, 1, 2, 3, 4}))
        << "all three answers asked for";
    motionPlayer->motions.clear();
    // From here a step that waited for a motion would be stuck. Reaching the events step two
    // frames after the window has gone therefore proves that the overflow answer skips the end
    // motion and its wait.
    motionPlayer->motionEnded = false;  // a motion now would never end
    answerWindow(*handover, {item(3)}, true);
    frame();
    EXPECT_FALSE(handover->playEndMotion());
    EXPECT_EQ(handover->step(), Multi::kStepBooking);
    frame();
    EXPECT_EQ(handover->step(), Multi::kStepEvents) << "no motion waited for";
    EXPECT_EQ(motionPlayer->motions, Lines{}) << "no end of the pick-up motion";
    runToEnd();
    EXPECT_TRUE(controlGivenBack());
}

TEST_F(PickupTest, AGatheringEventBeatsItemGetEventsWhichNeedAPlacedItem) {
    struct Case {
        const char* name;
        std::int32_t point;
        bool placed;
        std::vector<std::int32_t> started;
    };
    const Case cases[] = {
        {"the point's event", 6, true, {0}},
        {"no point: the item's", -1, true, {1}},
        {"nothing placed: none", 6, false, {}},
    };
    // With point 6 and item 4 placed both records match, yet only event 0 may start. Without a
    // point, event 1 starts through item 4, the second entry, so the check must look past the
    // first item. With nothing placed, even the matching point starts nothing.
    loadChecks({{kTriggerCollect, 6}, {kTriggerItemGet, 4}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridges.started.clear();
        states->requestGimmickCollectMultiItem(-1, entries({3, 4}), c.point, Multi::kKindBreak,
                                               nullptr);
        Multi* handover = topMulti();
        ASSERT_NE(handover, nullptr);
        // The break kind has no pick step, so a single frame opens the window.
        frame();
        answerWindow(
            *handover,
            c.placed ? std::vector<ItemInstance>{item(3), item(4)} : std::vector<ItemInstance>{},
            false);
        // Three frames after the answer: the hand-over reaches its booking, then its events step,
        // and the event starts in the last.
        frame();
        frame();
        frame();
        EXPECT_EQ(bridges.started, c.started);
        if (!c.started.empty()) {
            EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
            EXPECT_EQ(states->lastRequest("requestEvent")->args[0], c.started[0]);
        }
        runToEnd();
        EXPECT_EQ(core().getGatherPointState(kFieldMap, 6), -1) << "the map keeps no states";
    }
}

TEST_F(PickupTest, OtherKindsStartAtTheItemWindowAndLeaveThePromptAlone) {
    for (const std::int32_t kind : {Multi::kKindBreak, Multi::kKindMessageItem, Multi::kKindWell,
                                    Multi::kKindUni, Multi::kKindGather}) {
        SCOPED_TRACE(kind);
        // Set again in each round, since the gather kind clears it. A kind that has no prompt to
        // take away must leave the 5 in place.
        hud().setPromptIcon(5, 1, -1);
        motionPlayer->motions.clear();
        states->requestGimmickCollectMultiItem(-1, entries({3}), -1, kind, nullptr);
        const bool gather = kind == Multi::kKindGather;
        ASSERT_NE(topMulti(), nullptr);
        // Checked before any frame has run: the request itself enters the first step, which is the
        // pick for the gather kind and the item window for the others listed.
        EXPECT_EQ(topMulti()->step(), gather ? Multi::kStepPick : Multi::kStepItemGet);
        EXPECT_EQ(hud().promptIconId(), gather ? -1 : 5);
        frame();
        EXPECT_EQ(states->getCurrentStateType(),
                  gather ? FMStateCore::kTypeGimmickCollectMultiItem : FMStateCore::kTypeGetItem)
            << "the window opens in the first update";
        EXPECT_EQ(motionPlayer->motions.empty(), !gather);
        runToEnd();
    }
}

TEST_F(PickupTest, OnTheWorkshopMapsThereIsNoExperienceAndTheItemsGoToTheContainer) {
    std::int32_t workshop = -1;
    // Takes the first map that the field data counts among these kinds, so the test doesn't depend
    // on a fixed map number.
    for (std::int32_t map = 0; map < 336 && workshop < 0; ++map)
        if (FMDataInfomation::isFieldMapKind19to21(map)) workshop = map;
    ASSERT_GE(workshop, 0);
    FMCollectLevelManager* level = FMCollectLevelManager::create();  // the world's
    ASSERT_NE(level, nullptr);
    for (const std::int32_t map : {kFieldMap, workshop}) {
        SCOPED_TRACE(map);
        onMap(map);
        resetItemBlock();
        // The points add up over both rounds, so only the difference is compared: 1 on the field
        // map, 0 on the workshop map.
        const float before = level->points();
        states->requestGimmickCollectMultiItem(-1, entries({3}), -1, Multi::kKindGather, nullptr);
        runToEnd();
        const bool home = map == workshop;
        EXPECT_EQ(level->points() - before, home ? 0.0f : 1.0f);
        EXPECT_EQ(vantor::itemBasket().countItemId(3), home ? 0 : 1);
        EXPECT_EQ(vantor::itemContainer().countItemId(3), home ? 1 : 0);
    }
    onMap(kFieldMap);
}

TEST_F(PickupTest, TheBookingCoversThePlacedItemsWhileTheCounterCountsEveryEntry) {
    PickupQuests quests;
    // Declared after quests and so destroyed before it; the installed pointer never outlives its
    // object.
    const ScopedEventQuestServices installed(&quests);
    std::int32_t counter = 10;
    const std::uint32_t gathered = getCollectCount();
    // Three entries go in but only item 3 is placed, as a stack of 2. The counter goes from 10 to
    // 13 by entries, the quest area hears -2 by the stack, and the knowledge of items 4 and 5
    // stays 0.
    states->requestGimmickCollectMultiItem(-1, entries({3, 4, 5}), 2, Multi::kKindGather, &counter);
    Multi* handover = topMulti();
    ASSERT_NE(handover, nullptr);
    frame();
    frame();
    // Cleared after the window has opened, so the one dispatch expected below belongs to the
    // booking.
    achievementsClear();
    answerWindow(*handover, {item(3, -1, 2)}, true);
    frame();
    frame();
    EXPECT_EQ(counter, 13) << "every entry";
    EXPECT_EQ(quests.counted, Lines{std::to_string(kFieldMap) + " 3 -2"})
        << "the placed item, minus its stack count";
    EXPECT_EQ(getItemKnowledge(3), 5);
    EXPECT_EQ(getItemKnowledge(4), 0);
    EXPECT_EQ(getItemKnowledge(5), 0);
    EXPECT_EQ(achievements().dispatchedCount(), 1);
    EXPECT_EQ(achievements().lastEvent().kind, 15);
    EXPECT_TRUE(world->tweet()->calls.has("tweetItemGathered 3"));
    runToEnd();
    // The collect count rises by one for the whole hand-over, not by the number of its items.
    EXPECT_EQ(getCollectCount(), gathered + 1);
    EXPECT_EQ(characters().spawnPending, 1) << "one more symbol may come out";
}

TEST_F(PickupTest, TheVoiceComesThreeTimesInTenAlsoWhenNothingWasPlaced) {
    std::set<std::string> numbers;
    int voiced = 0;
    constexpr int kSeeds = 60;
    // Fixed seeds make the outcome the same in each run. At three in ten about 18 of the 60 rounds
    // speak; the limits work out to 9 and 27, both exclusive.
    for (int seed = 1; seed <= kSeeds; ++seed) {
        soundLines().clear();
        states->requestGimmickCollectMultiItem(-1, entries({3}), -1, Multi::kKindBreak, nullptr);
        Multi* handover = topMulti();
        ASSERT_NE(handover, nullptr);
        frame();
        answerWindow(*handover, {}, false);
        frame();  // the window has gone
        // Seeded after the window has gone and right before the booking, so that random numbers
        // drawn in earlier frames can't shift the result.
        win32::srand(static_cast<unsigned>(seed));
        frame();  // the booking
        const Lines said = voices();
        ASSERT_LE(said.size(), 1u);
        if (!said.empty()) {
            ++voiced;
            numbers.insert(said[0]);
        }
        runToEnd();
    }
    EXPECT_GT(voiced, kSeeds * 15 / 100);
    EXPECT_LT(voiced, kSeeds * 45 / 100);
    // Two different numbers show that the voice is drawn too, not just whether one plays.
    EXPECT_GE(numbers.size(), 2u);
    for (const std::string& line : numbers) {
        // "playVoice " is 10 characters long, so the number starts there, and stoi stops at the
        // space before the slot.
        const int number = std::stoi(line.substr(10));
        EXPECT_GE(number, 11896);
        EXPECT_LE(number, 11899);
        EXPECT_EQ(line.substr(line.size() - 2), " 0") << "voice slot 0";
    }
}

TEST_F(PickupTest, TakingTheLastGatheringPointReportsTheCollectibles) {
    placements.add(kGather, 0.0f, 0.0f);
    placements.add(kGather, 3.0f, 0.0f);
    placeAll();
    ASSERT_NE(core().findGimmick(1), nullptr);
    // Both points count before the first is taken. Taking id 0 leaves one, so event 16 must be
    // missing; taking id 1 leaves none and brings it.
    ASSERT_EQ(core().countActiveCollectibles(), 2);
    for (const std::int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        // Only the last event is looked at, so one from the former round must not linger.
        achievementsClear();
        // The gimmick's own record serves as the counter, and the single entry raises it from 0 to
        // 1.
        states->requestGimmickCollectMultiItem(id, entries({3}), -1, Multi::kKindGather,
                                               &core().findGimmick(id)->pickupRecord);
        runToEnd();
        EXPECT_EQ(core().findGimmick(id)->visible, 0);
        EXPECT_FALSE(core().findGimmick(id)->isEnabled());
        EXPECT_EQ(core().findGimmick(id)->pickupRecord, 1);
        EXPECT_EQ(achievements().lastEvent().kind == 16, id == 1) << "the last one only";
    }
}

// ---- The loose item ----------------------------------------------------------------------------

TEST_F(PickupTest, TheLooseItemShowsItsTextAndDetailRunsItsEventAndGoes) {
    loadChecks({{kTriggerItemGet, 7}});
    pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    placements.add(kPickup, 0.0f, 0.0f);
    placeAll();
    FMGimmick* loose = core().findGimmick(0);
    ASSERT_NE(loose, nullptr);
    // Makes the link hold back its answer to the motion wait, so that the wait step can be seen
    // before waitDone lets it pass.
    link.waitHeld = true;
    TreasureItem entry;
    entry.item = item(7);
    states->requestGimmickCollectItem(0, entry);
    auto* state = dynamic_cast<FMStateGimmickCollectItem*>(states->top());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->type(), FMStateCore::kTypeGimmickCollectItem);
    const std::int32_t me = getPlayerCharaId();
    // These commands are already recorded when the request returns, before the first frame.
    EXPECT_EQ(link.executed, (std::vector<Words>{{0x71000007, me, kEnd},
                                                 {0x73000005, me, 53, -1, 30, kEnd},
                                                 {0x73000006, me, kEnd}}));
    frame();
    frame();
    EXPECT_EQ(state->step(), FMStateGimmickCollectItem::kStepWait) << "the motion still runs";
    EXPECT_EQ(link.asked.back(), (Words{0x70000003, me, kEnd}));
    link.waitDone = true;
    frame();
    frame();
    ASSERT_EQ(state->step(), FMStateGimmickCollectItem::kStepShow);
    ASSERT_NE(state->balloon(), nullptr);
    ASSERT_EQ(state->balloon()->pages().size(), 1u);
    EXPECT_EQ(state->balloon()->pages()[0].text, "Obtained <CLEG>Item7<CLBR>.");
    EXPECT_EQ(state->balloon()->pages()[0].kind, 3);
    ASSERT_NE(state->itemInfo(), nullptr);
    EXPECT_EQ(state->itemInfo()->item().itemId, 7);
    EXPECT_TRUE(state->pickedUp());
    EXPECT_EQ(vantor::itemBasket().countItemId(7), 1);
    EXPECT_EQ(achievements().lastEvent().kind, 15);
    EXPECT_EQ(motionPlayer->motionTag, 47) << "at rest";
    EXPECT_EQ(loose->visible, 1) << "goes when the state does";

    int frames = 0;
    // The balloon takes a press only once it waits for the button, so the frames run on until
    // then. The limit of 240 keeps a balloon that never gets there from hanging the test.
    while (!state->balloon()->isWaitingForButton() && frames < 240) {
        frame();
        ++frames;
    }
    frame(true);
    for (frames = 0; frames < 60 && states->getCurrentStateType() == 17; ++frames) frame();
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{0})) << "the item-get event";
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeEvent);
    EXPECT_EQ(loose->visible, 1) << "the finished state waits below the event";
    // The event is ended here, which uncovers the finished state. Its removal is what hides and
    // disables the gimmick; the object itself remains, so loose may still be read.
    runToEnd();
    EXPECT_EQ(loose->visible, 0);
    EXPECT_FALSE(loose->isEnabled());
    EXPECT_EQ(achievements().lastEvent().kind, 16) << "no gathering point is left";
    EXPECT_TRUE(controlGivenBack());
}

TEST_F(PickupTest, ALooseItemTheBasketRefusesStaysOnTheFieldWithTheNoRoomMessage) {
    // The record matches item 7 on purpose: if no event starts, the refusal is the reason and not
    // a missing record.
    loadChecks({{kTriggerItemGet, 7}});
    pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
    placements.add(kPickup, 0.0f, 0.0f);
    placeAll();
    // No capacity at all makes the basket refuse the very first item.
    vantor::itemBasket().setCapacity(0);
    TreasureItem entry;
    entry.item = item(7);
    states->requestGimmickCollectItem(0, entry);
    auto* state = dynamic_cast<FMStateGimmickCollectItem*>(states->top());
    ASSERT_NE(state, nullptr);
    frame();
    frame();
    ASSERT_EQ(state->step(), FMStateGimmickCollectItem::kStepShow);
    EXPECT_EQ(state->balloon()->pages()[0].text, "No room left in the basket.");
    EXPECT_FALSE(state->pickedUp());
    EXPECT_EQ(vantor::itemBasket().countItemId(7), 0);
    EXPECT_EQ(achievements().dispatchedCount(), 0) << "nothing obtained";
    int frames = 0;
    while (!state->balloon()->isWaitingForButton() && frames < 240) {
        frame();
        ++frames;
    }
    frame(true);
    // Plain frames instead of runToEnd, which would pop an unwanted event; here one would stay on
    // top and fail the depth check.
    for (frames = 0; frames < 60 && states->depth() > 1; ++frames) frame();
    EXPECT_EQ(states->depth(), 1u) << "no event follows";
    EXPECT_TRUE(bridges.started.empty());
    FMGimmick* loose = core().findGimmick(0);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->visible, 1) << "still on the field";
    EXPECT_TRUE(loose->isEnabled());
}

// ---- The treasure chest ------------------------------------------------------------------------

TEST_F(PickupTest, TheChestOpensForExactlyOneSecondAndTheWindowComesTheFrameAfter) {
    struct Case {
        std::vector<float> frames;
        bool opened;
    };
    // The opening ends once the summed time reaches 1 second, the limit included: 0.5 + 0.5 and
    // four times 0.25 open it, while 0.99 and 0.75 don't. Halves and quarters add up exactly in
    // float, so the limit cases don't depend on rounding.
    const Case cases[] = {
        {{0.5f, 0.49f}, false},
        {{0.5f, 0.5f}, true},
        {{1.0f}, true},
        {{0.25f, 0.25f, 0.25f, 0.25f}, true},
        {{0.25f, 0.25f, 0.25f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frames));
        // A new list gives the chest id 0 again in each round, and entering the map brings it back
        // unopened.
        placements = PlacementList{};
        placements.add(kPlainChest, 0.0f, 0.0f);
        placeAll();
        FMGimmick* chest = core().findGimmick(0);
        ASSERT_NE(chest, nullptr);
        soundLines().clear();
        motionPlayer->motions.clear();
        states->requestGimmickTreasure(0, 0, {item(1)});
        for (const float dt : c.frames) {
            // Updates directly, because frame() would always add 1/60 second instead of the case's
            // own times.
            states->update(dt);
            states->draw();
        }
        EXPECT_EQ(chest->state, c.opened ? 2 : 1);
        EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickTreasure);
        EXPECT_TRUE(played("playSe 270"));
        EXPECT_TRUE(played("stopVoice 1"));
        EXPECT_EQ(motionPlayer->motions, (Lines{"47/0/loop", "61/-1/once"}));
        // In the first case this frame takes the time from 0.99 past 1 second, yet the chest state
        // must still be on top, because the window comes a frame after the opening.
        frame();
        EXPECT_EQ(states->getCurrentStateType(),
                  c.opened ? FMStateCore::kTypeGetItem : FMStateCore::kTypeGimmickTreasure);
        runToEnd();
        EXPECT_EQ(vantor::itemBasket().countItemId(1), 1);
        resetItemBlock();
    }
}

TEST_F(PickupTest, OnlyAGatheringChestOffersItemGetEvents) {
    loadChecks({{kTriggerItemGet, 2}});
    placements.add(kPlainChest, 0.0f, 0.0f);
    placements.add(kBoxWithObject, 3.0f, 0.0f, {0, 0, 1, 2, 0});
    placeAll();
    // The item matches the loaded record, but the request passes it as a plain item without an
    // entry, so no event may start. The second chest gets the same item as an entry and does start
    // event 0.
    states->requestGimmickTreasure(0, 0, {item(2)});
    runToEnd();
    EXPECT_TRUE(bridges.started.empty()) << "a plain chest has no entries";
    EXPECT_EQ(vantor::itemBasket().countItemId(2), 1);

    TreasureItem rolled;
    rolled.item = item(2);
    // Pushed directly so that the entry is known; a request from a collect group would roll its
    // own.
    states->push(new FMStateGimmickTreasure(1, 0, {}, {rolled}));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickTreasure);
    // Stops as soon as the event has started; runToEnd then ends it and lets the chest finish.
    for (int i = 0; i < 120 && bridges.started.empty() && states->depth() > 1; ++i) frame();
    EXPECT_EQ(bridges.started, (std::vector<std::int32_t>{0}));
    runToEnd();
    EXPECT_EQ(vantor::itemBasket().countItemId(2), 2);
}

TEST_F(PickupTest, AChestThatKeepsItsStateStaysOpenedAndEmptyAnyOtherFades) {
    // The two chests differ only in position and in keepState, so the different outcome comes from
    // that flag.
    placements.add(kBoxWithObject, 0.0f, 0.0f, {0, 0, 1, -1, 0}).keepState = 1;
    placements.add(kBoxWithObject, 3.0f, 0.0f, {0, 0, 1, -1, 0});
    placeAll();
    for (const std::int32_t id : {0, 1}) {
        SCOPED_TRACE(id);
        FMGimmick* chest = core().findGimmick(id);
        ASSERT_NE(chest, nullptr);
        EXPECT_EQ(chest->filled, 1);
        states->requestGimmickTreasure(id, 0, {item(3)});
        runToEnd();
        if (id == 0) {
            ASSERT_EQ(core().findGimmick(id), chest);
            EXPECT_FALSE(chest->removing);
            EXPECT_EQ(chest->visible, 1);
            EXPECT_EQ(chest->state, 2);
            EXPECT_EQ(chest->filled, 0);
        } else {
            // Looked up again rather than read through chest, since a faded chest may have been
            // deleted. Both a missing gimmick and one being removed and inactive are accepted.
            const FMGimmick* gone = core().findGimmick(id);
            EXPECT_TRUE(gone == nullptr || (gone->removing && !gone->isActive()));
        }
    }
}

TEST_F(PickupTest, UnforcedMarksLandOnlyOnItemsAboveTheThreshold) {
    placements.add(kPlainChest, 0.0f, 0.0f);
    placeAll();
    for (const bool fromEntries : {false, true}) {
        SCOPED_TRACE(fromEntries);
        // The first item carries the trait of level 2 and is marked, the second has none and
        // isn't. The loop gives the pair once as plain items and once as entries, which must lead
        // to the same marks.
        std::vector<ItemInstance> given{item(1, kMarkTrait), item(2)};
        if (fromEntries) {
            TreasureItem a;
            a.item = given[0];
            TreasureItem b;
            b.item = given[1];
            states->push(new FMStateGimmickTreasure(0, 0, {}, {a, b}));
        } else {
            states->requestGimmickTreasure(0, 0, given);
        }
        auto* chest = dynamic_cast<FMStateGimmickTreasure*>(states->top());
        ASSERT_NE(chest, nullptr);
        ASSERT_EQ(chest->items().size(), 2u);
        EXPECT_EQ(chest->items()[0].mark, 1);
        EXPECT_EQ(chest->items()[1].mark, 0);
        runToEnd();
        // The chest has been used up by the first round, so the second needs the map entered
        // again.
        placeAll();
    }
}

TEST_F(PickupTest, AnEmptyGatheringRollPushesNothingAndTheEnvelopeGoesOn) {
    constexpr std::int32_t kNoGroup = 10000;  // no entry of the tables
    placements.add(kBox, 0.0f, 0.0f, {0, kNoGroup, 2, 0, 0});
    placeAll();
    // The request answers false before any state is made, so the depth stays 1 and no state trace
    // appears.
    EXPECT_FALSE(states->requestGimmickTreasureFromCollect(0, 0, kNoGroup, 2));
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_TRUE(stateLines().empty());

    states->requestGimmickExec(0);
    frame();
    frame();
    // One is the direct call above, the other comes from the running envelope, which read the same
    // group from the placement. The envelope stays on top because nothing was pushed over it.
    EXPECT_EQ(states->requestCount("requestGimmickTreasureFromCollect"), 2);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
    frame();
    EXPECT_TRUE(world->tweet()->calls.has("tweetGimmickUse 1")) << "the after-access step";
    EXPECT_EQ(states->depth(), 1u);
    EXPECT_EQ(core().findGimmick(0)->state, 0) << "not opened";
}

TEST_F(PickupTest, AGatheringChestOfAction39TakesItsRespawnDelayFromWordThree) {
    // Word three holds 4 for both boxes, so only their actions tell them apart. keepState leaves
    // both on the map after opening, where their day can still be read.
    placements.add(kBoxWithObject, 0.0f, 0.0f, {0, 0, 1, 4, 0}).keepState = 1;
    placements.add(kBox, 3.0f, 0.0f, {0, 0, 1, 4, 0}).keepState = 1;
    placeAll();
    // Read before the chests are opened, to compare with afterwards.
    const std::int32_t boxDay = core().findGimmick(1)->day;
    for (const std::int32_t id : {0, 1}) {
        states->requestGimmickTreasure(id, 0, {item(3)});
        runToEnd();
    }
    // 30 + 4 = 34, counted from the day of opening.
    EXPECT_EQ(core().findGimmick(0)->day, kToday + 4);
    EXPECT_EQ(core().findGimmick(1)->day, boxDay) << "action 1 keeps its day";
    EXPECT_TRUE(controlGivenBack());
}

}  // namespace
}  // namespace fm_state_gimmick_pickup_test
