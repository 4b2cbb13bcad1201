// The gimmick states on the field state stack: the envelope around a gimmick's own state, the
// treasure box's opening, items and outcome, the roll of a box from the gathering tables, the
// gathering hand-over, the get-item step with a full basket, the recorded gimmick requests and
// the warp.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/framework/last_location.h"
#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "field/chara/collect_level.h"
#include "field/chara/fm_character_core_test_support.h"
#include "field/data/fm_data_collect.h"
#include "field/data/fm_data_gimmick.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_get_item.h"
#include "field/state/fm_state_gimmick_collect.h"
#include "field/state/fm_state_gimmick_exec.h"
#include "field/state/fm_state_gimmick_test_support.h"
#include "field/state/fm_state_gimmick_treasure.h"
#include "field/state/fm_state_normal.h"
#include "field/world/current_field_map.h"
#include "field/world/field_trace.h"
#include "save/state/game_clock.h"
#include "save/state/user_data_item.h"
#include "sound/calls/sound_calls.h"

namespace fm_state_gimmick_test {

using fm_state_gimmick_test_support::QuietNormalLink;
using fm_state_gimmick_test_support::RecordingModeLink;

using vantor::ItemInstance;

constexpr std::int32_t kMap = 22;  // area kind 18, no placed gimmicks, gathering count 4
constexpr std::int32_t kMapArea = 18;
constexpr std::int32_t kToday = 10;
constexpr std::int32_t kGroup = 90;       // a treasure and gathering group no row uses
constexpr std::int32_t kValueGroup = 91;  // only entries without an item
constexpr std::int32_t kEmptyGroup = 92;  // no entry at all
constexpr std::int32_t kUnusedGroup = 10000;
constexpr std::int32_t kGroupItem = 4;
constexpr std::int32_t kKindBoxWithObject = 44;  // action 39
// A quarter second is exact in binary floating point, so four frames add up to exactly 1.0f and
// the tests on time limits meet no rounding error.
constexpr float kFrame = 0.25f;

// Both lists sit at namespace scope because the trace and sound hooks are given plain functions,
// which cannot carry a pointer to the fixture. SetUp empties them, since they outlive each test.
std::vector<std::string> g_trace;
std::vector<std::string> g_sounds;
void recordTrace(const std::string& line) { g_trace.push_back(line); }
void recordSound(const char* line) { g_sounds.emplace_back(line); }

// The default state with every step inert: the tests see only the gimmick states.
// A player without an engine character that keeps every motion asked of it ("60/0/once").
class MotionPlayer : public FMPlayer {
public:
    // Records tag, variant and looping before handing the call on to FMPlayer, so a request is
    // kept whatever the base class answers. Blend time and the force flag are passed through but
    // not recorded, so no test can check them.
    bool setMotion(std::int32_t tag, std::int32_t variant, float blend, bool loop,
                   bool force) override {
        motions.push_back(std::to_string(tag) + "/" + std::to_string(variant) +
                          (loop ? "/loop" : "/once"));
        return FMPlayer::setMotion(tag, variant, blend, loop, force);
    }
    std::vector<std::string> motions;
};

// Fixture with one lent player, freshly loaded data tables and a state stack holding the default
// state. The cores, hooks and item data it sets up are global, so SetUp destroys leftovers before
// creating its own and TearDown undoes each piece.
class GimmickStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_trace.clear();
        g_sounds.clear();
        // The hooks and the link of the default state go in before any state exists, so the very
        // first push already runs against the quiet link.
        setFieldTraceHook(&recordTrace);
        setSoundCallHook(&recordSound);
        setFMStateNormalLink(&quiet);
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // Item ids 0 to 7 exist after this. The tests use ids up to 6, so a test that needs a
        // higher id must raise this size too.
        vantor::itemData().items.resize(8);
        resetItemBlock();
        setCalendarDay(kToday);
        setTimeZone(1);
        info.load();
        kinds.load();
        collect.load();
        // Has to follow collect.load(), because it overwrites rows of the loaded table.
        clearGatherRows();
        setCurrentFieldMap(kMap, kMapArea);
        // Destroyed but not created again: a test that wants gathering to count towards the level
        // creates the manager itself.
        FMCollectLevelManager::destroy();
        FMGimmickCore::destroy();
        FMGimmickCore::create();
        gimmicks = FMGimmickCore::instance();
        ASSERT_NE(gimmicks, nullptr);
        lent.player(&player);
        ASSERT_TRUE(player.setBrain(kBrainKindUser, true));
        // Drops whatever the change of brain asked for, so the tests can compare the whole motion
        // list and not just its tail.
        player.motions.clear();
        freshStack();
    }
    void TearDown() override {
        // First: leaving states hand the player its default brain back.
        FMStateCore::destroy();
        FMGimmickCore::destroy();
        // The player is a member declared after the lending helper and so is destroyed before it.
        // Taking it back here ends the loan while the player still exists.
        lent.takeBack();
        FMCollectLevelManager::destroy();
        clearCurrentFieldMap();
        resetItemBlock();
        vantor::ItemData::destroy();
        // The link points at a member of this fixture, so it must be reset before the fixture goes
        // away. By now the state core is destroyed and no state can still call through it.
        setFMStateNormalLink(nullptr);
        setSoundCallHook(nullptr);
        setFieldTraceHook(nullptr);
    }

    // Replaces the whole stack, so pointers to earlier states or to the old core are dead
    // afterwards. The basket, the gimmicks, the sounds and the motions are left alone, and a test
    // that loops over cases has to clear those it checks.
    void freshStack() {
        FMStateCore::destroy();
        states = FMStateCore::create();
        ASSERT_NE(states, nullptr);
        states->pushNormal();
        // The push of the default state is thrown away here, so pushesAndPops() begins with the
        // state a test asks for.
        g_trace.clear();
    }
    void frame(float dt = kFrame) {
        states->input(dt);
        states->update(dt);
        states->draw();
    }
    // Frames until only the default state is left (at most n).
    void runToEnd(int n = 40) {
        // Stops as soon as the default state is alone, so a short sequence does not use up all n
        // frames. The assertion after it leaves this helper only: on failure the calling test goes
        // on with its next line.
        for (int i = 0; i < n && states->depth() > 1; ++i) frame();
        ASSERT_EQ(states->depth(), 1u);
    }

    // Every gathering point on no map, every entry in a group no point uses; then the rows of the
    // tests' groups: kGroup gives kGroupItem, kValueGroup only a value.
    void clearGatherRows() {
        // After both loops no loaded row can place a point on kMap or answer a draw from the
        // tests' groups, so results depend on the rows written below alone.
        for (std::int32_t i = 0; i < kGatherPointCount; ++i) collect.pointForTest(i)->map = -1;
        for (std::int32_t i = 0; i < kGatherEntryCount; ++i)
            collect.entryForTest(i)->group = kUnusedGroup;
        // These rows must be written after the loop, which would otherwise move entries 0 and 1
        // back to kUnusedGroup. kEmptyGroup gets no row on purpose.
        gatherEntry(0, kGroup, kGroupItem);
        // Item -1 means the entry has no item, so a draw from this group can succeed without
        // yielding anything to put in a box.
        gatherEntry(1, kValueGroup, -1).value = 7;
    }
    // Overwrites row i completely and returns it, so a caller can change single fields afterwards,
    // as clearGatherRows() does with value. The initialiser goes by position: a change to the
    // member order of GatherItemEntry has to be repeated here.
    GatherItemEntry& gatherEntry(std::int32_t i, std::int32_t group, std::int32_t item) {
        GatherItemEntry& e = *collect.entryForTest(i);
        e = GatherItemEntry{
            group,           item, -1, 50, 50, 2, 2, 0, 0, 0, 0, 0, 100, -1, -1, -1, -1, -1,
            {-1, -1, -1, -1}};
        return e;
    }
    // Gathering point 0 on the map, always placed, two items of kGroup a gathering.
    void gatherPoint() {
        *collect.pointForTest(0) = GatherPoint{{kGroup, kGroup, kGroup, kGroup},
                                               0,
                                               0,
                                               -1,
                                               -1,
                                               -1,
                                               -1,
                                               2,
                                               2,
                                               kMap,
                                               0.0f,
                                               100,
                                               0,
                                               {0, 0, 0},
                                               -1,
                                               {1.0f, 0.0f, 1.0f},
                                               {2.0f, 2.0f, 2.0f}};
    }

    static ItemInstance item(std::int32_t id) {
        ItemInstance record;
        // The record stores ids in 16 bits, so a test id has to fit that range.
        record.itemId = static_cast<std::int16_t>(id);
        record.quality = 50.0f;
        record.count = 1;
        return record;
    }
    static std::vector<ItemInstance> items(const std::vector<std::int32_t>& ids) {
        std::vector<ItemInstance> out;
        for (const std::int32_t id : ids) out.push_back(item(id));
        return out;
    }
    // A drop box (kind 47, no kept state) on the map holding the items.
    FMGimmick* dropBox(const std::vector<std::int32_t>& ids) {
        // The references below hold addresses of elements of this vector. It is therefore filled
        // completely first and must not grow afterwards, and those addresses end with this
        // function.
        std::vector<ItemInstance> held = items(ids);
        std::vector<vantor::ItemRef> refs;
        for (std::size_t i = 0; i < held.size(); ++i)
            refs.emplace_back(0, static_cast<std::int32_t>(i), &held[i], false);
        FMGimmick* box = gimmicks->appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 1.0f}, 0.0f, refs);
        // A fatal assertion needs a function returning void, so this one only notes the failure.
        // The null pointer still reaches the caller.
        EXPECT_NE(box, nullptr);
        return box;
    }
    // A box with an object as the map data places it: kind 44, its state kept, refilled after
    // `days` days, rolled from kGroup once.
    FMGimmick* keptBox(std::int32_t days) {
        // Starts from an empty drop box and turns it into a placed one. The box itself holds no
        // items, so what it gives comes from the request or from a roll.
        FMGimmick* box = dropBox({});
        if (box == nullptr || box->placement == nullptr) return nullptr;
        // The kind is held by the box and by its placement, and both are changed so that they
        // agree.
        box->kind = kKindBoxWithObject;
        box->placement->kind = kKindBoxWithObject;
        box->placement->keepState = 1;
        box->placement->hasParamsA = true;
        // Index 1 is the group, index 2 the number of draws and index 3 the days until the refill.
        // With days = 3 the box asks for one draw from group 90 and, once opened on day 10, gets
        // day 13.
        const std::int32_t params[5] = {0, kGroup, 1, days, 0};
        for (int i = 0; i < 5; ++i) box->placement->paramsA[i] = params[i];
        return box;
    }
    std::vector<std::string> pushesAndPops() const {
        std::vector<std::string> kept;
        for (const std::string& line : g_trace) {
            // Searching backwards from position 0 can match at the start only, so this is a prefix
            // test. Other trace lines are dropped and the order of the rest is kept.
            if (line.rfind("field state ", 0) == 0) kept.push_back(line);
        }
        return kept;
    }
    // Needs the whole line to match, but not its position or how often it was played.
    bool soundPlayed(const std::string& line) const {
        for (const std::string& played : g_sounds) {
            if (played == line) return true;
        }
        return false;
    }

    QuietNormalLink quiet;
    FMDataInfomation info;
    FMDataGimmick kinds;
    FMDataCollect collect;
    // Declared before lent, which keeps a reference to it and so must be destroyed first.
    FMCharacterCore characters;
    fm_character_core_test::LentCharacters lent{characters};
    MotionPlayer player;
    // Neither pointer owns its object: the cores are created and destroyed through their static
    // functions. states changes with each freshStack().
    FMGimmickCore* gimmicks = nullptr;
    FMStateCore* states = nullptr;
};

