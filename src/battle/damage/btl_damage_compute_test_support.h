// Test support of the damage computation: a character whose kind-side answers a test sets, and a
// battle of one party attacker and one monster target with middling values, both in the
// manager, with the skill record a test lends and the item rows it writes given back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "battle/btl_globals.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "battle/chara/btl_test_chara.h"
#include "battle/damage/btl_damage_mgr.h"
#include "data/items/item_data.h"
#include "data/tables/skill_data.h"
#include "platform/win32/win32.h"

namespace btl_damage_test {

// The hit points every character starts with: the party's cap.
constexpr std::int32_t kFullHp = 999;

class DamageChara : public TestActChara {
public:
    using TestActChara::TestActChara;
    std::int32_t formationRow() const override { return row; }
    std::int32_t sizeClass() const override { return size; }
    std::int32_t raceBonus(std::int32_t r) const override { return r == bonusRace ? bonus : 0; }
    std::int32_t damageOverTimePerTurn() const override { return dot; }
    bool hasItemFlag(std::int32_t flag) const override { return itemFlags.count(flag) != 0; }
    std::int32_t equipTraitValue(std::int32_t kind) const override {
        const auto it = traitValues.find(kind);
        return it != traitValues.end() ? it->second : 0;
    }
    bool isStrong() const override { return strong; }
    std::int32_t getRace() const override { return race; }
    void collectAttackAttributes(std::vector<std::int32_t>& list) const override {
        list.insert(list.end(), attacks.begin(), attacks.end());
    }
    void collectAttributes(std::vector<std::int32_t>& list) const override {
        list.insert(list.end(), defence.begin(), defence.end());
        BtlChara::collectAttributes(list);
    }
    void die(bool fade) override {
        ++deaths;
        BtlChara::die(fade);
    }
    void revive() override {
        ++revivals;
        BtlChara::revive();
    }

    std::int32_t row = -1;
    std::int32_t size = 0;
    std::int32_t race = -1;
    std::int32_t bonusRace = -2;
    std::int32_t bonus = 0;
    std::int32_t dot = 0;
    bool strong = false;
    std::set<std::int32_t> itemFlags;
    std::map<std::int32_t, std::int32_t> traitValues;
    std::vector<std::int32_t> attacks;
    std::vector<std::int32_t> defence;
    std::int32_t deaths = 0;
    std::int32_t revivals = 0;
};

inline ItemEffectEntry makeEntry(std::int32_t kind, std::int32_t min, std::int32_t max,
                                 std::int32_t min2 = 0, std::int32_t max2 = 0,
                                 std::int32_t attribute = -1) {
    ItemEffectEntry e;
    e.action = kind;
    e.attribute = attribute;
    e.min = min;
    e.max = max;
    e.min2 = min2;
    e.max2 = max2;
    return e;
}

// A party attacker a, a monster target t and a party ally, with middling values; the victim is
// the target prepare aims at.
class DamageScene {
public:
    DamageScene() : a(make(kBtlCharaParty)), t(make(kBtlCharaMonster)), ally(make(kBtlCharaParty)) {
        battleStateBlock[kBattleWordChainBonus] = 0;
        win32::srand(1);
    }
    DamageScene(const DamageScene&) = delete;
    DamageScene& operator=(const DamageScene&) = delete;
    virtual ~DamageScene() {
        vantor::setSkillRecordForTest(m_lent, nullptr);
        battleStateBlock[kBattleWordChainBonus] = 0;
        btlLeastCallLog = nullptr;
        if (m_items) vantor::ItemData::destroy();
    }

    DamageChara& make(std::int32_t kind) {
        auto chara = std::make_unique<DamageChara>(&battle, kind);
        DamageChara& raw = *chara;
        battle.charas->adopt(std::move(chara));
        raw.set(BtlChara::kLevel, 10);
        raw.set(BtlChara::kMaxHp, kFullHp);
        raw.setParam(BtlChara::kHp, kFullHp);
        raw.set(BtlChara::kMaxMp, 100);
        raw.setParam(BtlChara::kMp, 100);
        raw.set(BtlChara::kMaxLp, 100);
        raw.setParam(BtlChara::kLp, 50);
        raw.set(BtlChara::kAttack, 100);
        raw.set(BtlChara::kDefence, 100);
        raw.set(BtlChara::kSpeed, 10);
        raw.set(BtlChara::kRangeLow, 100);
        raw.set(BtlChara::kRangeHigh, 100);
        raw.set(BtlChara::kMaxStun, 100);
        raw.setParam(BtlChara::kStun, 100);
        return raw;
    }

