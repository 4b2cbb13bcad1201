// Reward bundles: every entry kind's effect in one table, the parameter guards, the heal sums
// after each entry, nested bundles and their cycle guard, the level cap rise, the gift boxes, and
// the table read from XML text, from a file and from the sample data, and the log's storage
// freed at release.
#include "save/achievement/reward_bundles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "data/items/item_records.h"
#include "data/items/item_services_test_support.h"
#include "data/party/party_member.h"
#include "data/tables/level_tables.h"
#include "data/tables/tag_converters.h"
#include "save/achievement/achievement_bridge.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/reward_services.h"
#include "save/state/bonus_state.h"
#include "save/state/event_state.h"
#include "save/state/seam_call_log.h"
#include "save/state/user_data_item.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_money.h"
#include "save/state/user_data_party.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/known_answer.h"

namespace {

using vantor::ItemInstance;
using vantor::PartyMember;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::ScopedItemServices;

// Items of the small store: a plain item and one of a container-only base kind.
constexpr std::int32_t kRewardPlainItem = 10;
// SetUp gives this item base kind 7 and the plain one base kind 3. The gift test relies on that
// difference when the container is full: the plain item overflows and this one is stored nowhere.
constexpr std::int32_t kRewardContainerItem = 11;
// A book id. The recipe entry in the kind table raises its knowledge to the entry's second
// parameter, 2, while a gift raises it to 3, so the two paths can be told apart.
constexpr std::int32_t kRewardBook = 4;

// Stands in for the reward services. What a gift contains comes from items and giftBooks, whatever
// the template number, and the calls are kept in templates and gimmickRefreshes for the tests to
// read. Fixture SetUp and TearDown clear none of these four members, so they build up over a test
// that calls both by hand.
class RewardRecordingServices : public RewardServices {
public:
    bool giveTemplateItem(std::int32_t id, std::vector<ItemInstance>& list,
                          std::vector<std::int32_t>& books) override {
        // The id is noted before the range check, so refused templates show up too: the gift test
        // expects 3, 4 and 78 here although 78 gives nothing.
        templates.push_back(id);
        // Templates 0..77 exist. For another id the lists stay untouched and the caller is told
        // false.
        if (id < 0 || id > 77) return false;
        // Both output lists are appended to, not cleared first; the caller decides what they start
        // with.
        for (const std::int32_t item : items) list.emplace_back(item);
        books.insert(books.end(), giftBooks.begin(), giftBooks.end());
        return true;
    }
    void refreshAllGimmicks() override { ++gimmickRefreshes; }

    std::vector<std::int32_t> items;
    std::vector<std::int32_t> giftBooks;
    std::vector<std::int32_t> templates;
    std::int32_t gimmickRefreshes = 0;
};

// Builds one entry. Parameters left out stay -1, as in a default BonusEntry, so they look like
// parameters the file did not give.
BonusEntry rewardEntry(std::int32_t kind, std::int32_t p1 = -1, std::int32_t p2 = -1,
                       std::int32_t p3 = -1) {
    BonusEntry entry;
    entry.kind = kind;
    entry.prm[0] = p1;
    entry.prm[1] = p2;
    entry.prm[2] = p3;
    return entry;
}

// Gives each test an empty item, party, money and event state, a table of 93 blank bundles and a
// worn-down player. The table-driven tests also call TearDown and SetUp themselves between cases,
// so the two must stay repeatable as a pair.
class RewardBundlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        // The records are indexed by item id, so the vector must be sized before the two records
        // below are written.
        items.resize(947);
        items[kRewardPlainItem].base = 3;
        items[kRewardContainerItem].base = 7;
        AchievementManager::instance().suppressed = true;
        AchievementBridge::resetForTests();
        installPartySaveServices();
        // The services object is a member of the fixture and only its address is handed over;
        // TearDown passes null again before the object is destroyed.
        setRewardServices(&services);
        resetEventProgress();
        resetMoney();
        resetBonus();
        resetKnowledge();
        resetItemBlock();
        resetPartyState();
        clearAchievementRecords();
        clearAppliedBonuses();
        clearSeamCalls();
        releaseBonusTable();
        // Rows made by resize hold five entries of kind -1, so a bundle that no test fills in
        // changes nothing when applied.
        bonusTable().resize(kBonusBundles);
        // Fetched after the party reset and again on each SetUp, so a test reads the pointer only
        // after the last reset.
        player = getPartyData(getPlayerCharaId());
        ASSERT_NE(player, nullptr);
        // A sturdy player character, worn down.
        player->params[vantor::partyBaseParam(0)] = 500;
        player->params[vantor::partyBaseParam(1)] = 300;
        // The final maxima are computed from the base values, so this comes after both base writes
        // and before HP and MP are set. HP 1 of 500 and MP 0 of 300 then leave room for the heals
        // the tests add up, such as 50 HP.
        player->recalcParams();
        player->setHp(1);
        player->setMp(0);
    }
    void TearDown() override {
        releaseBonusTable();
        clearAppliedBonuses();
        clearSeamCalls();
        resetBonus();
        resetPartyState();
        resetItemBlock();
        resetKnowledge();
        resetMoney();
        resetEventProgress();
        clearAchievementRecords();
        setRewardServices(nullptr);
        uninstallPartySaveServices();
        AchievementBridge::resetForTests();
        AchievementManager::destroy();
        vantor::ItemData::destroy();
    }

    // Replaces row n completely: entries from an earlier call are gone and positions not given
    // keep kind -1. Entries past the fifth are dropped. n is not checked, so the table must
    // already have a row n.
    static void setBundle(std::int32_t n, std::vector<BonusEntry> entries) {
        BonusRow& row = bonusTable()[static_cast<std::size_t>(n)];
        row = BonusRow();
        for (std::size_t e = 0; e < entries.size() && e < kBonusBundleEntries; ++e)
            row.entries[e] = entries[e];
    }

    RewardRecordingServices services;
    RecordingItemServices itemServices;
    // Declared after itemServices because it refers to it: members are destroyed in reverse order,
    // so the scope ends while the services still exist. It covers SetUp, the test body and
    // TearDown.
    ScopedItemServices itemScope{itemServices};
    PartyMember* player = nullptr;
};