// Follows one box through the whole chain: the envelope runs it, the box rolls its own items, its
// state opens it and the get-item state fills the basket.
TEST_F(GimmickStateTest, TheEnvelopeRunsTheGimmickAtItsSecondUpdateAndEndsAfterItsStateHasGone) {
    FMGimmick* box = keptBox(3);
    ASSERT_NE(box, nullptr);
    const std::int32_t id = box->id;
    states->requestGimmickExec(id);
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
    EXPECT_EQ(states->lastRequest("requestGimmickExec")->args, (std::vector<std::int32_t>{id}));
    EXPECT_EQ(box->state, 0) << "nothing runs before the envelope's first update";

    frame();
    EXPECT_EQ(states->requestCount("requestGimmickTreasureFromCollect"), 0)
        << "the first update runs the before-access step only";
    frame();
    EXPECT_EQ(states->lastRequest("requestGimmickTreasureFromCollect")->args,
              (std::vector<std::int32_t>{id, 0, kGroup, 1}))
        << "the box asked for its roll when the envelope went on to step 1";
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickTreasure);
    EXPECT_TRUE(states->hasStateOfType(FMStateCore::kTypeGimmickExec));

    // The envelope waits below the box's state and ends the update after it is on top again.
    int frames = 0;
    // The bound keeps a state that never ends from hanging the test. The check after the loop then
    // fails instead.
    while (states->hasStateOfType(FMStateCore::kTypeGimmickTreasure) && frames < 40) {
        frame();
        ++frames;
    }
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickExec);
    frame();
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeNormal);
    // The states nest, so they finish in the reverse order of their pushes. The number after each
    // name is its state type.
    EXPECT_EQ(
        pushesAndPops(),
        (std::vector<std::string>{
            "field state push FMStateGimmickExec 21", "field state push FMStateGimmickTreasure 26",
            "field state push FMStateGetItem 42", "field state finished FMStateGetItem 42",
            "field state finished FMStateGimmickTreasure 26",
            "field state finished FMStateGimmickExec 21"}));
    EXPECT_EQ(vantor::itemBasket().countItemId(kGroupItem), 1) << "the rolled item";
}

