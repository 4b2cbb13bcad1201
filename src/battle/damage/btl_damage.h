// The applications of the damage layer: small objects, each carrying one concrete change to battle
// characters (a hit-point loss, a heal, a buff, statuses, a death ...), built on the stack by the
// effect kinds' handlers and run at once through the fixed protocol: before, apply, show, react,
// each but apply behind its flag. Nothing is kept between frames. Game thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class BtlChara;
class BtlCharaMgr;
class BtlDamageMgr;
class BtlTimeline;

class BtlDamage {
public:
    explicit BtlDamage(BtlDamageMgr* manager) : manager(manager) {}
    virtual ~BtlDamage() = default;

    virtual void show() {}
    virtual void before() {}
    virtual void react() {}
    virtual void apply() {}
    // before (behind its flag), apply, show and react (behind theirs).
    void run();

    bool showFlag = true;
    bool beforeFlag = true;
    bool reactFlag = true;
    BtlDamageMgr* manager;
};

class BtlDamageHp : public BtlDamage {
public:
    // The target's guard percent lowers the amount, which stays at least 1; a target holding a
    // counter percent stores it.
    BtlDamageHp(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target, std::int32_t amount,
                std::int32_t voiceRow, std::int32_t element, bool lastHit);
    void show() override;
    void react() override;
    void apply() override;

    BtlChara* attacker;
    BtlChara* target;
    std::int32_t amount;
    std::int32_t voiceRow;
    std::int32_t element;
    bool lastHit;
};

class BtlDamageMp : public BtlDamageHp {
public:
    using BtlDamageHp::BtlDamageHp;
    void show() override;
    void apply() override;
};

// Never leaves the target below 1 hit point.
class BtlDamageHpPoison : public BtlDamageHp {
public:
    using BtlDamageHp::BtlDamageHp;
    void apply() override;
};

class BtlDamageMpPoison : public BtlDamageHpPoison {
public:
    using BtlDamageHpPoison::BtlDamageHpPoison;
    void show() override {}
    void apply() override;
};

class BtlDamageRecovery : public BtlDamage {
public:
    // At least 1; 0 under the heal blocks; a damage under curse.
    BtlDamageRecovery(BtlDamageMgr* manager, BtlChara* target, std::int32_t amount);
    BtlChara* target;
    std::int32_t amount;
};

class BtlDamageRecoveryHp : public BtlDamageRecovery {
public:
    BtlDamageRecoveryHp(BtlDamageMgr* manager, BtlChara* target, std::int32_t amount);
    void show() override;
    void apply() override;
};

// Also runs the target's reactive effects when built.
class BtlDamageRecoveryHpWithEff : public BtlDamageRecoveryHp {
public:
    BtlDamageRecoveryHpWithEff(BtlDamageMgr* manager, BtlChara* target, std::int32_t amount);
};

class BtlDamageRecoveryMp : public BtlDamageRecovery {
public:
    using BtlDamageRecovery::BtlDamageRecovery;
    void show() override;
    void apply() override;
};

class BtlDamageRevive : public BtlDamage {
public:
    // amount = percent of the target's maximum hit points, under the blocks.
    BtlDamageRevive(BtlDamageMgr* manager, BtlChara* target, std::int32_t percent);
    void show() override;
    void apply() override;
    BtlChara* target;
    std::int32_t amount;
    // The target was down before apply.
    bool wasDown = false;
};

class BtlDamageReviveSickness : public BtlDamageRevive {
public:
    BtlDamageReviveSickness(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                            std::int32_t percent, std::int32_t sickness);
    void apply() override;
    BtlChara* attacker;
    std::int32_t sickness;
};

class BtlDamageBuff : public BtlDamage {
public:
    // kind is the effect kind; buffType becomes its status number.
    BtlDamageBuff(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target, std::int32_t kind,
                  std::int32_t amount, std::int32_t value2, std::int32_t source);
    void show() override;
    void apply() override;
    BtlChara* attacker;
    BtlChara* target;
    std::int32_t buffType;
    std::int32_t amount;
    std::int32_t value2;
    std::int32_t source;
};

class BtlDamageStatus : public BtlDamage {
public:
    // The ailment kind's bits, each after its resistance test and chance roll.
    BtlDamageStatus(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target, std::int32_t kind,
                    std::int32_t chance, std::int32_t value);
    void show() override;
    void apply() override;
    BtlChara* attacker;
    BtlChara* target;
    std::vector<std::pair<std::int32_t, std::int32_t>> statuses;
    bool resisted = false;
};