// What the entries change, for the kinds that change nothing.
struct RewardSnapshot {
    // The party's bonus values at their own indices, followed by the battle and mix experience
    // bonuses. Those two go last so that value i stays at position i.
    std::vector<std::int32_t> bonus;
    // The mix skill byte first, then the collect time bytes.
    std::vector<std::uint8_t> bonusBlock;
    std::int32_t money = 0;
    std::int32_t basketCapacity = 0;
    std::int32_t containerUsed = 0;
    std::int32_t ghostUsed = 0;
    std::size_t unlocked = 0;
    // Flag 40 is the one event flag watched, so entries that touch flags use that number. Event
    // marks are not part of the snapshot.
    std::int32_t flag40 = 0;

    // Copies the values out of the live state, so a snapshot does not change when a bundle is
    // applied later.
    static RewardSnapshot take() {
        RewardSnapshot s;
        const PartyValuesBlock& values = userDataPartyValues();
        s.bonus.assign(std::begin(values.bonus), std::end(values.bonus));
        const BonusBlock& block = userDataBonus();
        s.bonusBlock.push_back(block.bonusSkill);
        s.bonusBlock.insert(s.bonusBlock.end(), std::begin(block.collectTimeBonus),
                            std::end(block.collectTimeBonus));
        s.bonus.push_back(block.battleExpBonus);
        s.bonus.push_back(block.mixExpBonus);
        s.money = getMoney();
        s.basketCapacity = vantor::itemBasket().capacity();
        s.containerUsed = vantor::itemContainer().usedCount();
        s.ghostUsed = vantor::itemBoxGhost().usedCount();
        s.unlocked = AchievementBridge::unlocked().size();
        s.flag40 = getEventFlag(40);
        return s;
    }
    // Compares all the fields above, so a field added to the snapshot is automatically part of the
    // check that nothing changed.
    bool operator==(const RewardSnapshot&) const = default;
};

// One entry to apply and how to judge it. prepare sets up state before the snapshot is taken;
// check receives that snapshot after the bundle has been applied and compares it with the live
// state.
struct RewardKindCase {
    std::int32_t kind;
    std::int32_t p1, p2, p3;
    std::function<void()> prepare;  // may be empty
    std::function<void(const RewardSnapshot&)> check;
};

void rewardExpectUnchanged(const RewardSnapshot& before) {
    EXPECT_TRUE(RewardSnapshot::take() == before);
}

// Only bonus value i moved, by v.
std::function<void(const RewardSnapshot&)> rewardExpectBonusValue(std::int32_t i, std::int32_t v) {
    // i and v are captured by value because the returned function runs long after this call has
    // ended.
    return [i, v](const RewardSnapshot& before) {
        RewardSnapshot expected = before;
        // The whole vector is compared, not just value i, so an entry that also moved a
        // neighbouring value or an experience bonus fails here. Money, boxes and the bonus block
        // are not compared.
        expected.bonus[static_cast<std::size_t>(i)] += v;
        EXPECT_EQ(RewardSnapshot::take().bonus, expected.bonus);
    };
}