TEST_F(GimmickStateTest, TheBoxOpensAfterExactlyOneSecondOfFrameTime) {
    struct Case {
        std::vector<float> frames;
        std::int32_t state;
    };
    // State 1 is a box still opening and 2 an open one. Frames of 0.5 and 0.49 reach 0.99 and
    // leave it at 1, while 0.5 and 0.5 reach exactly 1.0 and open it, so the limit itself counts
    // as reached. How the second is split into frames makes no difference.
    const Case cases[] = {
        {{0.5f, 0.49f}, 1},
        {{0.5f, 0.5f}, 2},
        {{1.0f}, 2},
        {{0.25f, 0.25f, 0.25f, 0.25f}, 2},
        {{0.25f, 0.25f, 0.25f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.frames));
        freshStack();
        // Cleared after freshStack(), because ending the previous case's states hands the player
        // its brain back, and nothing that causes may count for this case.
        g_sounds.clear();
        player.motions.clear();
        FMGimmick* box = dropBox({1});
        ASSERT_NE(box, nullptr);
        states->requestGimmickTreasure(box->id, 0, items({1}));
        for (const float dt : c.frames) frame(dt);
        EXPECT_EQ(box->state, c.state);
        EXPECT_FALSE(box->isActive());
        EXPECT_TRUE(soundPlayed("playSe 270"));
        EXPECT_EQ(player.motions, (std::vector<std::string>{"47/0/loop", "61/-1/once"}))
            << "at rest, then the box-opening motion";
        EXPECT_EQ(vantor::itemBasket().countItemId(1), 0) << "the items come after the opening";
    }
}

