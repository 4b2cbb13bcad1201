// The damage manager's hits on each target: the downed and side tests, avoided targets, last-hit
// kinds, and what a hit leaves on the HUD and the attacker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/damage/btl_damage.h"
#include "battle/damage/btl_damage_mgr_test_support.h"
#include "data/kinds/effect_kind_table.h"
#include "data/tables/skill_data.h"

namespace btl_damage_mgr_hit_test {
namespace {

using btl_damage_mgr_test::DamageMgr;
using btl_damage_mgr_test::kSkill;
using btl_damage_test::DamageChara;
using btl_damage_test::makeEntry;

// ---- Which targets take the entries -------------------------------------------------------

TEST_F(DamageMgr, ADownedTargetTakesTheEntriesOnlyWithARevival) {
    // Kind 0 must not be a last-hit kind, so that the damage rows turn on the revival test alone.
    ASSERT_FALSE(vantor::getEffectKindFlag(0, 0));
    struct Row {
        const char* what;
        std::vector<ItemEffectEntry> entries;
        bool revived;
        std::int32_t hp;
    };
    // The HP column follows from a maximum of 999 and truncation: 50% gives 499, 30% gives 299. In
    // the second row the target is alive again by the time the damage entry runs, so 10 comes off
    // and 489 is left. The last three rows hold no reviving kind and must leave 0 HP.
    const Row rows[] = {
        {"revival and an empty entry", {makeEntry(103, 50, 50), makeEntry(-1, 0, 0)}, true, 499},
        {"revival, then damage", {makeEntry(103, 50, 50), makeEntry(0, 10, 10)}, true, 489},
        {"revival with sickness", {makeEntry(318, 30, 30, 6, 6)}, true, 299},
        {"damage alone", {makeEntry(0, 10, 10)}, false, 0},
        {"a buff alone", {makeEntry(55, 10, 10, 3, 3)}, false, 0},
        {"an empty entry alone", {makeEntry(-1, 0, 0)}, false, 0},
    };
    for (const Row& row : rows) {
        DamageChara& fallen = make(kBtlCharaMonster);
        down(fallen);
        aim(fallen);
        BtlHitRecord& r = prepare(0, kSkill, row.entries);
        battle.damage.hit(r);
        EXPECT_EQ(fallen.revivals, row.revived ? 1 : 0) << row.what;
        EXPECT_EQ(fallen.getParam(BtlChara::kHp), row.hp) << row.what;
        // A refused target gets nothing at all: no number or tag, and no status from the buff row.
        if (!row.revived) {
            EXPECT_EQ(shownOn(fallen), 0u) << row.what;
            EXPECT_FALSE(fallen.hasStatusKind(buffStatusOfKind(55))) << row.what;
        }
    }
    // A field act has no revival test.
    DamageChara& fallen = make(kBtlCharaParty);
    down(fallen);
    battle.targets.list = {&fallen};
    battle.damage.setupAction(fieldAct(22));
    battle.damage.hit(field);
    // Field act 22 gives the status of kind 55, which sticks to a character at 0 HP without
    // bringing it back.
    EXPECT_TRUE(fallen.hasStatusKind(buffStatusOfKind(55)));
    EXPECT_FALSE(fallen.alive());
}

TEST_F(DamageMgr, AnEntrysSideLimitsTheKindOfCharacterItReaches) {
    struct Row {
        std::int32_t side;
        bool party;  // aimed at the ally, else at the monster
        bool applies;
    };
    // Side 1 reaches monsters only, side 0 the party only and -1 both, so each value is tried
    // against both kinds of character.
    const Row rows[] = {{1, true, false},  {-1, true, true}, {0, true, true},
                        {0, false, false}, {1, false, true}, {-1, false, true}};
    for (const Row& row : rows) {
        DamageChara& victim = row.party ? make(kBtlCharaParty) : make(kBtlCharaMonster);
        aim(victim);
        // Equal min and max leave nothing to the draw, so a hit costs exactly 10 or nothing.
        ItemEffectEntry entry = makeEntry(2, 10, 10);
        entry.side = row.side;
        battle.damage.hit(prepare(0, kSkill, {entry}));
        EXPECT_EQ(hpLost(victim), row.applies ? 10 : 0) << row.side << " " << row.party;
    }
    // A field act's rows: 22 for the party, 24 against the monsters.
    for (std::int32_t number : {22, 24}) {
        DamageChara& member = make(kBtlCharaParty);
        DamageChara& monster = make(kBtlCharaMonster);
        // Both characters are on the list, so only the side of the row's entries can tell them
        // apart.
        battle.targets.list = {&member, &monster};
        battle.damage.setupAction(fieldAct(number));
        battle.damage.hit(field);
        // Read from the loaded entries, so that the expectation follows the table's row rather
        // than a number repeated here.
        const std::int32_t kind = battle.damage.entries[0].action;
        const bool forParty = number == 22;
        EXPECT_EQ(member.hasStatusKind(buffStatusOfKind(kind)), forParty) << number;
        EXPECT_EQ(monster.hasStatusKind(buffStatusOfKind(kind)), !forParty) << number;
    }
}

TEST_F(DamageMgr, AnAvoidingTargetShowsTag69OnEveryHitAndTakesNothing) {
    DamageChara& other = make(kBtlCharaMonster);
    BtlHitRecord& r = prepare(0, kSkill, {makeEntry(0, 10, 10)}, 3);
    r.hitEffect = 4;
    r.hitEffectValue = 9;
    battle.damage.targets = {&t, &other};
    t.marks.avoidResult = 1;
    other.marks.avoidResult = 0;
    for (std::int32_t i = 0; i < 3; ++i) {
        r.hitCount = i;
        battle.damage.hit(r);
    }
    // One target avoiding does not end the hit: t gets a tag each time and loses nothing, while
    // the other target loses 3 times 10. The hit effect plays only for the target that was
    // reached, and the attacker's missed mark stays set even though the other target was struck.
    EXPECT_EQ(tagsOn(t), std::vector<std::int32_t>(3, 69));
    EXPECT_EQ(hpLost(t), 0);
    EXPECT_TRUE(a.marks.missed);
    EXPECT_EQ(hpLost(other), 30);
    EXPECT_EQ(hitEffects(),
              std::vector<std::string>(3, "playHitEffect 3 9 " + std::to_string(other.id)));
}

TEST_F(DamageMgr, Flag0KindsApplyOnTheLastHitOfEachGroup) {
    ASSERT_TRUE(vantor::getEffectKindFlag(55, 0));
    ASSERT_FALSE(vantor::getEffectKindFlag(0, 0));
    struct Row {
        std::int32_t hitsDeclared, perTarget;
        std::vector<bool> applied;  // per hit
        bool fieldAct = false;
    };
    // A group is hitsDeclared / perTarget hits long, and flagged kinds wait for its final hit.
    // With 6 hits and perTarget 2 the length is 3, so indexes 2 and 5 apply. With 2 hits and
    // perTarget 3 the integer division gives 0, and there is no later hit to wait for.
    const Row rows[] = {
        {3, 1, {false, false, true}},
        {6, 2, {false, false, true, false, false, true}},
        {1, 1, {true}},
        {2, 3, {true, true}},  // more targets than hits: every hit is the last
        {2, 1, {false, true}, true},
    };
    for (const Row& row : rows) {
        DamageChara& member = make(kBtlCharaParty);
        BtlHitRecord* r = nullptr;
        if (row.fieldAct) {
            battle.targets.list = {&member};
            battle.damage.setupAction(fieldAct(22, row.hitsDeclared));
            r = &field;
        } else {
            aim(member);
            // Kind 55 carries flag 0 and kind 0 does not, so the pair shows both timings within
            // one hit.
            r = &prepare(0, kSkill, {makeEntry(55, 10, 10, 3, 3), makeEntry(0, 1, 1)},
                         row.hitsDeclared);
        }
        r->perTarget = row.perTarget;
        // The HUD list keeps growing over the hits, so a flagged kind has applied when the tag
        // count rises. The damage entry shows a number, which tagsOn leaves out.
        std::size_t tags = 0;
        for (std::size_t i = 0; i < row.applied.size(); ++i) {
            r->hitCount = static_cast<std::int32_t>(i);
            const std::int32_t hp = member.getParam(BtlChara::kHp);
            battle.damage.hit(*r);
            const bool applied = tagsOn(member).size() > tags;
            tags = tagsOn(member).size();
            EXPECT_EQ(applied, row.applied[i]) << row.hitsDeclared << "/" << row.perTarget
                                               << " hit " << i << " field " << row.fieldAct;
            if (!row.fieldAct) {
                EXPECT_EQ(hp - member.getParam(BtlChara::kHp), 1) << i;
            }
        }
    }
}

// ---- After the targets ----------------------------------------------------------------------

TEST_F(DamageMgr, TheLastHitShowsAMonstersSkillOrTheFieldActsAnnouncement) {
    DamageChara& monster = make(kBtlCharaMonster);
    vantor::SkillRecord move = *vantor::skillRecord(77);
    move.description = "A test move.";
    vantor::setSkillRecordForTest(77, &move);
    struct Row {
        const char* what;
        DamageChara* attacker;  // null: field act 5
        std::vector<std::string> afterFirst, afterLast;
    };
    const Row rows[] = {
        {"monster", &monster, {}, {"A test move."}},
        {"party member", &a, {}, {}},
        {"field act", nullptr, {}, {vantor::fieldEffectRecord(5)->message}},
    };
    for (const Row& row : rows) {
        battle.hud.message()->shown.clear();
        BtlHitRecord* r = &fieldAct(5, 2);
        if (row.attacker != nullptr) {
            r = &row.attacker->hitRecord;
            *r = BtlHitRecord{};
            r->manager = &battle.damage;
            r->attackerId = row.attacker->id;
            r->targetId = ally.id;
            r->hitsDeclared = 2;
        }
        // All rows carry the same hudValue. For a monster it names the skill whose description is
        // shown; a party member shows nothing with it, and a field act shows its own row's message
        // instead.
        r->hudValue = 77;
        battle.damage.entries = {makeEntry(-1, 0, 0)};
        battle.damage.targets = {&ally};
        battle.damage.hit(*r);
        EXPECT_EQ(battle.hud.message()->shown, row.afterFirst) << row.what;
        r->hitCount = 1;
        battle.damage.hit(*r);
        EXPECT_EQ(battle.hud.message()->shown, row.afterLast) << row.what;
    }
    // Withdrawn here because move is a local and the fixture's destructor only clears kSkill.
    vantor::setSkillRecordForTest(77, nullptr);
}

TEST_F(DamageMgr, TheAbsorbAndReflectStoreClosesInsideAChain) {
    struct Row {
        std::int32_t chain, percent, kind;
        bool fieldAct;
        bool finished;
    };
    // The store closes when chain and percent are both at least 0, an entry has kind 244 and the
    // action is not a field act. The last four rows each break one of these conditions; 0 percent
    // still counts as open.
    const Row rows[] = {
        {0, 30, 244, false, true},  {5, 0, 244, false, true}, {-1, 30, 244, false, false},
        {0, -1, 244, false, false}, {0, 30, 2, false, false}, {0, 30, 244, true, false},
    };
    for (const Row& row : rows) {
        const std::int32_t before = battle.charas->reflectsFinished;
        BtlHitRecord& r = row.fieldAct ? fieldAct(34) : prepare(0, kSkill, {});
        // Kind 244 sits second, behind an empty entry, so looking at the first entry alone would
        // not find it. With no targets, the closing cannot depend on reaching one.
        battle.damage.entries = {makeEntry(-1, 0, 0), makeEntry(row.kind, 20, 20)};
        battle.damage.targets.clear();
        battle.timeline.chainValue = row.chain;
        battle.values().absorbReflectPercent = row.percent;
        battle.values().absorbReflectTotal = 140;
        battle.damage.hit(r);
        EXPECT_EQ(battle.charas->reflectsFinished - before, row.finished ? 1 : 0)
            << row.chain << " " << row.percent << " " << row.kind;
        // For the row with 0 percent this check holds either way; the total going from 140 to 0 is
        // what shows the closing.
        EXPECT_EQ(battle.values().absorbReflectPercent, row.finished ? 0 : row.percent);
        EXPECT_EQ(battle.values().absorbReflectTotal, row.finished ? 0 : 140);
    }
}

TEST_F(DamageMgr, AHitEffectPlaysOneBelowItsNumberOnEachTarget) {
    // 0 means no effect; 1 and 6 play as 0 and 5.
    for (std::int32_t effect : {0, 1, 6}) {
        battle.calls.clear();
        BtlHitRecord& r = prepare(0, kSkill, {makeEntry(-1, 0, 0)});
        battle.damage.targets = {&t, &ally};
        r.hitEffect = effect;
        r.hitEffectValue = 12;
        battle.damage.hit(r);
        std::vector<std::string> expected;
        if (effect != 0) {
            for (const BtlChara* c : {&t, &ally})
                expected.push_back("playHitEffect " + std::to_string(effect - 1) + " 12 " +
                                   std::to_string(c->id));
        }
        EXPECT_EQ(hitEffects(), expected) << effect;
    }
}

TEST_F(DamageMgr, WithoutAFieldActNumberATargetClearsTheAttackersShownCounts) {
    struct Row {
        std::int32_t number, actionKind;
        bool cleared;
    };
    // Clearing needs either no current field act number (-1) or a record that is itself a field
    // act. With number 4 and an ordinary action the counts run on.
    const Row rows[] = {{-1, 0, true}, {-1, 1, true}, {4, 0, false}, {4, 2, true}};
    for (const Row& row : rows) {
        battle.fieldActs.number = row.number;
        a.counters[kBtlCountNumbersShown] = 5;
        a.counters[kBtlCountTagsShown] = 4;
        battle.hud.damage()->sinceLastSpawn = 0.25f;
        BtlHitRecord& r = row.actionKind == 2 ? fieldAct(34) : prepare(row.actionKind, kSkill, {});
        battle.damage.entries = {makeEntry(-1, 0, 0)};
        battle.damage.targets = {&t};
        battle.damage.hit(r);
        // A field act has no attacker, so its row resets the HUD's sinceLastSpawn to 1 but leaves
        // the counts of a at 5 and 4.
        const bool attackerCleared = row.cleared && row.actionKind != 2;
        EXPECT_EQ(a.counters[kBtlCountNumbersShown], attackerCleared ? 0 : 5) << row.number;
        EXPECT_EQ(a.counters[kBtlCountTagsShown], attackerCleared ? 0 : 4) << row.number;
        EXPECT_EQ(battle.hud.damage()->sinceLastSpawn, row.cleared ? 1.0f : 0.25f)
            << row.number << " " << row.actionKind;
    }
    battle.fieldActs.number = -1;
}

}  // namespace
}  // namespace btl_damage_mgr_hit_test
