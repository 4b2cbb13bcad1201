// One participant of a battle: a party member, a monster, an effect character or a launched
// weapon. It holds the 80 battle parameters (0..39 effective, 40..79 base), the two status lists,
// the queue of pending actions, the hit record of the current action, the state bytes and
// counters the battle's rules read and write, its reactions and the scene character that draws
// it. The kinds (chara/btl_chara_kinds.h) complete it; the manager (btl_chara_mgr.h) creates,
// numbers, finds and deletes every one.
//
// The battle it belongs to is a BtlContext, never null. For the cameras it answers as a
// CameraChara (getDataRow there is the character-data row). Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/btl_status_list.h"
#include "battle/chara/btl_chara_reaction_mgr.h"
#include "battle/damage/btl_hit_record.h"
#include "camera/camera/camera_chara.h"
#include "data/items/item_instance.h"
#include "gfx/model/gfx_math.h"

class BtlCharaAction;
class BtlCharaMgr;
class BtlContext;
class Chara;
class EventExecBtlChara;

namespace vantor {
struct SkillRecord;
struct UseEffectRecord;
}

enum BtlCharaKind : std::int32_t {
    kBtlCharaParty = 0,
    kBtlCharaMonster = 1,
    kBtlCharaEffect = 2,
    kBtlCharaRemoteWeapon = 3,
};

// State bytes.
enum BtlStateFlag : std::int32_t {
    kBtlFlagGuard = 0,
    kBtlFlagGone = 1,
    kBtlFlagAlive = 2,
    kBtlFlagDefending = 3,
    kBtlFlagPinch = 4,  // never stored: hit points at most 25 % of the maximum
    kBtlFlagMarked = 5,
    kBtlFlagCritical = 6,
    kBtlFlagCombatant = 10,
    kBtlFlagGutsUsed = 12,
    kBtlFlagSkipUpkeep = 14,
    kBtlFlagActive = 18,
    kBtlFlagKeepWithOwner = 19,
    kBtlStateFlagCount = 23,
};

// Counters. The six that start at -1 come first; the per-action group after them.
enum BtlCounter : std::int32_t {
    kBtlCountCommandKind = 0,   // the chosen command (-1 none)
    kBtlCountCommandId = 1,     // its skill or item id
    kBtlCountItemSlot = 2,      // the item-use slot
    kBtlCountSkillOverride = 3, // a skill replacing every column's (-1 none)
    kBtlCountState4 = 4,        // two values of the battle states
    kBtlCountState5 = 5,
    kBtlCountAttackAttr0 = 6,   // the first two attack attributes of the last action
    kBtlCountAttackAttr1 = 7,
    kBtlCountProgress = 8,      // the progress value isWaitOver reads
    kBtlCountCriticalBonus = 9,
    kBtlCountCriticalBonus2 = 10,
    kBtlCountDropBonus = 11,
    kBtlCountGutsOverride = 12,
    kBtlCountGutsOverride2 = 13,
    kBtlCountHitPenalty = 14,
    kBtlCountStunCount = 15,
    kBtlCountActions = 16,      // actions executed in this battle
    kBtlCountSum0 = 17,         // two further sums the per-action reset clears
    kBtlCountSum1 = 18,
    kBtlCountPerAction = 19,    // ten per-action sums, 19..28; 27, 28 the numbers and tags shown
    kBtlCountNumbersShown = 27,
    kBtlCountTagsShown = 28,
    kBtlCountActivePair0 = 29,  // the active character's pair and its six per-action values
    kBtlCountActivePair1 = 30,
    kBtlCountActiveFirst = 31,  // 31..36
    kBtlCounterCount = 43,
};

// The target filter's bits.
enum BtlTargetFlag : std::uint32_t {
    kBtlTargetAlive = 0x1,
    kBtlTargetDown = 0x2,
    kBtlTargetGone = 0x4,
    kBtlTargetNotGone = 0x8,
    kBtlTargetMarked = 0x10,
    kBtlTargetNotMarked = 0x20,
    kBtlTargetAsleep = 0x40,
    kBtlTargetAwake = 0x80,
    kBtlTargetStunned = 0x100,
    kBtlTargetNotStunned = 0x200,
    kBtlTargetCombatant = 0x400,
    kBtlTargetNotCombatant = 0x800,
};