TEST_F(GimmickStateTest, AnOpenedBoxGivesItsItemsKeepsOrFadesByItsPlacementAndSetsItsDay) {
    FMGimmick* kept = keptBox(3);
    ASSERT_NE(kept, nullptr);
    const std::int32_t keptId = kept->id;
    // Goes straight to the treasure state without the envelope, and the items come from this call,
    // not from the box's placement.
    states->requestGimmickTreasure(keptId, 0, items({1, 2}));
    runToEnd();
    EXPECT_EQ(vantor::itemBasket().countItemId(1), 1);
    EXPECT_EQ(vantor::itemBasket().countItemId(2), 1);
    ASSERT_EQ(gimmicks->findGimmick(keptId), kept) << "a box that keeps its state stays";
    EXPECT_FALSE(kept->removing);
    EXPECT_EQ(kept->state, 2);
    EXPECT_FALSE(kept->isActive());
    // The day of opening plus the placement's refill days: 10 + 3 = 13.
    EXPECT_EQ(kept->day, kToday + 3);
    EXPECT_EQ(player.brainKind, kBrainKindUser) << "the default brain is back";
    EXPECT_TRUE(states->droppedItems.empty());

    const std::int32_t dropId = dropBox({3})->id;
    states->requestGimmickTreasure(dropId, 0, items({3}));
    runToEnd();
    EXPECT_EQ(vantor::itemBasket().countItemId(3), 1);
    const FMGimmick* drop = gimmicks->findGimmick(dropId);
    // runToEnd() waits for the states and not for the fade, so the box may be gone already or
    // still be on its way out. Both are accepted.
    EXPECT_TRUE(drop == nullptr || drop->removing) << "a box that keeps no state fades out";
}