// Applies each kind alone as bundle 0 in a freshly reset fixture. Kinds that simply raise one
// bonus value are generated by a loop, the others are listed by hand, and the final count makes
// sure that no kind was left out.
TEST_F(RewardBundlesTest, EveryEntryKindHasItsEffect) {
    // Bundles 1 and 2 are what kind 8 applies.
    setBundle(1, {rewardEntry(kBonusGetMoney, 5)});
    setBundle(2, {rewardEntry(kBonusGetExp, 3)});
    services.items = {kRewardPlainItem};
    services.giftBooks = {kRewardBook};

    // Not const, because the loop below appends the kinds that follow a common rule.
    std::vector<RewardKindCase> cases = {
        {kBonusGetMoney,
         500,
         -1,
         -1,
         {},
         [](const RewardSnapshot& b) { EXPECT_EQ(getMoney(), b.money + 500); }},
        {kBonusEventTagOn,
         30,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_TRUE(isEventExecuted(30)); }},
        {kBonusEventTagOff, 30, -1, -1, [] { setEventExecuted(30, true); },
         [](const RewardSnapshot&) { EXPECT_FALSE(isEventExecuted(30)); }},
        {kBonusEventFlagOn,
         40,
         7,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getEventFlag(40), 7); }},
        {kBonusEventFlagAdd, 40, 3, -1, [] { setEventFlagSilently(40, 7); },
         [](const RewardSnapshot&) { EXPECT_EQ(getEventFlag(40), 10); }},
        {kBonusGetTrophy,
         12,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) {
             EXPECT_EQ(AchievementBridge::unlocked(), std::vector<std::int32_t>{12});
         }},
        {kBonusGetExp,
         50,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBattleExpBonus(), 50); }},
        {kBonusGetMixExp,
         60,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getMixExpBonus(), 60); }},
        {kBonusGetBonuses,
         1,
         -1,
         2,
         {},
         [](const RewardSnapshot& b) {
             // Parameters 1, -1, 2 apply bundle 1 (money 5) and bundle 2 (experience 3). The -1
             // between them is passed over without ending the list and without a log entry.
             EXPECT_EQ(getMoney(), b.money + 5);
             EXPECT_EQ(getBattleExpBonus(), 3);
             // Bundle 0 stands first because a bundle is logged when it is asked for, before its
             // entries run.
             EXPECT_EQ(appliedBonuses(), (std::vector<std::int32_t>{0, 1, 2}));
         }},
        {kBonusAddBasket,
         90,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(vantor::itemBasket().capacity(), 90); }},
        {kBonusAddWorkPoint, 5, 5, 5, {}, rewardExpectUnchanged},
        {kBonusGetAdvExpRate, 7, -1, -1, {}, rewardExpectBonusValue(1, 7)},
        {kBonusAddAdvLvLimit, 3, -1, -1, {}, rewardExpectBonusValue(2, 3)},
        {kBonusAddFriendPoint, 5, 5, 5, {}, rewardExpectUnchanged},
        {kBonusGetMixExpRate, 9, -1, -1, {}, rewardExpectBonusValue(3, 9)},
        {kBonusGetRecipe,
         kRewardBook,
         2,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBookKnowledge(kRewardBook), 2); }},
        {kBonusGetMixSkill,
         0,
         -1,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBonusByte(0), 1); }},
        {kBonusGetMixBonus, 0, 5, 5, {}, rewardExpectUnchanged},
        {kBonusAddMixSkillLevel,
         0,
         2,
         -1,
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBonusByte(0), 2); }},
        {kBonusAddStatusAll,
         3,
         -1,
         -1,
         {},
         [](const RewardSnapshot& b) {
             RewardSnapshot expected = b;
             // Values 4..13 are the ten that kinds 20..29 raise one by one, from HP to the
             // condition reduction, by the rule kind - 16.
             for (std::size_t i = 4; i <= 13; ++i) expected.bonus[i] += 3;
             EXPECT_EQ(RewardSnapshot::take().bonus, expected.bonus);
         }},
        {kBonusAddItemSlot, 5, 5, 5, {}, rewardExpectUnchanged},
        {kBonusReduceCollectTime,
         5,
         2,
         -1,
         {},
         [](const RewardSnapshot&) {
             for (std::int32_t i = 0; i < kCollectTimeBonuses; ++i)
                 EXPECT_EQ(userDataBonus().collectTimeBonus[i], i == 5 ? 2 : 0) << i;
         }},
        {kBonusReduceMoveTime, 5, 5, 5, {}, rewardExpectUnchanged},
        {kBonusRefreshGimmick,
         -1,
         -1,
         -1,
         {},
         [this](const RewardSnapshot&) { EXPECT_EQ(services.gimmickRefreshes, 1); }},
        {kBonusRecMoveFatigue, 4, -1, -1, {}, rewardExpectBonusValue(39, 4)},
        {kBonusAddSellCost, 5, -1, -1, {}, rewardExpectBonusValue(40, 5)},
        {kBonusReduceBuyCost, 6, -1, -1, {}, rewardExpectBonusValue(41, 6)},
        {kBonusGetGift,
         6,
         -1,
         -1,
         {},
         [this](const RewardSnapshot&) {
             // The services are not cleared between cases, so exactly one 6 also relies on this
             // being the only case that gives a gift. The gimmick refresh count of 1 above relies
             // on the same.
             EXPECT_EQ(services.templates, std::vector<std::int32_t>{6});
             EXPECT_EQ(vantor::itemContainer().countItemId(kRewardPlainItem), 1);
             EXPECT_EQ(getBookKnowledge(kRewardBook), 3);
         }},
        {kBonusGetExploreEquip, 5, 5, 5, {}, rewardExpectUnchanged},
        {kBonusInitAchievement, 100, -1, -1,
         [] {
             // Value, state and progress are all set away from their starting point first, so the
             // entry has something to reset.
             setAchievementValue(100, 0, 4);
             setAchievementState(100, kAchievementUnlocked);
             setAchievementProgress(100, 10000);
         },
         [](const RewardSnapshot&) {
             for (std::int32_t i = 0; i < 4; ++i) EXPECT_EQ(getAchievementValue(100, i), 0) << i;
         }},
        {-1, 5, 5, 5, {}, rewardExpectUnchanged},
    };
    // Kinds 20..51 each raise bonus value kind - 16.
    for (std::int32_t kind = kBonusAddStatusHp; kind <= kBonusAddDropRate; ++kind)
        cases.push_back({kind, 11, -1, -1, {}, rewardExpectBonusValue(kind - 16, 11)});

    // One mark per kind. The case of kind -1 has no mark, since it would index outside the vector.
    std::vector<bool> covered(kBonusEntryKinds, false);
    for (const RewardKindCase& c : cases) {
        // The name function returns null for -1, so the trace text is chosen here instead.
        SCOPED_TRACE(c.kind >= 0 ? bonusEntryKindName(c.kind) : "none");
        // Each case starts from a clean state. The framework has already run SetUp once and will
        // run TearDown after the body, so the order stays paired.
        TearDown();
        SetUp();
        // SetUp has just emptied the table, so the two bundles that kind 8 applies must be written
        // again for each case.
        setBundle(1, {rewardEntry(kBonusGetMoney, 5)});
        setBundle(2, {rewardEntry(kBonusGetExp, 3)});
        services.items = {kRewardPlainItem};
        services.giftBooks = {kRewardBook};
        setBundle(0, {rewardEntry(c.kind, c.p1, c.p2, c.p3)});
        // Runs after SetUp, which would wipe its changes, and before the snapshot, so that its
        // changes count as the starting state. Calling an empty std::function would throw, hence
        // the test.
        if (c.prepare) c.prepare();
        const RewardSnapshot before = RewardSnapshot::take();
        applyBonus(0);
        c.check(before);
        if (c.kind >= 0) covered[static_cast<std::size_t>(c.kind)] = true;
    }
    // Fails when a kind is added to the list, and kBonusEntryKinds raised, without a case for it.
    EXPECT_EQ(std::count(covered.begin(), covered.end(), false), 0);
}