// A hit as the evade test sees it: the attack's accuracy and its first effect kind.
struct BtlHitQuery {
    std::int32_t accuracy = 100;
    std::int32_t firstEffectKind = -1;
};

// What the damage layer keeps on a character between hits and turns.
struct BtlCombatMarks {
    // The action's hit check against this character: -1 none, 0 hits, 1 avoids every hit.
    std::int32_t avoidResult = -1;
    // Guard and counter percents of the assists, and the damage a counter or status 114 stored.
    std::int32_t guardPercent = 0;
    std::int32_t counterPercent = 0;
    std::int32_t storedDamage = 0;
    // Hit points lost over the hits of the current action.
    std::int32_t damageTracker = 0;
    // The attacker's mark of a target that avoided.
    bool missed = false;
    // A percent replacing an entry's rate (0 none).
    std::int32_t rateOverride = 0;
    // Accumulated damage of the accumulate mode: its total and what is left to deal.
    std::int32_t accumulatedTotal = 0;
    std::int32_t accumulatedRemainder = 0;
    std::int32_t returnCounter = 0;
    std::int32_t cardReduce = 0;
    std::int32_t dropRate = 0;
    std::int32_t instantAvoid = 0;
    bool leftBattle = false;
    std::int32_t doubleActionValue = 0;
    bool secondAction = false;
    bool sleepInterrupt = false;
    bool wasHit = false;
    std::int32_t sleepHits = 0;
    std::int32_t stunnedHits = 0;
    bool killedByOpponent = false;
    bool ailmentTraded = false;
    bool buffTraded = false;
    bool revived = false;
    bool scoredCritical = false;
    // The damage-taken sums the turn start clears.
    std::int32_t turnDamage[2] = {0, 0};
    // Whether damage numbers pop up over the character.
    bool showsNumbers = true;
    // The current mode (mode shifts) and the gifts given; the flinches taken.
    std::int32_t mode = 0;
    std::int32_t gifts = 0;
    std::int32_t flinches = 0;
};

class BtlChara : public CameraChara {
public:
    static constexpr std::int32_t kParamCount = 80;
    static constexpr std::int32_t kBase = 40;
    // A monster's row in the character tables is its monster row plus this.
    static constexpr std::int32_t kMonsterCharaOffset = 16;
    // Parameters the rules name.
    enum Param : std::int32_t {
        kLevel = 0, kHp = 1, kMp = 2, kLp = 3, kStun = 4, kMaxHp = 5, kMaxMp = 6, kMaxLp = 7,
        kAttack = 8, kDefence = 9, kSpeed = 10, kRangeLow = 11, kRangeHigh = 12, kMaxStun = 13,
        kStunRecovery = 15, kItemPower = 16, kEvasion = 19, kWaitReduction = 20, kDrain = 21,
        kGuts = 26, kStatusChance = 27, kBonus37 = 37, kBonus38 = 38, kBonus39 = 39,
    };

    explicit BtlChara(BtlContext* battle);
    // Releases the receivers, the children (queued for removal), the scene character and the
    // lists.
    ~BtlChara() override;
    BtlChara(const BtlChara&) = delete;
    BtlChara& operator=(const BtlChara&) = delete;

