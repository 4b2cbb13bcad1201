// The kinds of battle character: party members (0), monsters (1), effect characters and
// refraction effects (2) and launched weapons (3).
//
// Provisional: the least party member and monster, until they land in full. Both are combatants
// and go to their homes the first time their scene character is ready; a party member's base
// values are its record's level, hit, magic and life points, stun gauge and its final block
// (maxima, attack, defence, speed, damage range and the rest) as they stand (capped at 999); a monster's those of its level row 0 without
// strength or difficulty scaling, with its actions per turn, and its name is the monster table's.
// The effect characters and weapons are plain battle characters of their kind. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/btl_least_parts.h"
#include "battle/chara/btl_chara.h"

class BtlCharaParty : public BtlChara {
public:
    BtlCharaParty(BtlContext* battle, std::int32_t member);
    std::int32_t getKind() const override { return kBtlCharaParty; }
    void setupFromData() override;
    void execFrontAction() override;
    std::int32_t getSkillId(std::int32_t col) const override;
    std::int32_t getSkillCount() const override;
    std::int32_t findSkillColumn(std::int32_t skillId) const override;
    bool placeInScene() override;
    void forgetChoice() override {
        counters[kBtlCountCommandKind] = -1;
        choice = -1;
    }
    // Life points within 0..maximum, then the recalculation (the life-point state follows).
    void addLp(std::int32_t amount) override;
    // Surviving a lethal hit with 1 hit point, once until the next healing.
    bool tryGuts() override;
    // The battle told of a party member's death or revival first.
    void die(bool fade) override;
    void revive() override;
    std::int32_t rememberedChoice() const override { return choice; }
    // The remembered command choice (-1 none).
    std::int32_t choice = -1;

private:
    bool m_homed = false;
};

class BtlCharaMonster : public BtlChara {
public:
    BtlCharaMonster(BtlContext* battle, std::int32_t monsterRow);
    std::int32_t getKind() const override { return kBtlCharaMonster; }
    std::int32_t getTurnIconNo() const override { return kindId + 13; }
    void setupFromData() override;
    std::int32_t getSkillId(std::int32_t col) const override;
    std::int32_t getSkillCount() const override;
    std::int32_t findSkillColumn(std::int32_t skillId) const override;
    std::int32_t getRace() const override;
    bool isStrong() const override;
    std::int32_t getLevelRow() const override { return dataRow; }
    bool placeInScene() override;
    // Unless gone: the monster known, counted by the quests and rumours of the current field
    // map, the achievement told and the defeat recorded; then the base.
    void die(bool fade) override;
    std::int32_t dataRow = 0;
    BtlThink decision;

private:
    bool m_homed = false;
};

class BtlCharaEffect : public BtlChara {
public:
    BtlCharaEffect(BtlContext* battle, std::int32_t charaNo);
    std::int32_t getKind() const override { return kBtlCharaEffect; }
    bool isFinished() const override { return finished; }
    bool finished = true;
};

// An effect without a scene character of its own.
class BtlCharaRefractionEffect : public BtlChara {
public:
    BtlCharaRefractionEffect(BtlContext* battle, std::int32_t source);
    std::int32_t getKind() const override { return kBtlCharaEffect; }
    bool isFinished() const override { return finished; }
    std::int32_t source;
    bool finished = true;
};

class BtlCharaRemoteWeapon : public BtlChara {
public:
    BtlCharaRemoteWeapon(BtlContext* battle, std::int32_t charaNo, const BtlHitRecord& launcher);
    std::int32_t getKind() const override { return kBtlCharaRemoteWeapon; }
};