// Runs entries with parameters at and beyond their limits, several per bundle where one must not
// disturb the next. The last case shows the wrap: value 40 takes 2147483647 and then 2, and the
// sum modulo 2^32 reads as -2147483647.
TEST_F(RewardBundlesTest, ParameterGuardsAndLimits) {
    struct GuardCase {
        const char* what;
        std::vector<BonusEntry> entries;
        std::function<void()> prepare;
        std::function<void(const RewardSnapshot&)> check;
    };
    const std::vector<GuardCase> cases = {
        {"negative experience adds nothing",
         {rewardEntry(kBonusGetExp, -5), rewardEntry(kBonusGetMixExp, -7)},
         {},
         rewardExpectUnchanged},
        {"collect time -1 adds to every byte",
         {rewardEntry(kBonusReduceCollectTime, -1, 3)},
         [] { userDataBonus().collectTimeBonus[7] = 1; },
         [](const RewardSnapshot&) {
             // Byte 7 starts at 1 and ends at 4 while the others go from 0 to 3, which shows that
             // the amount is added and not stored.
             for (std::int32_t i = 0; i < kCollectTimeBonuses; ++i)
                 EXPECT_EQ(userDataBonus().collectTimeBonus[i], i == 7 ? 4 : 3) << i;
         }},
        {"collect time takes the low byte",
         {rewardEntry(kBonusReduceCollectTime, 24, 0x102)},
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(userDataBonus().collectTimeBonus[24], 2); }},
        {"collect time outside -1 and 0..24 is ignored",
         {rewardEntry(kBonusReduceCollectTime, 25, 3), rewardEntry(kBonusReduceCollectTime, -2, 3),
          rewardEntry(kBonusReduceCollectTime, 1000000, 3)},
         {},
         rewardExpectUnchanged},
        {"mix skill stops at 4",
         {rewardEntry(kBonusGetMixSkill, 0), rewardEntry(kBonusGetMixSkill, 0)},
         [] { userDataBonus().bonusSkill = 3; },
         [](const RewardSnapshot&) { EXPECT_EQ(getBonusByte(0), 4); }},
        {"mix skill with another first parameter does nothing",
         {rewardEntry(kBonusGetMixSkill, 1), rewardEntry(kBonusAddMixSkillLevel, 2, 3)},
         {},
         rewardExpectUnchanged},
        {"mix skill levels stop at 4 however many",
         {rewardEntry(kBonusAddMixSkillLevel, 0, 2147483647)},
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBonusByte(0), 4); }},
        {"mix skill levels below 1 do nothing",
         {rewardEntry(kBonusAddMixSkillLevel, 0, 0), rewardEntry(kBonusAddMixSkillLevel, 0, -3)},
         {},
         rewardExpectUnchanged},
        {"trophies outside 0..44 are ignored",
         {rewardEntry(kBonusGetTrophy, -1), rewardEntry(kBonusGetTrophy, 45),
          rewardEntry(kBonusGetTrophy, 44)},
         {},
         [](const RewardSnapshot&) {
             // The refused numbers -1 and 45 come first, so 44 being unlocked also shows that a
             // refused entry does not stop the bundle.
             EXPECT_EQ(AchievementBridge::unlocked(), std::vector<std::int32_t>{44});
         }},
        {"achievement ids outside 0..1022 are ignored",
         {rewardEntry(kBonusInitAchievement, -1), rewardEntry(kBonusInitAchievement, 1023),
          rewardEntry(kBonusInitAchievement, 1022)},
         [] {
             // Achievement 0 is unlocked so that an id of -1 treated as 0 would show up as a reset
             // state.
             setAchievementState(0, kAchievementUnlocked);
             setAchievementState(1022, kAchievementUnlocked);
         },
         [](const RewardSnapshot&) {
             EXPECT_EQ(getAchievementState(0), kAchievementUnlocked);
             EXPECT_EQ(getAchievementState(1022), kAchievementOpen);
         }},
        {"the basket keeps a negative capacity out and holds at most its slots",
         {rewardEntry(kBonusAddBasket, -1), rewardEntry(kBonusAddBasket, 500)},
         {},
         [](const RewardSnapshot&) {
             // The -1 is refused and the 500 is cut down to the number of slots.
             EXPECT_EQ(vantor::itemBasket().capacity(), vantor::kBasketSlots);
         }},
        {"bonus values wrap as 32-bit words",
         {rewardEntry(kBonusAddSellCost, 2147483647), rewardEntry(kBonusAddSellCost, 2)},
         {},
         [](const RewardSnapshot&) { EXPECT_EQ(getBonusValue(40), -2147483647); }},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        setBundle(0, c.entries);
        // As in the kind table, this must sit between SetUp and the snapshot.
        if (c.prepare) c.prepare();
        const RewardSnapshot before = RewardSnapshot::take();
        applyBonus(0);
        c.check(before);
    }
}