    // ---- The kinds' operations ----------------------------------------------------------------
    // When placed and active: the idle timer (wrapping to 0 above 60 s), the update mark, the
    // scene character. True.
    virtual bool update(float dt);
    virtual std::int32_t getKind() const = 0;
    virtual void createEventReceivers();
    // The number on its turn cards: kindId (a monster + 13).
    virtual std::int32_t getTurnIconNo() const { return kindId; }
    virtual void setupFromData() {}
    // The front action (below).
    virtual void execFrontAction();
    // True when there is a front action.
    virtual bool retargetFrontAction();
    virtual void think() {}
    virtual bool isStrong() const { return false; }
    virtual bool hasAct(std::int32_t /*tag*/) const { return false; }
    virtual std::int32_t actValue(std::int32_t /*tag*/, std::int32_t /*which*/) const { return 0; }
    virtual std::int32_t actValueFor(std::int32_t /*tag*/, std::int32_t /*key*/) const { return 0; }
    // First value to summed second value of the tag's entries.
    virtual void collectActValues(std::map<std::int32_t, std::int32_t>& /*map*/,
                                  std::int32_t /*tag*/) const {}
    virtual bool hasItemFlag(std::int32_t /*flag*/) const { return false; }
    virtual std::int32_t equipTraitValue(std::int32_t /*kind*/) const { return 0; }
    virtual bool hasItemProperty(std::int32_t /*prop*/) const { return false; }
    virtual void collectSkillEffects(std::int32_t /*col*/,
                                     std::vector<vantor::UseEffectRecord>& /*list*/) const {}
    // The skill table's record of the column's skill; null for none.
    virtual const vantor::SkillRecord* getSkillRecord(std::int32_t /*col*/) const {
        return nullptr;
    }
    virtual std::int32_t getSkillId(std::int32_t /*col*/) const { return -1; }
    virtual std::int32_t getSkillValue6(std::int32_t /*col*/) const { return -1; }
    virtual std::int32_t getSkillValue3(std::int32_t /*col*/) const { return -1; }
    virtual std::int32_t getSkillCount() const { return 0; }
    virtual std::string getSkillName(std::int32_t /*col*/) const { return {}; }
    virtual bool isSkillUsable(std::int32_t /*col*/) const { return true; }
    virtual std::int32_t getSkillMpCost(std::int32_t /*col*/) const { return 0; }
    virtual std::int32_t getSkillValue2(std::int32_t /*col*/) const { return 0; }
    virtual bool isPlainSkill(std::int32_t /*col*/) const { return false; }
    virtual std::int32_t countUsableSkills() const { return 0; }
    // The kind's own defence attributes first, then the status-driven changes.
    virtual void collectAttributes(std::vector<std::int32_t>& list) const;
    virtual void collectAttackAttributes(std::vector<std::int32_t>& /*list*/) const {}
    virtual std::int32_t findSkillColumn(std::int32_t /*skillId*/) const { return -1; }
    virtual std::int32_t getRace() const { return -1; }
    // What the damage computation asks beyond the tables it has: the formation row (0 front,
    // 1 back, -1 none), the monster size class, the critical bonus against a race and the
    // damage over time taken per turn. Neutral here.
    virtual std::int32_t formationRow() const { return -1; }
    virtual std::int32_t sizeClass() const { return 0; }
    virtual std::int32_t raceBonus(std::int32_t /*race*/) const { return 0; }
    virtual std::int32_t damageOverTimePerTurn() const { return 0; }
    // The base of a death (the kinds add theirs first): statuses and queue emptied, the gauge
    // refilled, off the timeline, then gone, the third character, faded, a boss's fall or the
    // battle told.
    virtual void die(bool fade);
    // Back on the timeline, the battle told.
    virtual void revive();
    virtual void changeDataRow(std::int32_t /*row*/) {}
    virtual void advanceGauge() {}
    virtual void showGauge() {}
    virtual bool isGaugeFull() const { return false; }
    virtual std::int32_t getCriticalRate(bool baseOnly, std::int32_t col) const;
    virtual std::int32_t getExtraRate(std::int32_t /*col*/) const { return 0; }
    virtual bool rollDrop(std::int32_t /*col*/) { return false; }
    virtual void giveDrop(std::int32_t /*col*/, std::int32_t /*damage*/) {}
    virtual void buildReactions() {}
    virtual std::int32_t getTargetRateBonus() const { return 0; }
    virtual bool tryGuts() { return false; }
    virtual void writeBack() {}
    virtual void payMpCost(std::int32_t /*col*/) {}
    virtual void addGauge(std::int32_t /*amount*/) {}
    // The monster's current level row; -1 for the other kinds.
    virtual std::int32_t getLevelRow() const { return -1; }
    virtual bool isFinished() const { return false; }
    // Deferred placing (below); whether the scene character is ready.
    virtual bool placeInScene();