class BtlDamageCure : public BtlDamage {
public:
    BtlDamageCure(BtlDamageMgr* manager, BtlChara* target, std::int32_t cureKind,
                  std::int32_t count);
    void apply() override;
    BtlChara* target;
    std::int32_t cureKind;
    std::int32_t count;
};

class BtlDamageDrainParam : public BtlDamage {
public:
    BtlDamageDrainParam(BtlDamageMgr* manager, BtlChara* attacker, BtlChara* target,
                        std::int32_t kind, std::int32_t amount);
    void show() override;
    void apply() override;
    BtlChara* attacker;
    BtlChara* target;
    std::int32_t kind;
    std::vector<std::pair<std::int32_t, std::int32_t>> gains;
    std::vector<std::pair<std::int32_t, std::int32_t>> losses;
};

class BtlDamageDeath : public BtlDamage {
public:
    // sure dies; else resisted by the death resistances or a strong monster; else a chance roll.
    BtlDamageDeath(BtlDamageMgr* manager, BtlChara* target, std::int32_t chance, bool sure);
    void show() override;
    void apply() override;
    BtlChara* target;
    bool dies = false;
    bool resisted = false;
};

class BtlDamageEscape : public BtlDamage {
public:
    BtlDamageEscape(BtlDamageMgr* manager, BtlChara* chara) : BtlDamage(manager), chara(chara) {}
    void show() override;
    void apply() override;
    BtlChara* chara;
};

class BtlDamageCall : public BtlDamage {
public:
    BtlDamageCall(BtlDamageMgr* manager, std::int32_t summonKind, std::int32_t summonId,
                  BtlCharaMgr* charas, BtlTimeline* timeline, BtlChara* caller);
    void show() override;
    void apply() override;
    std::int32_t summonKind;
    std::int32_t summonId;
    std::int32_t state = 0;
    BtlCharaMgr* charas;
    BtlTimeline* timeline;
    BtlChara* caller;
};

class BtlDamageModeShift : public BtlDamage {
public:
    BtlDamageModeShift(BtlDamageMgr* manager, BtlChara* chara, std::int32_t argument,
                       std::int32_t kind)
        : BtlDamage(manager), chara(chara), argument(argument), kind(kind) {}
    void show() override;
    void apply() override;
    BtlChara* chara;
    std::int32_t argument;
    std::int32_t kind;
};

class BtlDamagePresentGift : public BtlDamage {
public:
    BtlDamagePresentGift(BtlDamageMgr* manager, BtlChara* chara, std::int32_t itemId,
                         std::int32_t count)
        : BtlDamage(manager), chara(chara), itemId(itemId), count(count) {}
    void apply() override;
    BtlChara* chara;
    std::int32_t itemId;
    std::int32_t count;
};

class BtlDamageAssistGuard : public BtlDamage {
public:
    BtlDamageAssistGuard(BtlDamageMgr* manager, BtlChara* chara, std::int32_t percent)
        : BtlDamage(manager), chara(chara), percent(percent) {}
    void apply() override;
    BtlChara* chara;
    std::int32_t percent;
};

class BtlDamageAssistCounter : public BtlDamage {
public:
    BtlDamageAssistCounter(BtlDamageMgr* manager, BtlChara* chara, std::int32_t percent)
        : BtlDamage(manager), chara(chara), percent(percent) {}
    void apply() override;
    BtlChara* chara;
    std::int32_t percent;
};

// The tables of the effect kinds.
// The buff status of an effect kind (argument for the two resist kinds); -1 when none.
std::int32_t buffStatusOfKind(std::int32_t kind, std::int32_t argument = 0);
// The tag a buff status shows for the amount; -1 for none.
std::int32_t buffTagOf(std::int32_t status, std::int32_t amount);
// The ailment bits of a kind (the random kinds give 0: they draw); the status, resisting act
// and strong-monster companion of a bit; the tag of an ailment status (-1 none).
std::int32_t ailmentBitsOfKind(std::int32_t kind);
std::int32_t ailmentStatusOfBit(std::int32_t bit);
std::int32_t ailmentResistActOfBit(std::int32_t bit);
std::int32_t ailmentCompanionOfBit(std::int32_t bit);
// The bit's status is only added with a value above 0.
bool ailmentNeedsValue(std::int32_t bit);
std::int32_t ailmentTagOf(std::int32_t status);