// Separates two ways of doing nothing. Numbers -1 and 93 are out of range and leave no trace,
// while 50 is in range and is logged even though the table has been cut to 10 rows.
TEST_F(RewardBundlesTest, BundleNumbersOutsideTheTableDoNothing) {
    setBundle(0, {rewardEntry(kBonusGetMoney, 5)});
    const std::int32_t money = getMoney();
    applyBonus(-1);
    applyBonus(kBonusBundles);
    EXPECT_TRUE(appliedBonuses().empty());
    bonusTable().resize(10);
    applyBonus(50);  // in range, but no row
    EXPECT_EQ(getMoney(), money);
    EXPECT_EQ(appliedBonuses(), std::vector<std::int32_t>{50});
    // A single call is noted, so the two refused numbers did not reach the seam call log either.
    const std::vector<SeamCall> calls = seamCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].name, "applyBonus");
    EXPECT_EQ(calls[0].value, 50);
}

TEST_F(RewardBundlesTest, HealSumsApplyAfterEachOfTheFiveEntries) {
    // HP 10 on entry 1 heals 10 after each of the five steps; MP 4 on entry 3 after three.
    setBundle(
        0, {rewardEntry(kBonusAddStatusHp, 10), BonusEntry(), rewardEntry(kBonusAddStatusMp, 4)});
    applyBonus(0);
    // The heal sum is 10 from the first entry on and is applied after each of the five steps,
    // blank ones included: 1 + 50 = 51.
    EXPECT_EQ(player->getParam(0), 1 + 5 * 10);
    // The MP sum becomes 4 at the third entry, so it is applied after entries 3, 4 and 5: 12.
    EXPECT_EQ(player->getParam(1), 3 * 4);
    // The raised bonus values reach the player's maxima.
    EXPECT_EQ(player->getParam(vantor::partyFinalParam(0)), 510);
    // The base of 300 plus the bonus of 4; HP likewise goes from 500 to 510.
    EXPECT_EQ(player->getParam(vantor::partyFinalParam(1)), 304);

    // A second application starts from sums of 0 again.
    player->setHp(1);
    // An amount in the fifth entry is healed once. Sums left over from bundle 0 would have added
    // 10 HP per step on top of the 7.
    setBundle(1, {BonusEntry(), BonusEntry(), BonusEntry(), BonusEntry(),
                  rewardEntry(kBonusAddStatusHp, 7)});
    applyBonus(1);
    EXPECT_EQ(player->getParam(0), 1 + 7);
}