    // ---- Parameters and statuses --------------------------------------------------------------
    std::int32_t getParam(std::int32_t index) const;
    std::int32_t getBaseParam(std::int32_t index) const;
    std::int32_t getParamModifier(std::int32_t index) const;
    // Attack, defence and speed with the turn-proportional acts; others as they are.
    std::int32_t getBattleParam(std::int32_t index) const;
    void setParam(std::int32_t index, std::int32_t value);
    void setBaseParam(std::int32_t index, std::int32_t value);
    // Entries 0..39 from the base and both status lists, with the caps and the life-point
    // states.
    void recalcParams();
    bool hasStatusKind(std::int32_t kind) const;
    // Sums over both lists.
    std::int32_t statusValue(std::int32_t kind) const;
    std::int32_t statusValue2(std::int32_t kind) const;
    // To fieldStatuses while a field act is active, else to statuses; kind 24 drops a prepared
    // action first. value2 is the step, source the given turns.
    void addStatus(std::int32_t kind, std::int32_t value, std::int32_t value2, std::int32_t source);
    // The first record of the kind from statuses (recalculation, cure reactions).
    bool removeStatus(std::int32_t kind);
    bool removeFieldStatus(std::int32_t kind);
    bool cureStatuses(std::int32_t act, std::int32_t count);
    void setStatusRemaining(std::int32_t kind, std::int32_t value);
    // Kinds 17..28 present in either list.
    std::int32_t countBadStatuses() const;
    // Immune to the bad status the act inflicts.
    bool resistsStatus(std::int32_t act) const;
    // 0 hit, 1 evaded, 2 the status-3 roll succeeded.
    std::int32_t evades(const BtlHitQuery& hit) const;
    std::int32_t adjustAccuracy(std::int32_t accuracy) const;
    // The burst points of one hit, asked of the attacker.
    std::int32_t burstPoints(std::int32_t chainValue, std::int32_t attackerKind,
                             std::int32_t targetKind, float attributeProduct,
                             std::int32_t targetCount, bool trackerEmpty,
                             std::int32_t gaugeSum) const;
    // Hit points at most 25 % of the maximum (integer percent).
    bool inPinch() const;
    // The reaction to a removed status: act 283 heals by its value, act 284 gives buffs 55, 56
    // and 57 with its value.
    void onStatusRemoved(std::int32_t kind);

    // ---- Hit points, gauges and turn upkeep --------------------------------------------------
    // The hit-point loss of a hit: reverse damage, the loss, its sound (soundRow, or the first
    // unsounded hit one of 120..123), the flinch and act 183's magic gain.
    void takeHpDamage(std::int32_t damage, bool flinch, std::int32_t soundRow);
    void loseMp(std::int32_t amount);
    // Nothing under status 111 while alive; clears the guts mark.
    void healHp(std::int32_t amount);
    void addMp(std::int32_t amount);
    // Party members only.
    virtual void addLp(std::int32_t /*amount*/) {}
    // Halved after a refill until the next turn start; at 0 the character is stunned.
    void damageStunGauge(std::int32_t amount);
    void recoverStunGauge(std::int32_t elapsed);
    void knockOut();
    void updateAliveFlag();
    // The turn upkeep when the character becomes active (elapsed: the turn's elapsed time);
    // whether a change was shown.
    bool startTurn(std::int32_t elapsed);
    bool tryRevive();
    bool hpUpkeep();
    bool mpUpkeep();
    // After a status removal: acts 283 and 284.
    void runCureReactions();
    // A hit's flinch, a mode shift, a gift and the support gauge (party members).
    virtual void flinch() { ++marks.flinches; }
    virtual void modeShift(std::int32_t mode) { marks.mode = mode; }
    virtual void presentGift(std::int32_t /*itemId*/, std::int32_t /*count*/) { ++marks.gifts; }
    virtual void changeSupportGauge(std::int32_t /*amount*/) {}
    virtual std::int32_t supportGaugeValue() const { return 0; }
    // The support mark the party panel shows; -1 none.
    virtual std::int32_t supportMark() const { return -1; }