TEST_F(GimmickStateTest, ABoxRolledFromTheGatheringTablesOpensOnlyWhenAnItemComes) {
    struct Case {
        std::int32_t group;
        std::int32_t draws;
        bool opens;
    };
    // The request opens a box for the first case only. The others cover the three ways to end up
    // without an item, and each must leave the stack untouched.
    const Case cases[] = {
        {kGroup, 2, true},
        {kValueGroup, 3, false},  // values only
        {kEmptyGroup, 2, false},  // nothing to draw
        {kGroup, 0, false},       // no draw
    };
    for (const Case& c : cases) {
        // Joins group and draws into one number for the failure message: group 91 with 3 draws
        // shows as 913.
        SCOPED_TRACE(c.group * 10 + c.draws);
        freshStack();
        // This test makes no gimmick, so id 7 belongs to no box. The opening still has to run to
        // its end and hand over the items.
        EXPECT_EQ(states->requestGimmickTreasureFromCollect(7, 5, c.group, c.draws), c.opens);
        EXPECT_EQ(states->lastRequest("requestGimmickTreasureFromCollect")->args,
                  (std::vector<std::int32_t>{7, 5, c.group, c.draws}));
        // A refused request is recorded like any other, but it returns false and pushes nothing.
        if (!c.opens) {
            EXPECT_EQ(states->depth(), 1u);
            EXPECT_TRUE(pushesAndPops().empty());
            continue;
        }
        ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickTreasure);
        runToEnd();
        // The basket is not emptied between cases. The count fits because no other case gives an
        // item; a second opening case would have to allow for the items already there.
        EXPECT_EQ(vantor::itemBasket().countItemId(kGroupItem), c.draws);
    }
}

TEST_F(GimmickStateTest, AFullBasketRecordsTheItemsThatDidNotFitAndDropsThem) {
    vantor::itemBasket().setCapacity(2);
    // A leftover from an earlier step. If the step added to the list instead of replacing it, the
    // size checked below would be 3 and not 2.
    states->droppedItems = items({6});
    std::vector<ItemInstance> obtained;
    // Items are taken in the order given: 1 and 2 fill the two places, 3 and 5 are left over. The
    // result is true because at least one item went in.
    EXPECT_TRUE(fmGetItemStep(items({1, 2, 3, 5}), obtained));
    ASSERT_EQ(obtained.size(), 2u);
    EXPECT_EQ(obtained[0].itemId, 1);
    EXPECT_EQ(obtained[1].itemId, 2);
    ASSERT_EQ(states->droppedItems.size(), 2u) << "the last step's items only";
    EXPECT_EQ(states->droppedItems[0].itemId, 3);
    EXPECT_EQ(states->droppedItems[1].itemId, 5);
    EXPECT_EQ(vantor::itemBasket().countItemId(3) + vantor::itemBasket().countItemId(5), 0);

    // Emptied so that the check below speaks for the second call alone. The basket is still full
    // from the first.
    obtained.clear();
    EXPECT_FALSE(fmGetItemStep(items({4}), obtained)) << "nothing fits";
    EXPECT_TRUE(obtained.empty());
    ASSERT_EQ(states->droppedItems.size(), 1u);
    EXPECT_EQ(states->droppedItems[0].itemId, 4);
}