TEST_F(RewardBundlesTest, NestedBundlesCompleteWithTheirOwnSumsBeforeTheNextEntry) {
    // Bundle 1 heals 10 five times inside bundle 0's first entry; bundle 0's own sums stay 0.
    // Its last entry sets flag 40 before bundle 0's second entry adds to it.
    setBundle(1, {rewardEntry(kBonusAddStatusHp, 10), BonusEntry(), BonusEntry(), BonusEntry(),
                  rewardEntry(kBonusEventFlagOn, 40, 5)});
    setBundle(0,
              {rewardEntry(kBonusGetBonuses, 1, -1, -1), rewardEntry(kBonusEventFlagAdd, 40, 1)});
    applyBonus(0);
    // Bundle 1 sets the flag to 5 and bundle 0 then adds 1. If the second entry ran before the
    // nested bundle had finished, the flag would end at 5.
    EXPECT_EQ(getEventFlag(40), 6);
    // Only the nested bundle's five steps heal. If its sum of 10 carried over into bundle 0's
    // steps, HP would end above 51.
    EXPECT_EQ(player->getParam(0), 1 + 5 * 10);
    EXPECT_EQ(appliedBonuses(), (std::vector<std::int32_t>{0, 1}));
}

// Bundle 0 applies 1, which asks for 0 and for itself; both are still being applied and are
// skipped. Bundle 1 then gives 10 and bundle 0 gives 1, so the total is 11.
TEST_F(RewardBundlesTest, ABundleOnTheChainIsNotAppliedAgain) {
    setBundle(0, {rewardEntry(kBonusGetBonuses, 1, -1, -1), rewardEntry(kBonusGetMoney, 1)});
    setBundle(1, {rewardEntry(kBonusGetBonuses, 0, 1, -1), rewardEntry(kBonusGetMoney, 10)});
    const std::int32_t money = getMoney();
    applyBonus(0);
    EXPECT_EQ(getMoney(), money + 11);
    // The log holds what was asked for, so the two skipped requests appear as the second 0 and 1.
    EXPECT_EQ(appliedBonuses(), (std::vector<std::int32_t>{0, 1, 0, 1}));
    // The guard is released: the next unlock applies the bundles again.
    applyBonus(1);
    // Starting from bundle 1, bundle 0 runs inside it and gives 1, its request for 1 is skipped,
    // and bundle 1 gives 10: another 11.
    EXPECT_EQ(getMoney(), money + 22);
}

TEST_F(RewardBundlesTest, ReleaseAndClearFreeTheLogsStorage) {
    // The log fills while the game runs and its storage comes from the default heap: releasing
    // the table at shut-down, like clearing the log, must hand that storage back, not keep it.
    setBundle(0, {rewardEntry(kBonusGetMoney, 5)});
    // Both ways of dropping the log must free its storage, so the same steps run for each.
    const std::vector<std::function<void()>> releases = {&releaseBonusTable, &clearAppliedBonuses};
    for (const std::function<void()>& release : releases) {
        for (int i = 0; i < 3; ++i) applyBonus(0);
        // Makes sure there is storage to free, otherwise the capacity check below would prove
        // nothing.
        ASSERT_GE(appliedBonuses().capacity(), 3u);
        release();
        EXPECT_TRUE(appliedBonuses().empty());
        // A vector's clear() empties it but keeps its capacity, so this holds only when the
        // storage itself is given up.
        EXPECT_EQ(appliedBonuses().capacity(), 0u);
        // Releasing the table removed its rows, and setBundle needs row 0 to exist. After
        // clearAppliedBonuses the rows are still there and this changes nothing.
        bonusTable().resize(kBonusBundles);
        setBundle(0, {rewardEntry(kBonusGetMoney, 5)});
    }
}

// All members start at level 20 and the entry raises the cap by 5, to 25. Experience for level 23
// gives 23, for 27 stops at 25, and for 20 gives no rise.
TEST_F(RewardBundlesTest, AdvLvLimitLevelsTheRosterMembersThatCanRise) {
    struct LevelCase {
        std::int32_t member;
        std::int32_t expLevel;  // the level its experience reaches uncapped
        std::int32_t expected;  // its level after the cap rises by 5
        // Whether HP is back at its maximum afterwards, which happens only for a member that
        // gained a level.
        bool restored;
    };
    const LevelCase cases[] = {
        {1, 23, 23, true},   // rises
        {2, 27, 25, true},   // rises to the new cap
        {3, 20, 20, false},  // cannot rise
    };
    vantor::RosterWords& words = userDataParty().words;
    // Fills the whole roster with -1 first, so that only the three members placed below are in it.
    std::fill(std::begin(words.roster), std::end(words.roster), -1);
    for (std::size_t r = 0; r < std::size(cases); ++r) {
        const LevelCase& c = cases[r];
        words.roster[r] = c.member;
        PartyMember* member = getPartyData(c.member);
        ASSERT_NE(member, nullptr);
        member->params[vantor::partyBaseParam(0)] = 300;
        // Brings the maximum HP up to date with the base of 300. It must differ from the HP of 1
        // set below, or the restored check could not tell the two apart.
        member->recalcParams();
        member->level = 20;
        member->exp = vantor::partyExpForLevel(c.expLevel);
        member->setHp(1);
    }
    // A member outside the roster with experience to spare stays.
    PartyMember* outside = getPartyData(4);
    outside->level = 20;
    outside->exp = vantor::partyExpForLevel(30);

    setBundle(0, {rewardEntry(kBonusAddAdvLvLimit, 5)});
    applyBonus(0);
    EXPECT_EQ(getBonusValue(2), 5);
    for (const LevelCase& c : cases) {
        const PartyMember* member = getPartyData(c.member);
        EXPECT_EQ(member->level, c.expected) << c.member;
        // Compares two truth values, so it also fails when member 3, who did not rise, is healed.
        EXPECT_EQ(member->getParam(0) == member->getParam(vantor::partyFinalParam(0)), c.restored)
            << c.member;
    }
    EXPECT_EQ(outside->level, 20);
}

