// Test support of the damage manager: a character that answers one skill column and notes the
// targets each hit reaches, and a fixture over the damage scene with a lent skill row, a
// field act's record and readers of what the HUD showed.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/damage/btl_damage_compute_test_support.h"
#include "data/items/recipe_table.h"

namespace btl_damage_mgr_test {

using btl_damage_test::DamageChara;
using btl_damage_test::DamageTest;
using btl_damage_test::makeEntry;

constexpr std::int32_t kSkill = 50;
constexpr std::int32_t kColumnSkill = 51;
constexpr std::int32_t kColumn = 4;
constexpr std::int32_t kNobody = 9999;

// A character that answers one skill column and notes, at each target of a hit, how many targets
// the manager had counted.
class ProbeChara : public DamageChara {
public:
    using DamageChara::DamageChara;
    std::int32_t findSkillColumn(std::int32_t skillId) const override {
        return skillId == kColumnSkill ? kColumn : -1;
    }
    const vantor::SkillRecord* getSkillRecord(std::int32_t col) const override {
        return col == kColumn ? &columnRecord : nullptr;
    }
    void collectSkillEffects(std::int32_t col,
                             std::vector<vantor::UseEffectRecord>& list) const override {
        if (col == kColumn) list.insert(list.end(), columnEntries.begin(), columnEntries.end());
    }
    void collectAttributes(std::vector<std::int32_t>& list) const override {
        if (log != nullptr) log->push_back({id, mgr->targetsDone});
        DamageChara::collectAttributes(list);
    }

    vantor::SkillRecord columnRecord{};
    std::vector<ItemEffectEntry> columnEntries;
    std::vector<std::pair<std::int32_t, std::int32_t>>* log = nullptr;
    const BtlDamageMgr* mgr = nullptr;
};

class DamageMgr : public DamageTest {
protected:
    ~DamageMgr() override {
        vantor::setSkillRecordForTest(kSkill, nullptr);
        vantor::setRecipeRecordsForTest(nullptr, 0);
    }

    // A probe with the middling values of the scene's characters, in the manager.
    ProbeChara& probe(std::int32_t kind) {
        auto chara = std::make_unique<ProbeChara>(&battle, kind);
        ProbeChara& raw = *chara;
        battle.charas->adopt(std::move(chara));
        for (auto [index, value] : {std::pair{BtlChara::kLevel, 10},
                                    {BtlChara::kMaxHp, 999},
                                    {BtlChara::kHp, 999},
                                    {BtlChara::kAttack, 100},
                                    {BtlChara::kDefence, 100},
                                    {BtlChara::kMaxStun, 100},
                                    {BtlChara::kStun, 100}})
            raw.set(index, value);
        raw.log = &seen;
        raw.mgr = &battle.damage;
        return raw;
    }
    // Skill kSkill of the table: its targeting and two entries.
    void lendTable(std::int32_t side, std::int32_t range, std::int32_t selector,
                   vantor::ItemEffectEntry first, vantor::ItemEffectEntry second = {}) {
        table = vantor::SkillRecord{};
        table.type = side;
        table.range = range;
        table.summaryFlag = selector;
        table.seId = -1;
        table.effects[0] = first;
        table.effects[1] = second;
        vantor::setSkillRecordForTest(kSkill, &table);
    }
    // The record of a field act (no attacker, no target).
    BtlHitRecord& fieldAct(std::int32_t number, std::int32_t hits = 1) {
        field = BtlHitRecord{};
        field.manager = &battle.damage;
        field.actionKind = 2;
        field.actionId = number;
        field.hitsDeclared = hits;
        return field;
    }
    static void down(BtlChara& c) {
        c.setParam(BtlChara::kHp, 0);
        c.stateFlags[kBtlFlagAlive] = 0;
    }
    std::vector<std::int32_t> tagsOn(const BtlChara& c) const {
        std::vector<std::int32_t> out;
        for (const BtlHudShown& s : battle.hud.damage()->shown)
            if (s.charaId == c.id && s.type == -1) out.push_back(s.value);
        return out;
    }
    // Tags and numbers alike.
    std::size_t shownOn(const BtlChara& c) const {
        std::size_t n = 0;
        for (const BtlHudShown& s : battle.hud.damage()->shown) n += s.charaId == c.id ? 1 : 0;
        return n;
    }
    std::vector<std::string> hitEffects() const {
        std::vector<std::string> out;
        for (const std::string& call : battle.calls)
            if (call.rfind("playHitEffect", 0) == 0) out.push_back(call);
        return out;
    }
    // The characters the hits reached, in order, with the targets counted at each.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;
    vantor::SkillRecord table{};
    BtlHitRecord field;
};

using Kinds = std::vector<std::int32_t>;

inline Kinds kindsOf(const std::vector<ItemEffectEntry>& entries) {
    std::vector<std::int32_t> out;
    for (const ItemEffectEntry& e : entries) out.push_back(e.action);
    return out;
}

}  // namespace btl_damage_mgr_test