TEST_F(GimmickStateTest, GatheringPicksUpGivesTheItemsMarksThePointAndGivesControlBack) {
    // The row has to be in the table before createMapGimmicks() builds the map's points from it.
    gatherPoint();
    FMCollectLevelManager* level = FMCollectLevelManager::create();
    level->restartForArea();
    gimmicks->addGatherMap(kMap);
    gimmicks->createMapGimmicks(kMap);
    ASSERT_TRUE(gimmicks->activateMap(kMap, -1));
    FMGimmick* point = nullptr;
    for (FMGimmick* gimmick : gimmicks->activeList()) {
        // Action type 21 marks the gathering point. The rows were cleared before, so one point at
        // most is expected on this map.
        if (gimmick->getActionType() == 21) point = gimmick;
    }
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->items.size(), 2u);
    // Makes the player report its motion as still running, which holds the gathering state at the
    // pick-up until the test lets it go.
    player.motionEnded = false;

    states->requestGimmickExec(point->id);
    frame();  // the envelope's before-access step
    frame();  // the envelope runs the point, which hands over its items
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickCollectMultiItem);
    frame();
    frame();
    EXPECT_EQ(player.brainKind, kBrainKindEvent);
    EXPECT_TRUE(soundPlayed("playSe 293"));
    EXPECT_EQ(player.motions, (std::vector<std::string>{"60/0/once"})) << "waits for the end";
    EXPECT_TRUE(point->visible != 0) << "not yet taken";
    EXPECT_EQ(characters.spawnPending, 0);

    player.motionEnded = true;
    frame();
    // The end of the pick-up starts the second motion in this frame, and the point is hidden one
    // frame after that. The checks on visible pin down this order.
    EXPECT_EQ(player.motions, (std::vector<std::string>{"60/0/once", "60/1/loop"}));
    EXPECT_EQ(point->visible, 1) << "a frame later";
    frame();
    EXPECT_EQ(point->visible, 0) << "hidden as its items are handed over";
    EXPECT_FALSE(point->isEnabled());
    EXPECT_FALSE(point->isActive());
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGetItem);
    // Stops when the envelope is back on top, so the effects of the gathering are checked before
    // the envelope ends too.
    for (int i = 0; i < 40 && states->getCurrentStateType() != FMStateCore::kTypeGimmickExec; ++i)
        frame();
    EXPECT_EQ(vantor::itemBasket().countItemId(kGroupItem), 2);
    EXPECT_EQ(gimmicks->getGatherPointState(kMap, 0), 2);
    EXPECT_EQ(point->pickupRecord, 2) << "the counter gets the entries";
    // Two items were picked up but the level gains a single point: it counts the gathering, not
    // the items.
    EXPECT_EQ(level->points(), 1.0f);
    EXPECT_TRUE(level->calls.has("addPoints 1"));
    EXPECT_EQ(characters.spawnPending, 1) << "one more symbol may come out";
    runToEnd();
    EXPECT_EQ(pushesAndPops(),
              (std::vector<std::string>{"field state push FMStateGimmickExec 21",
                                        "field state push FMStateGimmickCollectMultiItem 18",
                                        "field state push FMStateGetItem 42",
                                        "field state finished FMStateGetItem 42",
                                        "field state finished FMStateGimmickCollectMultiItem 18",
                                        "field state finished FMStateGimmickExec 21"}));
}

TEST_F(GimmickStateTest, APickUpMotionThatNeverEndsHoldsTheFieldOnlyForItsLimit) {
    FMCollectLevelManager* level = FMCollectLevelManager::create();
    level->restartForArea();
    // The area kind alone is changed here. It sends the items to the container instead of the
    // basket and keeps the level at 0 points, as the last two checks show.
    setCurrentFieldMap(kMap, kFieldAreaKindTown);  // no gathering point in the home town
    player.motionEnded = false;
    std::vector<TreasureItem> pickups(1);
    pickups[0].item = item(3);
    states->requestGimmickCollectMultiItem(-1, pickups, -1, 0, nullptr);
    // The division is cut down to whole frames, so the check one frame before the limit is exact
    // only while the limit is a multiple of kFrame.
    const int limitFrames =
        static_cast<int>(FMStateGimmickCollectMultiItem::kPickWaitLimit / kFrame);
    for (int i = 0; i < limitFrames - 1; ++i) frame();
    EXPECT_EQ(player.motions.size(), 1u) << "still waiting";
    frame();
    EXPECT_EQ(player.motions.size(), 2u) << "given up at the limit";
    // Allows a second full wait for the motion that follows, with 20 frames to spare for handing
    // over the item.
    runToEnd(2 * limitFrames + 20);  // the end of the motion is given up on the same way
    EXPECT_EQ(vantor::itemContainer().countItemId(3), 1) << "at home: the workshop container";
    EXPECT_EQ(level->points(), 0.0f);
}

