// The battle's damage manager: it loads an action's effect entries, targeting and targets, decides
// per target whether the action misses, and resolves each hit of the action's script: the targets
// of the hit, the rate and rolls of every entry against every target, and the application each
// entry's effect kind builds and runs at once.
//
// Arithmetic is 32-bit with truncating division; where a product could leave 32 bits it is
// formed in 64 bits and wrapped back. Rolls draw from the calling thread's C runtime generator.
// One per battle, owned by the battle. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/damage/btl_hit_record.h"
#include "data/items/item_use_effects.h"

class BtlChara;
class BtlContext;
class BtlHudDamage;

// The battle's effect entry: the six words of an effect entry, reserved0 (the strength word, 50 in
// a field act's entries) and the working words of one hit.
using ItemEffectEntry = vantor::UseEffectRecord;

// Target side, target area and the hit-check selector.
struct SkillTargetSpec {
    std::int32_t side = 2;
    std::int32_t area = 0;
    std::int32_t selector = 2;
};

// What one target's entries share within one hit.
struct BtlHitWork {
    // The attack-rate and power percents of the hit.
    std::int32_t attackRate = 100;
    std::int32_t power = 100;
    // The product of the attribute factors, and the sum of the kinds' gauge weights.
    float attributeProduct = 1.0f;
    std::int32_t gaugeSum = 0;
    // A damage entry ran on the target.
    bool damageRan = false;
    // Tag 71 was shown on this target in this hit.
    bool criticalShown = false;
    // The flat bonus of the rolls, the action's voice row.
    std::int32_t flat = 0;
    std::int32_t voiceRow = -1;
    // The target's hit points before the entries.
    std::int32_t hpBefore = 0;
    bool aliveBefore = true;
    // The target's defence attributes.
    std::vector<std::int32_t> defence;
    // The stun-gauge damage handed to the target after its entries; -1 none.
    std::int32_t stunDamage = -1;
};

// The values an entry's handler works with.
struct BtlEntryContext {
    BtlChara* attacker = nullptr;  // null for a field act
    BtlChara* target = nullptr;
    BtlHitRecord* record = nullptr;
    ItemEffectEntry* entry = nullptr;
    std::int32_t main = 0;  // the rolled main and secondary values
    std::int32_t sec = 0;
    bool lastHit = false;
};

class BtlDamageMgr {
public:
    explicit BtlDamageMgr(BtlContext* battle = nullptr);
    virtual ~BtlDamageMgr();
    BtlDamageMgr(const BtlDamageMgr&) = delete;
    BtlDamageMgr& operator=(const BtlDamageMgr&) = delete;

    void bind(BtlContext* battle) { m_battle = battle; }
    BtlContext* battle() const { return m_battle; }

    // ---- The action and its hits -------------------------------------------------------------
    // Loads the entries, targeting and targets of the record's action.
    void setupAction(BtlHitRecord& record);
    // 0 or 1 (1: the target avoids every hit of the action).
    std::int32_t checkHit(BtlChara* attacker, BtlChara* target, BtlHitRecord& record);
    // One hit of the action over its targets by the record's target mode.
    void hit(BtlHitRecord& record);
    void hitTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& record);
    // A tag on the character through the HUD's damage part.
    void notify(std::int32_t tag, BtlChara* chara, std::int32_t unused = -1);

    // ---- The computation ---------------------------------------------------------------------
    // The accuracy, attack and first-entry scaling of a skill action at set-up.
    void setupSkillValues(BtlChara* attacker, BtlChara* target, BtlHitRecord& record);
    // Each entry's working bounds and rate against the target for this hit.
    void computeRates(BtlChara* attacker, BtlChara* target, BtlHitRecord& record, float share);
    // Every entry of the action on the target (the downed test, rolls, attribute factor, the
    // kinds), then what the hit leaves behind.
    void applyEffects(BtlChara* attacker, BtlChara* target, BtlHitRecord& record);
    // The main and secondary values of an entry.
    void rollValues(const ItemEffectEntry& entry, std::int32_t& main, std::int32_t& sec) const;
    // The attribute factor of an attack attribute against a defence list.
    static float attributeFactor(std::int32_t attack, const std::vector<std::int32_t>& defence);
    // The attack-damage kinds: damage (or a heal) from the rolled values.
    void attackDamage(BtlEntryContext& ctx);
    // The target's tracker, stun gauge, knock-outs and burst points after its entries.
    void afterTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& record);
    // Whether the attacker hits the target critically with the action; stores the flag in both.
    static bool decideCritical(BtlChara& attacker, BtlChara& target, std::int32_t actionKind,
                               std::int32_t actionId);

    // ---- The effect kinds --------------------------------------------------------------------
    // Builds and runs the application of the entry's kind (kinds above 318 and those without a
    // handler do nothing). The name of the class the kind builds, "" for none (tests).
    void dispatch(BtlEntryContext& ctx);
    static const char* handlerClassOf(std::int32_t kind);

    // ---- State -------------------------------------------------------------------------------
    BtlHudDamage* hud = nullptr;
    std::vector<ItemEffectEntry> entries;
    SkillTargetSpec targeting;
    std::vector<BtlChara*> targets;
    std::int32_t targetsDone = 0;
    // The working values of the target being resolved.
    BtlHitWork work;
    // Calls of hit and setupAction, for the tests of their callers.
    std::int32_t hits = 0;
    std::int32_t setups = 0;

private:
    // The attacker's skill targeting and entries for a skill action.
    void loadSkillEntries(BtlChara& attacker, const BtlHitRecord& record);
    void collectTargets(BtlChara* target);

    BtlContext* m_battle;  // not owned
};
