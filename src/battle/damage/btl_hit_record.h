// The set-up and progress of the hits of one character's current action, which the action and
// the hit commands fill and the damage manager reads. Game thread only.
#pragma once

#include <cstdint>

class BtlDamageMgr;

struct BtlHitRecord {
    BtlDamageMgr* manager = nullptr;
    // 0 skill, 1 item, 2 field act.
    std::int32_t actionKind = 0;
    // Skill id (0 the plain attack), item id or field-act number.
    std::int32_t actionId = 0;
    std::int32_t attackerId = -1;
    std::int32_t targetId = -1;
    // Hit commands the action's script holds; hits resolved so far.
    std::int32_t hitsDeclared = 0;
    std::int32_t hitCount = 0;
    // The part of the full damage one hit deals.
    float share = 1.0f;
    std::int32_t hitEffect = 0;
    std::int32_t hitEffectValue = 0;
    std::int32_t accuracy = 100;
    std::int32_t attackerAttack = 0;
    std::int32_t reserved = 0;
    std::int32_t stunBonus = 0;
    // 0 all targets, 1 the current target only, 2 all and accumulate, 3 one at random.
    std::int32_t targetMode = 0;
    // 1, or the number of targets when the script plays once per target.
    std::int32_t perTarget = 1;
    std::int32_t itemUse = 0;
    std::int32_t hudValue = -1;
    std::int32_t chainValue = 0;
    bool noSplit = false;

    // After the last hit: the action's fields go back, the others stay.
    void resetAfterAction() {
        actionKind = actionId = hitsDeclared = hitCount = targetMode = itemUse = 0;
        stunBonus = chainValue = 0;
        noSplit = false;
        attackerId = targetId = hudValue = -1;
    }
};
