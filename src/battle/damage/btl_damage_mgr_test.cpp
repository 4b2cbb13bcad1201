// The damage manager's set-up of an action (the entries, targeting and targets of each action
// kind) and the target modes of its hits.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "app/memory/random.h"
#include "battle/damage/btl_damage_mgr_test_support.h"
#include "data/items/recipe_table.h"

namespace btl_damage_mgr_setup_test {
namespace {

using btl_damage_mgr_test::DamageMgr;
using btl_damage_mgr_test::kColumnSkill;
using btl_damage_mgr_test::Kinds;
using btl_damage_mgr_test::kindsOf;
using btl_damage_mgr_test::kNobody;
using btl_damage_mgr_test::kSkill;
using btl_damage_mgr_test::ProbeChara;
using btl_damage_test::DamageChara;
using btl_damage_test::makeEntry;

// ---- Set-up --------------------------------------------------------------------------------

TEST_F(DamageMgr, ASkillTakesTheColumnsTargetingAndEntriesElseTheTables) {
    // The probe answers a column for kColumnSkill only; for kSkill it returns -1, which sends the
    // set-up to the lent table record.
    ProbeChara& user = probe(kBtlCharaParty);
    user.columnRecord.type = 3;
    user.columnRecord.range = 1;
    user.columnRecord.summaryFlag = 0;
    user.columnEntries = {makeEntry(23, 40, 40), makeEntry(44, 1, 1)};
    lendTable(2, 3, 1, {0, -1, 10, 20, 0, 0}, {55, -1, 5, 5, 2, 2});
    DamageChara& other = make(kBtlCharaMonster);
    battle.targets.list = {&t, &other};
    struct Row {
        std::int32_t skill;
        std::int32_t side, area, selector;
        std::vector<std::int32_t> kinds;
        std::vector<BtlChara*> targets;
    };
    // type, range and summaryFlag become side, area and selector. The numbers differ between the
    // two sources, so a row read from the wrong one shows at once.
    const Row rows[] = {
        {kColumnSkill, 3, 1, 0, {23, 44}, {&t, &other}},
        {kSkill, 2, 3, 1, {0, 55}, {&t, &other}},
    };
    for (const Row& row : rows) {
        // Leftovers of an earlier action, which the set-up must replace rather than add to.
        battle.damage.entries = {makeEntry(99, 1, 1)};
        battle.damage.targets = {&ally};
        BtlHitRecord& r = user.hitRecord;
        r = BtlHitRecord{};
        r.actionKind = 0;
        r.actionId = row.skill;
        r.attackerId = user.id;
        r.targetId = t.id;
        battle.damage.setupAction(r);
        const SkillTargetSpec& spec = battle.damage.targeting;
        EXPECT_EQ(spec.side, row.side) << row.skill;
        EXPECT_EQ(spec.area, row.area) << row.skill;
        EXPECT_EQ(spec.selector, row.selector) << row.skill;
        EXPECT_EQ(kindsOf(battle.damage.entries), row.kinds) << row.skill;
        EXPECT_EQ(battle.damage.targets, row.targets) << row.skill;
    }
    // Area 0 keeps the target alone.
    lendTable(2, 0, 1, {0, -1, 10, 20, 0, 0});
    battle.damage.setupAction(prepare(0, kSkill, {}));
    EXPECT_EQ(battle.damage.targets, std::vector<BtlChara*>{&t});
}

TEST_F(DamageMgr, AnItemTakesItsEntriesAndTargetingFromTheUseOfItsInstance) {
    vantor::ItemData& data = itemRows(0);
    data.items.resize(153);
    data.effects.resize(40);
    // The item's own effect, and the one its use 2 puts in its place.
    data.effects[5].actTag = 0;
    data.effects[5].min_1 = data.effects[5].max_1 = 12;
    data.effects[32].actTag = 7;
    data.effects[32].actTag2 = 5;
    vantor::RecipeRecord recipe{};
    recipe.product = 152;
    recipe.category = 1;
    recipe.targetSide = 1;
    recipe.targetRange = 3;
    vantor::setRecipeRecordsForTest(&recipe, 1);
    // The instance the attacker is using names effect row 5 in its first slot, and the set-up
    // finds the entries through it.
    a.usedItem.itemId = 152;
    a.usedItem.effects[0] = 5;
    struct Row {
        std::int32_t use;
        Kinds kinds;
        std::int32_t area, firstMin;
    };
    // Use 9 leaves the instance's own effect, kinds 0 and -1 with min 12, and the recipe's range 3
    // as the area. Use 2 takes effect row 32 instead, kinds 7 and 5, and drops the area to 0,
    // while the side stays the recipe's 1.
    for (const Row& row : {Row{9, {0, -1}, 3, 12}, Row{2, {7, 5}, 0, -1}}) {
        BtlHitRecord& r = prepare(1, 152, {makeEntry(99, 1, 1)});
        r.itemUse = row.use;
        battle.damage.setupAction(r);
        EXPECT_EQ(kindsOf(battle.damage.entries), row.kinds) << "use " << row.use;
        EXPECT_EQ(battle.damage.targeting.side, 1) << "use " << row.use;
        EXPECT_EQ(battle.damage.targeting.area, row.area) << "use " << row.use;
        EXPECT_EQ(battle.damage.entries[0].min, row.firstMin) << "use " << row.use;
    }
}

TEST_F(DamageMgr, AFieldActTakesItsRowAndClearsEveryListedTargetsAvoidResult) {
    DamageChara& other = make(kBtlCharaMonster);
    for (std::int32_t number : {0, 11, 22, 35}) {
        battle.targets.list = {&a, &ally, &t, &other};
        for (BtlChara* c : battle.targets.list) c->marks.avoidResult = 1;
        // Set to other values first, since a field act is expected to target side 2, area 3,
        // selector 0 whatever was there.
        battle.damage.targeting = {1, 0, 2};
        battle.damage.entries = {makeEntry(99, 1, 1)};
        battle.damage.setupAction(fieldAct(number));
        const SkillTargetSpec& spec = battle.damage.targeting;
        EXPECT_EQ(std::vector<std::int32_t>({spec.side, spec.area, spec.selector}),
                  std::vector<std::int32_t>({2, 3, 0}));
        const vantor::FieldEffectRecord* row = vantor::fieldEffectRecord(number);
        ASSERT_NE(row, nullptr);
        ASSERT_EQ(battle.damage.entries.size(), 2u) << number;
        for (std::size_t i = 0; i < 2; ++i) {
            const ItemEffectEntry& e = battle.damage.entries[i];
            EXPECT_EQ(e.action, row->effects[i].kind) << number << " entry " << i;
            EXPECT_EQ(e.min, row->effects[i].min) << number << " entry " << i;
            EXPECT_EQ(e.side, row->sideFlags[i]) << number << " entry " << i;
            // The strength is 50 for both entries, whichever row was loaded.
            EXPECT_EQ(e.strength, 50) << number << " entry " << i;
        }
        // Party and monsters are taken together as listed, and the avoid results are wiped so that
        // one left from an earlier action does not carry over into this act.
        EXPECT_EQ(battle.damage.targets, battle.targets.list) << number;
        for (BtlChara* c : battle.targets.list) EXPECT_EQ(c->marks.avoidResult, 0) << number;
    }
    // Past the table the targeting stays; the entries hold nothing of the last action.
    battle.damage.targeting = {1, 3, 2};
    // Row 35 exists and 36 does not. Side 1 and selector 2 survive, but the entries go, so that a
    // hit has nothing old to apply.
    battle.damage.setupAction(fieldAct(36));
    EXPECT_EQ(battle.damage.targeting.side, 1);
    EXPECT_EQ(battle.damage.targeting.selector, 2);
    EXPECT_TRUE(battle.damage.entries.empty());
}

TEST_F(DamageMgr, AMissingTargetStopsTheSetUpExceptForAFieldAct) {
    for (std::int32_t kind : {0, 1, 2}) {
        BtlHitRecord& r = kind == 2 ? fieldAct(11) : prepare(kind, kSkill, {});
        r.targetId = kNobody;
        battle.damage.entries = {makeEntry(99, 1, 1)};
        battle.damage.targets = {&ally};
        battle.damage.setupAction(r);
        const bool loaded = kind == 2;
        // Kinds 0 and 1 leave before touching anything, so entry 99 and the old target are still
        // there. A field act has no single target to look up and loads its row, here kinds 0 and
        // -1.
        EXPECT_EQ(kindsOf(battle.damage.entries), (loaded ? Kinds{0, -1} : Kinds{99})) << kind;
        if (!loaded) {
            EXPECT_EQ(battle.damage.targets, std::vector<BtlChara*>{&ally}) << kind;
        }
    }
}

TEST_F(DamageMgr, StatusEntriesMoveByTheAttackersChanceLessTheTargetsReduction) {
    struct Row {
        std::int32_t chance, reduction, shift;
    };
    // The shift is chance minus reduction and may be negative. With 15 and 5 it is 10, so 20..30
    // becomes 30..40 and 40..50 becomes 50..60; with 0 and 7 the first entry falls to 13..23.
    for (const Row& row : {Row{15, 5, 10}, Row{0, 7, -7}, Row{6, 6, 0}, Row{9, 0, 9}}) {
        // The first five kinds are moved: both ends and one inside of 33 to 42, then 100 and 310.
        // The others stay, and nearly all are direct neighbours of a moved kind, which pins the
        // edges of the range and of the single kinds.
        for (std::int32_t kind : {33, 36, 42, 100, 310, 0, 32, 43, 99, 101, 311}) {
            lendTable(2, 0, 2, {kind, -1, 20, 30, 1, 1}, {kind, -1, 40, 50, 1, 1});
            a.set(BtlChara::kStatusChance, row.chance);
            // Without this the reductions given in earlier rounds would still stand in this one.
            t.acts.clear();
            if (row.reduction != 0) t.give(137, row.reduction);
            battle.damage.setupAction(prepare(0, kSkill, {}));
            const bool status = (kind >= 33 && kind <= 42) || kind == 100 || kind == 310;
            const std::int32_t shift = status ? row.shift : 0;
            const auto& e = battle.damage.entries;
            ASSERT_EQ(e.size(), 2u);
            EXPECT_EQ(std::vector<std::int32_t>({e[0].min, e[0].max, e[1].min, e[1].max}),
                      std::vector<std::int32_t>({20 + shift, 30 + shift, 40 + shift, 50 + shift}))
                << "kind " << kind << " chance " << row.chance;
            EXPECT_EQ(e[0].min2, 1) << kind;
        }
    }
}

TEST_F(DamageMgr, Status29NarrowsTheAreaToTheTargetAlone) {
    DamageChara& other = make(kBtlCharaMonster);
    battle.targets.list = {&t, &other};
    lendTable(2, 3, 2, {0, -1, 10, 10, 0, 0});
    battle.damage.setupAction(prepare(0, kSkill, {}));
    EXPECT_EQ(battle.damage.targeting.area, 3);
    EXPECT_EQ(battle.damage.targets.size(), 2u);
    // The record still says area 3 and the list still holds both monsters; the status on the
    // attacker is the only change between the two set-ups.
    a.addStatus(29, 1, 0, 0);
    battle.damage.setupAction(prepare(0, kSkill, {}));
    EXPECT_EQ(battle.damage.targeting.area, 0);
    EXPECT_EQ(battle.damage.targets, std::vector<BtlChara*>{&t});
}

// ---- Target modes --------------------------------------------------------------------------

TEST_F(DamageMgr, EachTargetModeReachesItsTargets) {
    ProbeChara& p1 = probe(kBtlCharaMonster);
    ProbeChara& p2 = probe(kBtlCharaMonster);
    ProbeChara& p3 = probe(kBtlCharaMonster);
    using Seen = std::vector<std::pair<std::int32_t, std::int32_t>>;
    struct Row {
        std::int32_t mode;
        std::vector<BtlChara*> list;
        BtlChara* current;
        Seen seen;
        std::int32_t done;
    };
    // Each seen pair is a target's id and the targetsDone read while it was being hit. The count
    // goes up before the target is worked on, so the first one sees 1. Modes 0 and 2 walk the list
    // in order; mode 1 takes only the current target and counts nothing. Mode 3 with an empty
    // list, and modes 4 and -1, reach nobody.
    const Row rows[] = {
        {0, {&p1, &p2, &p3}, &p3, {{p1.id, 1}, {p2.id, 2}, {p3.id, 3}}, 3},
        {2, {&p3, &p1}, nullptr, {{p3.id, 1}, {p1.id, 2}}, 2},
        {0, {}, &p1, {}, 0},
        {1, {&p1, &p2}, &p3, {{p3.id, 0}}, 0},
        {1, {&p1, &p2}, nullptr, {}, 0},
        {3, {}, &p1, {}, 0},
        {4, {&p1, &p2}, &p1, {}, 0},
        {-1, {&p1, &p2}, &p1, {}, 0},
    };
    for (const Row& row : rows) {
        BtlHitRecord& r = prepare(0, kSkill, {makeEntry(-1, 0, 0)});
        r.targetMode = row.mode;
        r.hitEffect = 1;
        battle.damage.targets = row.list;
        battle.charas->target = row.current;
        // A stale count; the hit must end with its own number, which is 0 for the modes that reach
        // nobody or do not count.
        battle.damage.targetsDone = 77;
        seen.clear();
        battle.calls.clear();
        battle.damage.hit(r);
        EXPECT_EQ(seen, row.seen) << "mode " << row.mode;
        EXPECT_EQ(hitEffects().size(), row.seen.size()) << "mode " << row.mode;
        EXPECT_EQ(battle.damage.targetsDone, row.done) << "mode " << row.mode;
    }
    battle.charas->target = nullptr;
}

TEST_F(DamageMgr, Mode3DrawsOneTargetAnewEachHit) {
    ProbeChara& p1 = probe(kBtlCharaMonster);
    ProbeChara& p2 = probe(kBtlCharaMonster);
    ProbeChara& p3 = probe(kBtlCharaMonster);
    const std::vector<BtlChara*> list = {&p1, &p2, &p3};
    constexpr std::int32_t kHits = 12;
    // The same seed is set twice: first the expected draws are made directly, then the manager
    // makes its own. The lists are expected to agree with one draw per hit; any further draw in
    // between would shift the sequence.
    win32::srand(7);
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < kHits; ++i)
        expected.push_back(list[static_cast<std::size_t>(vantor::randomIntRange(0, 2))]->id);
    win32::srand(7);
    BtlHitRecord& r = prepare(0, kSkill, {makeEntry(-1, 0, 0)}, kHits);
    r.targetMode = 3;
    battle.damage.targets = list;
    for (std::int32_t i = 0; i < kHits; ++i) {
        r.hitCount = i;
        battle.damage.hit(r);
    }
    std::vector<std::int32_t> got;
    for (const auto& [id, done] : seen) got.push_back(id);
    EXPECT_EQ(got, expected);
    // A single draw kept for all hits would give one id; several ids show that the target is drawn
    // anew.
    EXPECT_GT(std::set<std::int32_t>(got.begin(), got.end()).size(), 1u);
}

TEST_F(DamageMgr, AHitWhoseAttackerIsGoneResolvesNothing) {
    DamageChara& boss = make(kBtlCharaMonster);
    // Target, entry, hit effect and HUD value are all set, so that a hit going on without its
    // attacker would leave a trace in one of the checks below.
    BtlHitRecord& r = boss.hitRecord;
    r.manager = &battle.damage;
    r.attackerId = kNobody;
    r.hitsDeclared = 1;
    r.hitEffect = 1;
    r.hudValue = 5;
    battle.damage.entries = {makeEntry(2, 10, 10)};
    battle.damage.targets = {&t};
    battle.damage.hit(r);
    EXPECT_EQ(hpLost(t), 0);
    EXPECT_TRUE(hitEffects().empty());
    EXPECT_TRUE(battle.hud.message()->shown.empty());
}

TEST_F(DamageMgr, TheReaimFlagReloadsEntriesAndTargetsOnEveryHitOfASkill) {
    DamageChara& other = make(kBtlCharaMonster);
    // The lent row has kind 2 where the prepared entry is -1, so the kinds tell whether the hit
    // loaded it.
    lendTable(2, 3, 2, {2, -1, 10, 10, 0, 0});
    for (std::int32_t flag : {0, 1, 2}) {
        for (std::int32_t kind : {0, 1}) {
            battle.damage.hits = 0;
            BtlHitRecord& r = prepare(kind, kSkill, {makeEntry(-1, 0, 0)}, 2);
            battle.damage.targets = {&ally};
            battle.values().reaimFlag = flag;
            // Either nonzero flag works, but only for a skill (kind 0); an item keeps its prepared
            // entry and target.
            const bool reaims = flag != 0 && kind == 0;
            battle.targets.list = {&t};
            battle.damage.hit(r);
            EXPECT_EQ(kindsOf(battle.damage.entries), (reaims ? Kinds{2, -1} : Kinds{-1}))
                << flag << " " << kind;
            // Changing the list between the hits shows that the targets are taken again on the
            // second hit, not only on the first.
            battle.targets.list = {&other, &t};
            r.hitCount = 1;
            battle.damage.hit(r);
            EXPECT_EQ(battle.damage.targets,
                      reaims ? battle.targets.list : std::vector<BtlChara*>{&ally})
                << flag << " " << kind;
        }
    }
    battle.values().reaimFlag = 0;
}

}  // namespace
}  // namespace btl_damage_mgr_setup_test