// Gives the same two items and two books three times: with room, with a full container, and
// through a template that is refused.
TEST_F(RewardBundlesTest, GiftItemsGoToTheContainerOrTheOverflowBox) {
    services.items = {kRewardPlainItem, kRewardContainerItem};
    services.giftBooks = {kRewardBook, 98};
    // Room in the container: both go there.
    giveGiftBundle(3);
    EXPECT_EQ(vantor::itemContainer().countItemId(kRewardPlainItem), 1);
    EXPECT_EQ(vantor::itemContainer().countItemId(kRewardContainerItem), 1);
    EXPECT_EQ(vantor::itemBoxGhost().usedCount(), 0);
    EXPECT_EQ(getBookKnowledge(kRewardBook), 3);
    EXPECT_EQ(getBookKnowledge(98), 3);

    // Full container: the plain item overflows, the container-only one is not stored.
    vantor::itemContainer().setCapacity(vantor::itemContainer().usedCount());
    ASSERT_EQ(vantor::itemContainer().freeSlots(), 0);
    giveGiftBundle(4);
    EXPECT_EQ(vantor::itemContainer().countItemId(kRewardPlainItem), 1);
    // Still 1 from the first gift: the second container-only item found no room and did not go to
    // the overflow box either, whose single item is checked next.
    EXPECT_EQ(vantor::itemContainer().countItemId(kRewardContainerItem), 1);
    ASSERT_EQ(vantor::itemBoxGhost().usedCount(), 1);
    EXPECT_EQ(vantor::itemBoxGhost().slots()[0].itemId, kRewardPlainItem);

    // An unknown template gives nothing.
    giveGiftBundle(78);
    // The services still hold both items, so an unchanged count shows that a refused template
    // stops the gift.
    EXPECT_EQ(vantor::itemBoxGhost().usedCount(), 1);
    EXPECT_EQ(services.templates, (std::vector<std::int32_t>{3, 4, 78}));
}

TEST(RewardEntryNames, NamesAndKindsMatch) {
    EXPECT_STREQ(bonusEntryKindName(kBonusGetMoney), "BonusEntry_GetMoney");
    // The file spells this name EIRTH. Names are matched exactly, so the spelling must stay as it
    // is.
    EXPECT_STREQ(bonusEntryKindName(kBonusReduceEarth), "BonusEntry_Reduce_EIRTH");
    EXPECT_STREQ(bonusEntryKindName(kBonusInitAchievement), "BonusEntry_Init_Achievement");
    EXPECT_EQ(bonusEntryKindName(-1), nullptr);
    EXPECT_EQ(bonusEntryKindName(kBonusEntryKinds), nullptr);
    // Turning each kind into its name and back also catches a name listed twice, since one name
    // can lead back to only one kind.
    for (std::int32_t kind = 0; kind < kBonusEntryKinds; ++kind)
        EXPECT_EQ(bonusEntryKindOf(bonusEntryKindName(kind)), kind);
    // An empty name, different letter case and a trailing space all count as unknown.
    EXPECT_EQ(bonusEntryKindOf(""), -1);
    EXPECT_EQ(bonusEntryKindOf("BonusEntry_getmoney"), -1);
    EXPECT_EQ(bonusEntryKindOf("BonusEntry_GetMoney "), -1);
}