TEST_F(GimmickStateTest, TheOtherRequestsRecordTheirArgumentsAndPushTheirStates) {
    // Two different ids and a count of 3 on the second, so that swapped or lost arguments show up
    // in the recorded lists.
    std::vector<TreasureItem> pickups(2);
    pickups[0].item = item(1);
    pickups[1].item = item(5);
    pickups[1].count = 3;
    // The scene, message and calendar gimmicks' requests are recorded and push their states.
    struct Pushed {
        const char* kind;
        std::function<void()> request;
        std::vector<std::int32_t> args;
        std::int32_t type;
    };
    // The recorded lists are flat. For the well, {4, 1, 2, 1, 5} is gimmick 4, the flag as 1, two
    // pickups, then their item ids 1 and 5. The water request has no flag, and an empty list is
    // recorded as a size of 0.
    const Pushed pushed[] = {
        {"requestGimmickWell",
         [&] { states->requestGimmickWell(4, pickups, true); },
         {4, 1, 2, 1, 5},
         FMStateCore::kTypeGimmickWell},
        {"requestGimmickWater",
         [&] { states->requestGimmickWater(4, pickups); },
         {4, 2, 1, 5},
         FMStateCore::kTypeGimmickWater},
        {"requestGimmickUni",
         [&] { states->requestGimmickUni(4, {}); },
         {4, 0},
         FMStateCore::kTypeGimmickUni},
        {"requestGimmickBreakObj",
         [&] { states->requestGimmickBreakObj(4, pickups); },
         {4, 2, 1, 5},
         FMStateCore::kTypeGimmickBreakObj},
        {"requestGimmickMessageFlag",
         [&] { states->requestGimmickMessageFlag(4, 12, 9); },
         {4, 12, 9},
         FMStateCore::kTypeGimmickMessage},
        {"requestCalendar", [&] { states->requestCalendar(4); }, {4}, FMStateCore::kTypeCalendar},
    };
    for (const Pushed& c : pushed) {
        SCOPED_TRACE(c.kind);
        c.request();
        // Fatal, because the next line reads through this pointer.
        ASSERT_NE(states->lastRequest(c.kind), nullptr);
        EXPECT_EQ(states->lastRequest(c.kind)->args, c.args);
        EXPECT_EQ(states->getCurrentStateType(), c.type);
        // Back to the default state before the next request. No frame runs in this test, so the
        // states are pushed and removed without an update.
        states->popTop();
    }
    // The loose item's request is recorded and pushes its state.
    states->requestGimmickCollectItem(4, pickups[1]);
    // Begins with gimmick 4, item 5 and the count 3 taken from the second pickup.
    EXPECT_EQ(states->lastRequest("requestGimmickCollectItem")->args,
              (std::vector<std::int32_t>{4, 5, 3, 0, 1, 1}));
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickCollectItem);
    states->popTop();
    // The shop gimmick's request is recorded and pushes the shop state.
    states->requestShop(77);
    ASSERT_NE(states->lastRequest("requestShop"), nullptr);
    EXPECT_EQ(states->lastRequest("requestShop")->args, std::vector<std::int32_t>{77});
    EXPECT_EQ(states->getCurrentStateType(), FMStateCore::kTypeShop);
    states->popTop();

    // All three values differ from those expected afterwards, so the checks prove that the warp
    // request overwrote each of them.
    setLastLocation(2, 7, 1);
    FMEntryRecord target;
    target.mapIndex = 23;
    target.x = 4.0f;
    states->requestGimmickWarp(4, kMap, target);
    std::int32_t kind = -1, location = -1, flag = -1;
    getLastLocation(kind, location, flag);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(location, kMap);
    EXPECT_EQ(flag, 0);
    // The list holds integers, so the position goes in as the bit pattern of the float: 4.0f
    // becomes 0x40800000, or 1082130432. The zeros after it match the fields of the target that
    // were left at their defaults.
    EXPECT_EQ(
        states->lastRequest("requestGimmickWarp")->args,
        (std::vector<std::int32_t>{4, kMap, 23, 0, std::bit_cast<std::int32_t>(4.0f), 0, 0, 0, 0}));
    ASSERT_EQ(states->getCurrentStateType(), FMStateCore::kTypeGimmickWarp);
    EXPECT_EQ(states->depth(), 2u) << "the warp over the default state";
    // The last location is global and TearDown does not reset it, so it is cleared here to keep it
    // out of later tests.
    clearLastLocation();
}

}  // namespace fm_state_gimmick_test
