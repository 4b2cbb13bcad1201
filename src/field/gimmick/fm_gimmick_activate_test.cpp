// The gimmick's activation over every action type (with the marks and the rare flag of a
// gathering point), the message pages, the barrels' achievement, the shop's person and the
// forced encounter's symbol.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "field/chara/fm_enemy.h"
#include "field/chara/fm_npc.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/state/fm_state_gimmick_collect.h"
#include "sound/calls/sound_calls.h"

namespace fm_gimmick_activate_test {
namespace {

using namespace fm_gimmick_test;

// Requests that carry the gimmick's id show this 7 as the first of their recorded arguments.
constexpr std::int32_t kId = 7;

// ---- activation ---------------------------------------------------------------------------

using ActivateTest = GimmickFixture<>;

// Every request a gimmick can make.
const char* const kRequests[] = {
    "requestGimmickTreasureFromCollect",
    "requestGimmickTreasure",
    "requestChangeFieldMap",
    "requestGimmickWarp",
    "requestChangeWorldMap",
    "requestMessage",
    "requestEvent",
    "requestMix",
    "requestShop",
    "requestSaveLoad",
    "requestGimmickCollectItem",
    "requestGimmickCollectMultiItem",
    "requestCalendar",
    "requestGimmickBarrels",
    "requestGimmickWell",
    "requestGimmickWater",
    "requestGimmickForceEncount",
    "requestGimmickMessageItem",
    "requestGimmickUni",
    "requestGimmickContainer",
    "requestGimmickBreakObj",
    "requestTrain",
    "requestMenuMain",
    "requestGimmickMessageFlag",
};

std::int32_t bits(float value) { return std::bit_cast<std::int32_t>(value); }

// The target of the map changes and its words as the requests record them.
const FMMapChangeTarget kTarget{31, 90.0f, {1.0f, 2.0f, 3.0f}, 4, 12};
// Puts the seven words of kTarget between what a request records before and after its target. The
// literal words repeat kTarget's values by hand, so a change to one needs the same change to the
// other. withTarget({kId, kMap}, {}) gives nine words in all.
std::vector<std::int32_t> withTarget(std::vector<std::int32_t> head,
                                     std::vector<std::int32_t> tail) {
    head.insert(head.end(), {31, bits(90.0f), bits(1.0f), bits(2.0f), bits(3.0f), 4, 12});
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Two hundred texts, and a list whose first entry ends it.
struct Texts {
    // The pointers are collected in a second loop, after storage has its final size. Taken while
    // it still grew, they would be left dangling whenever the vector moved its strings. A copy of
    // this struct would likewise keep pointing into the strings of its source.
    Texts() {
        for (int i = 0; i < 200; ++i) storage.push_back("page " + std::to_string(i));
        for (const std::string& text : storage) many.push_back(text.c_str());
        many.push_back(nullptr);
    }
    std::vector<std::string> storage;
    std::vector<const char*> many;
    const char* none[1] = {nullptr};
};

// Each row builds one gimmick of a kind, activates it once and compares the whole set of request
// counters, so a wrong or additional request fails as well as a missing one. Rows come in pairs
// where it matters: the same request once with what it needs and once without.
TEST_F(ActivateTest, EachActionTypeMakesItsRequest) {
    // Static, because the records keep only a pointer to the text list, which must outlive every
    // gimmick made from them.
    static const Texts texts;
    using P = std::optional<std::array<std::int32_t, 5>>;
    // request and args together give three outcomes. With both set, that request must be made
    // exactly once with those arguments. With a request but no args, the row names the request
    // that is withheld, and all counters must stay 0. With a null request the kind is expected to
    // ask for nothing in the first place.
    struct Case {
        const char* what;
        std::int32_t kind;
        P params;
        bool target;
        // A null pointer and a list that ends at once are different inputs: kind 55 with null
        // makes no request, while kind 6 with texts.none still makes one, with 0 pages.
        const char* const* texts;
        // Item lists are recorded as a count followed by the ids: 10 and 11 handed over by kind 34
        // appear as 2, 10, 11. A single pickup hands over just the last entry, here 11.
        std::vector<std::int16_t> items;
        const char* request;                            // null: no request at all
        std::optional<std::vector<std::int32_t>> args;  // none: that request is not made
        // The return value says whether activation went on normally; the rows that expect false
        // are the two pickups that really hand something over, and the same pickups without items
        // or parameters give true.
        bool result = true;
        bool activeAfter = true;
    };
    // none leaves the record without a parameter block, whereas zero is a block that is present
    // and holds zeros. The map exit without a target uses zero, so the missing target is what
    // stops it and not missing parameters.
    const P none;
    const std::array<std::int32_t, 5> zero{};
    // Map exits keep only the low byte of their parameters: 0x1203 and 0x0405 arrive as 3 and 5,
    // and for the world map 0x0102 and 0x0304 arrive as 2 and 4. Kind 28 differs: its P0 of 4
    // takes the place of the -1, and the two byte values stay 0. Without a target the world-map
    // exit still asks, with location 0 instead of 12, while the field-map exit and the warp ask
    // nothing and switch themselves off.
    const std::vector<Case> cases = {
        {"a box rolls its contents",
         0,
         P{{5, 6, 7, 0, 0}},
         false,
         nullptr,
         {},
         "requestGimmickTreasureFromCollect",
         std::vector<std::int32_t>{kId, 5, 6, 7}},
        {"a box needs its parameters",
         0,
         none,
         false,
         nullptr,
         {},
         "requestGimmickTreasureFromCollect",
         std::nullopt},
        {"a box with its object",
         44,
         P{{1, 2, 3, 0, 0}},
         false,
         nullptr,
         {},
         "requestGimmickTreasureFromCollect",
         std::vector<std::int32_t>{kId, 1, 2, 3}},
        {"a drop box hands its items",
         47,
         P{{9, 0, 0, 0, 0}},
         false,
         nullptr,
         {10},
         "requestGimmickTreasure",
         std::vector<std::int32_t>{kId, 9, 1, 10}},
        {"a map exit: the low bytes of P0 and P1",
         3,
         P{{0x1203, 0x0405, 0, 0, 0}},
         true,
         nullptr,
         {},
         "requestChangeFieldMap",
         withTarget({kId, kMap}, {-1, 3, 5, 1, 0, 0})},
        {"a map exit with its animation: the entry P0",
         28,
         P{{4, 9, 0, 0, 0}},
         true,
         nullptr,
         {},
         "requestChangeFieldMap",
         withTarget({kId, kMap}, {4, 0, 0, 1, 0, 0})},
        {"a map exit without parameters",
         29,
         none,
         true,
         nullptr,
         {},
         "requestChangeFieldMap",
         withTarget({kId, kMap}, {-1, 0, 0, 1, 0, 0})},
        {"a map exit without a target goes inactive",
         3,
         P{zero},
         false,
         nullptr,
         {},
         "requestChangeFieldMap",
         std::nullopt,
         true,
         false},
        {"a warp", 18, none, true, nullptr, {}, "requestGimmickWarp", withTarget({kId, kMap}, {})},
        {"a warp without a target goes inactive",
         18,
         none,
         false,
         nullptr,
         {},
         "requestGimmickWarp",
         std::nullopt,
         true,
         false},
        {"a world-map exit at the target's location",
         4,
         P{{0x0102, 0x0304, 0, 0, 0}},
         true,
         nullptr,
         {},
         "requestChangeWorldMap",
         std::vector<std::int32_t>{kMap, 12, -1, 2, 4, 1}},
        {"a world-map exit without a target",
         30,
         none,
         false,
         nullptr,
         {},
         "requestChangeWorldMap",
         std::vector<std::int32_t>{kMap, 0, -1, 0, 0, 1}},
        {"200 texts give 127 pages",
         5,
         none,
         false,
         texts.many.data(),
         {},
         "requestMessage",
         std::vector<std::int32_t>{127, 1}},
        {"an empty text list gives an empty page list",
         6,
         none,
         false,
         texts.none,
         {},
         "requestMessage",
         std::vector<std::int32_t>{0, 1}},
        {"a sign without texts", 55, none, false, nullptr, {}, "requestMessage", std::nullopt},
        {"an event",
         7,
         P{{40, 0, 0, 0, 0}},
         false,
         nullptr,
         {},
         "requestEvent",
         std::vector<std::int32_t>{40, 1, 0}},
        {"an event needs its parameters",
         8,
         none,
         false,
         nullptr,
         {},
         "requestEvent",
         std::nullopt},
        {"the cauldron", 9, none, false, nullptr, {}, "requestMix", std::vector<std::int32_t>{}},
        {"a save point",
         17,
         none,
         false,
         nullptr,
         {},
         "requestSaveLoad",
         std::vector<std::int32_t>{}},
        {"a pickup hands its last item",
         1,
         P{{3, 2, 0, 0, 0}},
         false,
         nullptr,
         {10, 11},
         "requestGimmickCollectItem",
         std::vector<std::int32_t>{kId, 11, 2, 0, 1, 0},
         false},
        {"a pickup without items",
         1,
         P{{3, 2, 0, 0, 0}},
         false,
         nullptr,
         {},
         "requestGimmickCollectItem",
         std::nullopt},
        {"a gathering point hands every item",
         2,
         P{{3, 2, 0, 0, 0}},
         false,
         nullptr,
         {10, 11},
         "requestGimmickCollectMultiItem",
         std::vector<std::int32_t>{kId, 3, 0, 1, 2, 10, 11},
         false},
        {"a gathering point needs its parameters",
         27,
         none,
         false,
         nullptr,
         {10},
         "requestGimmickCollectMultiItem",
         std::nullopt},
        {"the calendar",
         21,
         none,
         false,
         nullptr,
         {},
         "requestCalendar",
         std::vector<std::int32_t>{kId}},
        {"barrels with their message",
         22,
         P{{8, 0, 0, 0, 0}},
         false,
         nullptr,
         {},
         "requestGimmickBarrels",
         std::vector<std::int32_t>{kId, 8}},
        {"a message object without parameters: message 31",
         23,
         none,
         false,
         nullptr,
         {},
         "requestGimmickBarrels",
         std::vector<std::int32_t>{kId, 31}},
        {"a well",
         26,
         none,
         false,
         nullptr,
         {10},
         "requestGimmickWell",
         std::vector<std::int32_t>{kId, 0, 1, 10}},
        {"a well without items", 26, none, false, nullptr, {}, "requestGimmickWell", std::nullopt},
        {"a message item",
         32,
         P{{5, 6, 0, 0, 0}},
         false,
         nullptr,
         {},
         "requestGimmickMessageItem",
         std::vector<std::int32_t>{kId, 5, 6}},
        {"uni",
         34,
         none,
         false,
         nullptr,
         {10, 11},
         "requestGimmickUni",
         std::vector<std::int32_t>{kId, 2, 10, 11}},
        {"a container",
         36,
         none,
         false,
         nullptr,
         {},
         "requestGimmickContainer",
         std::vector<std::int32_t>{kId}},
        {"a breakable object, with no item",
         39,
         none,
         false,
         nullptr,
         {},
         "requestGimmickBreakObj",
         std::vector<std::int32_t>{kId, 0}},
        {"the train", 40, none, false, nullptr, {}, "requestTrain", std::vector<std::int32_t>{}},
        {"the equipment menu",
         42,
         none,
         false,
         nullptr,
         {},
         "requestMenuMain",
         std::vector<std::int32_t>{1}},
        {"an in-change asks nothing",
         12,
         P{{1, 2, 3, 0, 0}},
         false,
         nullptr,
         {},
         nullptr,
         std::nullopt},
        {"a landmark asks nothing", 43, none, false, nullptr, {}, nullptr, std::nullopt},
        {"a call asks nothing", 33, P{{1, 0, 0, 0, 0}}, false, nullptr, {}, nullptr, std::nullopt},
        {"a kind that never triggers asks nothing",
         13,
         none,
         false,
         nullptr,
         {},
         nullptr,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each row with fresh counters, so that a count of 1 can only come from this row's
        // activation.
        freshStates();
        FMGimmickRecord r = placed(c.kind);
        // Rows without parameters must leave the record untouched, because even a block of zeros
        // would count as present.
        if (c.params) setParamsA(r, *c.params);
        if (c.target) r.target = &kTarget;
        r.texts = c.texts;
        FMGimmick& g = make(r, kId);
        // Replaces whatever the set-up put into the list, so the expected ids depend on the row
        // alone.
        g.items.clear();
        for (const std::int16_t item : c.items) g.items.emplace_back(item);
        EXPECT_EQ(g.activate(), c.result);
        EXPECT_EQ(g.active, c.activeAfter);
        // Only requests listed in kRequests are watched here. A new kind of request has to be
        // added to that list, or an unexpected one would go unnoticed.
        for (const char* request : kRequests) {
            const bool expected =
                c.request != nullptr && c.args && std::string(request) == c.request;
            EXPECT_EQ(states->requestCount(request), expected ? 1 : 0) << request;
        }
        if (c.request != nullptr && c.args) {
            const FMStateCore::Request* made = states->lastRequest(c.request);
            // Stops the test at this point if the request was not recorded, since the next line
            // reads through the pointer.
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->args, *c.args);
        }
        if (!c.activeAfter) {
            // Never offered again: activating once more asks nothing.
            freshStates();
            // The states were renewed just before, so the count of 0 speaks for this second
            // activation alone. It returns true like any activation that hands over no pickup.
            EXPECT_TRUE(g.activate());
            EXPECT_EQ(states->requestCount(c.request), 0);
            EXPECT_FALSE(g.isActive());
        }
        // Every row uses the same id, so its gimmick is dropped before the next one is made. The
        // reference g must not be used after this.
        gimmicks.clear();
    }
}

// Reaches action types by changing the table instead of the gimmick. That works because the
// gimmick looks up its row afresh whenever it asks for its action type.
TEST_F(ActivateTest, TheActionTypesNoKindRowNamesMakeTheirRequestsToo) {
    // A kind of no request of its own, its row rewritten to the action type.
    constexpr std::int32_t kSpare = 24;
    struct Case {
        std::int32_t action;
        const char* request;
        std::vector<std::int32_t> args;
    };
    // All rows share parameters 5 and 9 and items 10 and 11, so the arguments show which of them
    // an action uses: action 38 passes on the two parameters, the other three the item list with
    // its count of 2.
    const Case cases[] = {
        {36, "requestGimmickWater", {kId, 2, 10, 11}},
        {38, "requestGimmickMessageFlag", {kId, 5, 9}},
        {26, "requestGimmickWell", {kId, 0, 2, 10, 11}},
        {29, "requestGimmickUni", {kId, 2, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        freshStates();
        // Written before the gimmick is made, so the constructor and the set-up already see the
        // new action type.
        kinds.kindForTest(kSpare)->actionType = c.action;
        FMGimmickRecord r = placed(kSpare);
        setParamsA(r, {5, 9, 0, 0, 0});
        FMGimmick& g = make(r, kId);
        g.items.clear();
        g.items.emplace_back(std::int16_t{10});
        g.items.emplace_back(std::int16_t{11});
        EXPECT_TRUE(g.activate());
        ASSERT_EQ(states->requestCount(c.request), 1);
        EXPECT_EQ(states->lastRequest(c.request)->args, c.args);
        gimmicks.clear();
    }
    // Loads the table again, so that kind 24 does not keep the action type of the last row.
    kinds.load();
}

// Marks and the rare flag are decided separately: the mark depends on the map, the rare flag on
// the items. The third row shows it, with no item marked and yet both entries flagged rare.
TEST_F(ActivateTest, AGatheringPointMarksItsItemsOutsideKinds19To21AndFlagsARareOne) {
    // Trait 1 lies above the alchemy level (0), so a mark holds; quality 200 is rank 5.
    vantor::ItemData::destroy();
    vantor::ItemData::create();
    // Two entries are needed for index 1 to exist; the items below carry trait 1 in their first
    // slot.
    vantor::itemData().traits.resize(2);
    vantor::itemData().traits[1].potLv = 5;
    // The town is searched for and not written as a number, so the test follows the map table. The
    // loop ends at the first map that qualifies, and the assertion after it keeps -1 from being
    // used as a map.
    std::int32_t townMap = -1;
    for (std::int32_t m = 0; m < 336 && townMap < 0; ++m)
        if (FMDataInfomation::isFieldMapKind19to21(m)) townMap = m;
    ASSERT_GE(townMap, 0);
    struct Case {
        const char* what;
        std::int32_t map;
        float quality;
        bool marked;
        bool rare;
    };
    const Case cases[] = {
        {"on a field map", kMap, 50.0f, true, false},
        {"a rare item flags every entry", kMap, 200.0f, true, true},
        {"in a town: no mark", townMap, 200.0f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStates();
        // The map is chosen before the gimmick is made and activated, since the marks depend on
        // it.
        onMap(c.map);
        FMGimmickRecord r = placed(2);
        setParamsA(r, {3, 2, 0, 0, 0});
        FMGimmick& g = make(r, kId);
        g.items.clear();
        for (const std::int16_t id : {std::int16_t{10}, std::int16_t{11}}) {
            vantor::ItemInstance item(id);
            item.traits[0] = 1;
            // Starts unmarked, so a mark of 1 found later was set by the activation.
            item.mark = 0;
            g.items.push_back(item);
        }
        // Only the second item gets the quality of the row. With 200 both entries must still carry
        // flag2, which shows that one rare item flags the whole list and not just its own entry.
        g.items[1].quality = c.quality;
        EXPECT_FALSE(g.activate());
        // The recorded arguments hold no marks or flags, so the entries are read from the pickup
        // state that the request pushed. The cast gives null if some other state is on top.
        auto* pickup = dynamic_cast<FMStateGimmickCollectMultiItem*>(states->top());
        ASSERT_NE(pickup, nullptr);
        ASSERT_EQ(pickup->entries().size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const TreasureItem& entry = pickup->entries()[i];
            // Both the gimmick's item and the copy in the entry are checked, because the mark must
            // reach the list the gimmick keeps as well as the one it hands over.
            EXPECT_EQ(g.items[i].mark, c.marked ? 1 : 0) << "the gimmick's own item";
            EXPECT_EQ(entry.item.mark, c.marked ? 1 : 0);
            EXPECT_EQ(entry.count, 1);
            EXPECT_EQ(entry.spare, 0);
            EXPECT_EQ(entry.flag1, 1);
            EXPECT_EQ(entry.flag2, c.rare ? 1 : 0);
        }
        // The collect point is parameter 0 of the record.
        EXPECT_EQ(pickup->collectPoint(), 3);
        EXPECT_EQ(pickup->kind(), 0);
        // The pickup state is dropped before the gimmick that pushed it.
        freshStates();
        gimmicks.clear();
    }
    // Returns to the usual map and removes the item data made above, so that later tests do not
    // meet the town or the altered traits.
    onMap(kMap);
    vantor::ItemData::destroy();
}

// Looks at the first and the last page only. Index 126 is the last one under the limit of 127, and
// its text "page 126" shows that pages keep the order of the list and that the surplus is cut from
// the end.
TEST_F(ActivateTest, AMessagePageIsAPlainWindowOfItsText) {
    static const Texts texts;
    FMGimmickRecord r = placed(5);
    r.texts = texts.many.data();
    make(r).activate();
    const std::vector<BalloonMessage>& pages = states->lastMessagePages();
    // Has to stop the test on a wrong size, as the loop indexes page 126 directly.
    ASSERT_EQ(pages.size(), 127u);
    for (const std::size_t i : {std::size_t{0}, std::size_t{126}}) {
        const BalloonMessage& page = pages[i];
        EXPECT_EQ(page.kind, 3);
        EXPECT_EQ(page.characterId, -1);
        EXPECT_EQ(page.reserved, 0);
        EXPECT_EQ(page.speakerNameId, -1);
        EXPECT_EQ(page.talkMotion, -1);
        EXPECT_EQ(page.talkExpression, -1);
        EXPECT_EQ(page.voice, -1);
        EXPECT_EQ(page.windowKind, 3);
        EXPECT_EQ(page.text, "page " + std::to_string(i));
    }
}

// The same gimmick is activated twice, first inactive and then active, so only the active flag can
// account for the difference.
TEST_F(ActivateTest, AnInactiveGimmickDoesNothingAndAnActiveOnePlaysItsSound) {
    std::vector<std::string> sounds;
    // The hook lambda captures nothing and therefore reaches the local vector through a static
    // pointer, which must be set before the hook is installed.
    static std::vector<std::string>* heard = nullptr;
    heard = &sounds;
    setSoundCallHook([](const char* line) { heard->emplace_back(line); });
    FMGimmickRecord r = placed(9);
    r.sound = 271;
    FMGimmick& g = make(r);
    g.active = false;
    EXPECT_TRUE(g.activate());
    EXPECT_EQ(states->requestCount("requestMix"), 0);
    EXPECT_TRUE(sounds.empty());
    g.active = true;
    EXPECT_TRUE(g.activate());
    EXPECT_EQ(states->requestCount("requestMix"), 1);
    // Comparing the whole vector proves that the sound was played once only, and not by the
    // inactive attempt before it.
    EXPECT_EQ(sounds, std::vector<std::string>{"playSe 271"});
    // The hook comes off first: a sound between the two lines would otherwise go through a null
    // pointer. Left installed, it would write to a vector that ends with this test.
    setSoundCallHook(nullptr);
    heard = nullptr;
}

// Kinds 22, 23 and 66 all make the barrels request, yet only kind 22 asks for achievement 20, so
// the request alone does not decide it.
TEST_F(ActivateTest, BarrelsAskForTheirAchievementOnEveryActivation) {
    struct Case {
        std::int32_t kind;
        bool asks;
    };
    for (const Case c : {Case{22, true}, Case{23, false}, Case{66, false}}) {
        SCOPED_TRACE(c.kind);
        FMGimmick& g = make(placed(c.kind));
        for (int i = 0; i < 3; ++i) {
            // Cleared ahead of each activation, so an unlock seen afterwards belongs to that
            // activation. It shows that the gimmick does not remember having asked before.
            AchievementBridge::clearUnlocked();
            EXPECT_TRUE(g.activate());
            EXPECT_EQ(AchievementBridge::isUnlocked(20), c.asks) << "activation " << i;
        }
        // Three activations give three requests; the count holds for each kind because the states
        // are renewed at the end of every pass.
        EXPECT_EQ(states->requestCount("requestGimmickBarrels"), 3);
        freshStates();
    }
}

// The shop finds its person by the id in parameter 0. One gimmick serves all rows, and only the
// person changes, so the conditions are evidently read at each activation and not once at set-up.
TEST_F(ActivateTest, AShopNeedsAnActiveShownPersonOutsideTheEventBrain) {
    constexpr std::int32_t kPerson = 70;
    FMGimmickRecord r = placed(10);
    setParamsA(r, {kPerson, 0, 0, 0, 0});
    FMGimmick& shop = make(r);
    shop.activate();
    EXPECT_EQ(states->requestCount("requestShop"), 0) << "no person";
    auto* person = vantor::newObject<FMNpc>(kPerson, kMotionFWait, kBrainKindNpc, 0, -1, nullptr);
    ASSERT_NE(person, nullptr);
    characters().addPerson(person);
    struct Case {
        const char* what;
        std::uint8_t active;
        std::int32_t fadeState;
        std::int32_t brainKind;
        bool asks;
    };
    // Each refusing row differs from the first in a single field, which proves that each condition
    // is enough on its own to stop the request.
    const Case cases[] = {
        {"active and shown", 1, 0, kBrainKindNpc, true},
        {"not active", 0, 0, kBrainKindNpc, false},
        {"faded for the camera", 1, 2, kBrainKindNpc, false},
        {"in an event", 1, 0, kBrainKindEvent, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshStates();
        // All three fields are written on every pass, so nothing carries over from the row before.
        person->active = c.active;
        person->fadeState = c.fadeState;
        person->brainKind = c.brainKind;
        shop.activate();
        EXPECT_EQ(states->requestCount("requestShop"), c.asks ? 1 : 0);
        if (c.asks) {
            EXPECT_EQ(states->lastRequest("requestShop")->args, std::vector<std::int32_t>{kPerson});
        }
    }
}

// Goes through three stages with one gimmick: no symbol on the map, a symbol without a brain, and
// a symbol with one. Nothing is set up again in between, so the symbol and its encounter are
// looked up at the moment of activation.
TEST_F(ActivateTest, AForcedEncounterNeedsItsSymbolAndTakesItsBrainsEncounter) {
    constexpr std::int32_t kSymbol = 5;
    FMGimmickRecord r = placed(31);
    setParamsA(r, {kSymbol, 0, 0, 0, 0});
    FMGimmick& g = make(r);
    states->pushNormal();  // the request is refused over an empty stack
    g.activate();
    EXPECT_EQ(states->requestCount("requestGimmickForceEncount"), 0) << "no symbol";
    // The id 5 matches parameter 0 of the gimmick, which is how the symbol is found. The 400 it is
    // built with returns as the second recorded argument.
    auto* symbol = vantor::newObject<FMEnemy>(kSymbol, 400, 400);
    ASSERT_NE(symbol, nullptr);
    characters().addEnemy(symbol);
    g.activate();
    // Stops here on a wrong count, because the next check reads through the pointer to the last
    // request.
    ASSERT_EQ(states->requestCount("requestGimmickForceEncount"), 1);
    EXPECT_EQ(states->lastRequest("requestGimmickForceEncount")->args,
              (std::vector<std::int32_t>{kId, 400, kSymbol, -1, 0}))
        << "no brain: -1";
    states->popTop();  // the forced encounter it pushed would refuse the next one
    auto* symbolBrain = vantor::newObject<GimmickTestBrain>(symbol);
    ASSERT_NE(symbolBrain, nullptr);
    // Set to a value other than -1, so the fourth argument changes from -1 to 77 only if it was
    // taken from the brain.
    symbolBrain->encounter = 77;
    symbol->adoptBrain(symbolBrain);
    g.activate();
    EXPECT_EQ(states->lastRequest("requestGimmickForceEncount")->args,
              (std::vector<std::int32_t>{kId, 400, kSymbol, 77, 0}));
}

}  // namespace
}  // namespace fm_gimmick_activate_test