    // ---- State, target filter, motions --------------------------------------------------------
    bool getStateFlag(std::int32_t index) const;
    void setStateFlag(std::int32_t index, bool value);
    bool alive() const { return stateFlags[kBtlFlagAlive] != 0; }
    bool matchesTargetFlags(std::uint32_t flags) const;
    void playIdleMotion();
    // A living character back to idle at home, its colour reset when asked.
    void returnToIdle(bool resetColour);
    // The character and its children (not those kept with their owner) on the manager's removal
    // list.
    void requestRemove();
    void stopRunningEffect();
    // A running effect of the same kind or a higher priority stays; otherwise it is stopped.
    void replaceRunningEffect(std::int32_t kind, std::int32_t priority);
    bool isLastActionOfTurn() const { return actionsTaken + 1 >= actionsPerTurn; }
    bool hasActionsLeft() const {
        return actionsTaken > 0 && alive() && actionsTaken < actionsPerTurn;
    }
    void startTurnActions() { actionsTaken = actionsPerTurn; }
    void startTurnActionsButOne() { actionsTaken = actionsPerTurn - 1; }

    // ---- Scene character ----------------------------------------------------------------------
    // The scene character of the character-table row: in the battle scene, or without a parent
    // in the deferred mode (placed 0 until placeInScene).
    void loadSceneChara(std::int32_t charaNo, std::int32_t variant);
    std::int32_t charaNo() const { return m_charaNo; }
    void setNodePosition(std::int32_t node, const Vector4& position);
    void setNodeRotation(std::int32_t node, const Vector4& rotation);
    void setNodeScale(std::int32_t node, const Vector4& scale);
    // Motion number and rate in hundredths from the command's words 2 and 3 (0 when missing).
    void playMotionCommand(const std::vector<std::int32_t>& command);
    // Home and facing (yaw, radians); a placed character moves there.
    void setHome(const Vector4& position, float yaw);
    void moveHome();
    void setVisible(bool visible);
    void showAllParts();
    // The battle's end, told to the scene character.
    void endBattleWork() { ++endBattleWorkCalls; }
    void detachFromOwner();
    // The character with the id has progress value or more, or there is none.
    bool isWaitOver(std::int32_t id, std::int32_t value) const;

    // ---- Actions and hits ---------------------------------------------------------------------
    // Through the action factory, at the front of the queue.
    BtlCharaAction* queueAction(std::int32_t command, std::int32_t argument,
                                const char* scriptName, std::int32_t scriptArg,
                                std::int32_t followUp);
    std::int32_t frontActionKind() const;
    BtlChara* frontActionTarget() const;
    void setFrontActionTarget(std::int32_t id);
    void popFrontAction();
    BtlCharaAction* frontAction() const;
    std::int32_t frontActionTargetId() const;
    std::int32_t frontActionTargetClass() const;
    std::int32_t frontActionReviveClass() const;
    std::int32_t frontActionRange() const;
    std::int32_t frontActionId() const;
    float frontActionWaitTime() const;
    void frontActionAttackAttributes(std::vector<std::int32_t>& out) const;
    void clearActionQueue();
    std::size_t queuedActions() const { return actionQueue.size(); }
    // Deletes the queued action with the script number; true when one went.
    bool cancelQueued(std::int32_t scriptNo);
    // A script's hit command: to the field act while it runs its own sequence, else a hit by
    // the manager's actor (this one when it is the actor or there is none).
    void hitCommand(std::int32_t hitEffect, std::int32_t value, std::int32_t sharePercent);
    void hit(std::int32_t hitEffect, std::int32_t value, std::int32_t sharePercent);
    bool isLastHit() const;
    void runSlotSequence();
    // The battle's own script first (tryEventScript), else the path rules (startSkillScript).
    bool startActionScript(std::int32_t scriptArg, std::int32_t value, const char* name);
    // Auxiliary characters made at position, owned by this one, with its rotation unless
    // takeRotation is false; their ids or -1 (nothing else happens then). A weapon takes over the
    // action of this one's hit record with one hit, and this one's record counts one hit for the
    // weapon's script.
    std::int32_t launchEffect(std::int32_t charaNo, const Vector4& position,
                              bool takeRotation = true);
    std::int32_t launchRemoteWeapon(std::int32_t charaNo, const Vector4& position,
                                    bool takeRotation = true);
    // A party member forgets its remembered command choice.
    virtual void forgetChoice() {}
    virtual std::int32_t rememberedChoice() const { return -1; }