// Loads the table through the real file path, with the test's own folder as the root.
class RewardTableLoadTest : public z64test::RootFolderTest {
protected:
    void TearDown() override {
        // The table outlives the fixture, so its rows are released here before the base class
        // cleans up.
        releaseBonusTable();
        z64test::RootFolderTest::TearDown();
    }
    // Writes the bytes unchanged and replaces an earlier file. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void writeTable(const std::string& text) {
        std::filesystem::create_directories(folder / "Saves" / "bonus");
        FILE* file = std::fopen((folder / kBonusTableFile).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
};

// Row A uses entries 1, 2 and 5 and leaves 3 and 4 out; it mixes plain numbers with a tag and has
// one unknown entry name. Row B has no text or message and only entry 3, which shows that entries
// keep their numbered position.
constexpr char kRewardTableXml[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Bonus>\n"
    "  <Row Name=\"BONUS_A\" Text=\"A text\" Message=\"A message\""
    " BonusEntry1=\"BonusEntry_GetMoney\" Entry1Prm1=\"500\""
    " BonusEntry2=\"BonusEntry_Get_Bonuses\" Entry2Prm1=\"BONUS_XG01_020\" Entry2Prm2=\"-1\""
    " Entry2Prm3=\"7\" BonusEntry5=\"BonusEntry_Nothing\" Entry5Prm1=\"3\" />\n"
    "  <Row Name=\"BONUS_B\" BonusEntry3=\"BonusEntry_Init_Achievement\" Entry3Prm1=\"12\" />\n"
    "</Bonus>\n";

TEST_F(RewardTableLoadTest, RowsConvertNamesAndParameters) {
    writeTable(kRewardTableXml);
    ASSERT_TRUE(loadBonusTable());
    const std::vector<BonusRow>& table = bonusTable();
    ASSERT_EQ(table.size(), 2u);
    const BonusRow& a = table[0];
    EXPECT_EQ(a.name, "BONUS_A");
    EXPECT_EQ(a.text, "A text");
    EXPECT_EQ(a.message, "A message");
    EXPECT_EQ(a.entries[0].kind, kBonusGetMoney);
    EXPECT_EQ(a.entries[0].prm[0], 500);
    // Entry1Prm2 is not in the row, so the parameter keeps its default of -1.
    EXPECT_EQ(a.entries[0].prm[1], -1);
    EXPECT_EQ(a.entries[1].kind, kBonusGetBonuses);
    EXPECT_EQ(a.entries[1].prm[0], 1);  // the tag's index
    EXPECT_EQ(a.entries[1].prm[1], -1);
    EXPECT_EQ(a.entries[1].prm[2], 7);
    EXPECT_EQ(a.entries[2].kind, -1);
    EXPECT_EQ(a.entries[4].kind, -1);  // not in the list
    // Parameters are converted even when the entry name is unknown, so a filled prm does not mean
    // there is an entry; kind decides that.
    EXPECT_EQ(a.entries[4].prm[0], 3);
    EXPECT_EQ(table[1].entries[2].kind, kBonusInitAchievement);
    EXPECT_EQ(table[1].text, "");

    // A second load replaces the rows.
    ASSERT_TRUE(loadBonusTable());
    // Two rows and not four: the old ones are emptied before reading.
    EXPECT_EQ(bonusTable().size(), 2u);
}

// Each case first loads a good table, so finding it empty afterwards shows that a failed load
// drops the old rows instead of keeping them.
TEST_F(RewardTableLoadTest, AMissingOrDamagedFileLeavesTheTableEmpty) {
    const struct {
        const char* what;
        const char* text;  // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not XML", "<Bonus><Row Name=\"x\"></Bonus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeTable(kRewardTableXml);
        ASSERT_TRUE(loadBonusTable());
        // A null text removes the file, while an empty string writes a file of zero bytes; both
        // must fail.
        if (c.text == nullptr) {
            std::filesystem::remove(folder / kBonusTableFile);
        } else {
            writeTable(c.text);
        }
        EXPECT_FALSE(loadBonusTable());
        EXPECT_TRUE(bonusTable().empty());
    }
}

TEST_F(RewardTableLoadTest, TheSampleDataLoadsItsNinetyThreeBundles) {
    std::filesystem::create_directories(folder / "Saves" / "bonus");
    std::filesystem::copy_file(z64test::sourceRoot() / "sample-data" / kBonusTableFile,
                               folder / kBonusTableFile);
    ASSERT_TRUE(loadBonusTable());
    const std::vector<BonusRow>& table = bonusTable();
    // One row for each number applyBonus accepts, 0..92.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kBonusBundles));
    std::int32_t entries = 0;
    for (std::size_t n = 0; n < table.size(); ++n) {
        // The achievement table names bundles 0..91 by tag; their rows carry those names.
        if (n < 92) {
            // A tag elsewhere turns into a bundle number through this converter, so a row moved in
            // the file would make that tag apply a different bundle.
            EXPECT_EQ(vantor::bonusTagToIndex(table[n].name.c_str()), static_cast<std::int32_t>(n))
                << table[n].name;
        }
        // Counts the entries with a known kind; blank and unrecognised ones have kind -1.
        for (const BonusEntry& entry : table[n].entries) entries += entry.kind >= 0 ? 1 : 0;
        EXPECT_GE(table[n].entries[0].kind, 0) << n;
    }
    // Each of the 93 rows has a first entry, so a larger total means that at least one bundle uses
    // a further entry.
    EXPECT_GT(entries, 93);
}

}  // namespace