    // The record of a one-target action of the attacker, with its entries and hits.
    BtlHitRecord& prepare(std::int32_t actionKind, std::int32_t actionId,
                          std::vector<ItemEffectEntry> list, std::int32_t hits = 1) {
        BtlHitRecord& r = a.hitRecord;
        r.manager = &battle.damage;
        r.actionKind = actionKind;
        r.actionId = actionId;
        r.attackerId = a.id;
        r.targetId = victim->id;
        r.hitsDeclared = hits;
        r.hitCount = 0;
        r.perTarget = 1;
        r.share = 1.0f;
        r.targetMode = 0;
        battle.damage.entries = std::move(list);
        battle.damage.targets = {victim};
        return r;
    }
    // Aims the prepared action at another character.
    void aim(DamageChara& target) {
        victim = &target;
        a.hitRecord.targetId = target.id;
        battle.damage.targets = {&target};
    }

    // Rates, rolls and the attack-damage handler for one entry, as the entry's kind would.
    void directHit(std::size_t index = 0) {
        BtlDamageMgr& m = battle.damage;
        m.computeRates(&a, victim, a.hitRecord, a.hitRecord.share);
        BtlEntryContext ctx;
        ctx.attacker = &a;
        ctx.target = victim;
        ctx.record = &a.hitRecord;
        ctx.entry = &m.entries[index];
        ctx.lastHit = true;
        m.rollValues(*ctx.entry, ctx.main, ctx.sec);
        m.attackDamage(ctx);
    }

    // Rates, then the entries, as one target of a hit.
    void strike(DamageChara& attacker, DamageChara& target) {
        battle.damage.computeRates(&attacker, &target, attacker.hitRecord,
                                   attacker.hitRecord.share);
        battle.damage.applyEffects(&attacker, &target, attacker.hitRecord);
    }

    std::int32_t hpLost(const DamageChara& c) const {
        return c.getParam(BtlChara::kMaxHp) - c.getParam(BtlChara::kHp);
    }

    void lendSkill(std::int32_t id, vantor::ItemEffectEntry first,
                   vantor::ItemEffectEntry second = {}) {
        m_record = vantor::SkillRecord{};
        m_record.type = 2;
        m_record.seId = -1;
        m_record.summaryFlag = 2;
        m_record.effects[0] = first;
        m_record.effects[1] = second;
        vantor::setSkillRecordForTest(m_lent, nullptr);
        m_lent = id;
        vantor::setSkillRecordForTest(id, &m_record);
    }

    // Item rows 0..1 and trait rows 0..n-1, every trait empty.
    vantor::ItemData& itemRows(std::int32_t traits) {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        m_items = true;
        vantor::ItemData& data = vantor::itemData();
        data.items.resize(2);
        data.traits.resize(static_cast<std::size_t>(traits));
        return data;
    }
    // A trait with one fixed sub-entry (and a second when kind2 is 0 or more).
    static void setTrait(vantor::ItemTraitRecord& trait, std::int32_t level, std::int32_t kind,
                         std::int32_t value, std::int32_t kind2 = -1, std::int32_t value2 = 0) {
        trait.potLv = level;
        trait.PotBase = kind;
        trait.min = trait.max = value;
        trait.PotBase2 = kind2;
        trait.min2 = trait.max2 = value2;
    }

    TestBtlContext battle;
    DamageChara& a;
    DamageChara& t;
    DamageChara& ally;
    DamageChara* victim = &t;

private:
    vantor::SkillRecord m_record{};
    std::int32_t m_lent = -1;
    bool m_items = false;
};

class DamageTest : public ::testing::Test, public DamageScene {};

}  // namespace btl_damage_test