    // The camera's view: point 0 the position; 1..25 the scene character's reference points.
    Vector4 getReferencePoint(std::int32_t kind) const override;
    Vector4 getRotation() const override;
    float getHeading() const override;
    std::int32_t getDataRow() const override { return m_charaNo; }

    BtlContext* battle() const { return m_battle; }
    BtlCharaMgr* manager() const;

    // ---- Fields -------------------------------------------------------------------------------
    Chara* sceneChara = nullptr;
    std::vector<BtlChara*> children;  // not owned: the manager owns every character
    BtlChara* owner = nullptr;
    EventExecBtlChara* eventReceivers[2] = {nullptr, nullptr};  // owned
    bool useSecondReceiver = false;
    std::string name;
    std::int32_t id = -1;
    std::int32_t slotNo = -1;
    std::int32_t kindId = -1;
    bool updateMark = false;
    std::int32_t actionsPerTurn = 1;
    std::int32_t actionsTaken = 0;
    std::array<std::int32_t, kParamCount> params{};
    BtlStatusList statuses;
    BtlStatusList fieldStatuses;
    std::deque<std::unique_ptr<BtlCharaAction>> actionQueue;
    BtlHitRecord hitRecord;
    BtlCombatMarks marks;
    BtlCharaReactionMgr reactions;
    std::array<std::uint8_t, kBtlStateFlagCount> stateFlags{};
    std::array<std::int32_t, kBtlCounterCount> counters{};
    std::vector<vantor::ItemRef> battleItems;
    vantor::ItemInstance usedItem;
    vantor::ItemInstance usedItem2;
    float launchRotation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float radius = 0.5f;
    float radius2 = 0.0f;
    float colourTarget[3] = {-1.0f, -1.0f, -1.0f};
    float idleTimer = 0.0f;
    std::int32_t runningEffectId = -1;
    std::int32_t runningEffectKind = -1;
    std::int32_t runningEffectPriority = -1;
    bool placed = true;
    std::int32_t stunTimer = 0;
    // Home and facing.
    Vector4 home{0.0f, 0.0f, 0.0f, 0.0f};
    float homeYaw = 0.0f;
    // The idle motion played last (-1 none), with its sub-motion, for the tests and the trace.
    std::int32_t idleMotion = -1;
    std::int32_t idleSubMotion = -1;
    // The scene character's idle flag: set after the standing and the down motion only.
    bool idleFlag = false;
    std::int32_t endBattleWorkCalls = 0;
    // The stance value and the display flags (bit n flag n) the event commands set.
    std::int32_t stance = 0;
    std::uint32_t displayFlags = 0;
    // The timeline's: the link group (-1 none, 0, 1), the wait stored after the last action and
    // the chance status 11 rolls with.
    std::int32_t linkGroup = -1;
    std::int32_t lastWait = 0;
    std::int32_t quickChance = 0;
    // Cleared when the timeline starts the character's turn.
    bool turnFlag = false;

protected:
    BtlContext* m_battle;
    std::int32_t m_charaNo = -1;

private:
    void attach();
    // The launcher's scene rotation, into launchRotation and this one's scene character.
    void takeLaunchRotation(const BtlChara& launcher);
};
