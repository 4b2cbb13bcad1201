// The battle's field acts, as far as the characters and their statuses need them: whether an act
// is active (statuses then go to the field-act lists) or runs its own sequence (hits then go to
// it), the act records of the two sides with the status kinds each act gave, the healed amount
// gathered for status 115, and the pending step.
//
// Provisional in part: the acts themselves (their rows, start, steps and applications) come with
// the field acts of the battle; here start (side, number) makes the act record and readies the
// application record for applyHit, and does nothing more. Game thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/damage/btl_hit_record.h"

class BtlChara;
class BtlCharaMgr;

struct BtlFieldActRecord {
    std::int32_t number = -1;
    // The status kinds the act's application gave, each once, in the order first given.
    std::vector<std::int32_t> kinds;
};

class BtlFieldActMgr {
public:
    static constexpr std::int32_t kPartySide = 0;
    static constexpr std::int32_t kOtherSide = 1;

    // The characters whose field-act lists an act's replacement clears; not owned.
    void bind(BtlCharaMgr* charas) { m_charas = charas; }

    // The field act whose action has not been waited for.
    bool running() const { return false; }
    // Statuses go to the field-act lists while set.
    bool isActive() const { return active; }
    // Hit commands go to takeHit while set.
    bool isRunning() const { return runningSequence; }
    void takeHit() { ++hitsTaken; }
    bool hasPendingStep() const { return pendingStep != -1; }
    void continueStep() { ++stepsContinued; }
    // Turn end or a boss's death.
    void report(BtlChara* /*chara*/) { ++reports; }

    // Makes the side's act record (the number given) and sets the application record up for
    // it; a record it replaces takes its status kinds off every character's field-act list
    // first. The started act is the last act. Sides other than 0 and 1 start nothing.
    void start(std::int32_t side, std::int32_t number);
    const BtlFieldActRecord* act(std::int32_t side) const;

    // The status kind is noted once in the last act's kind list; nothing before any act.
    void recordStatusKind(std::int32_t kind);
    void noteStatus(std::int32_t kind) { recordStatusKind(kind); }
    // Every character of both sides loses the act's kinds from its field-act list.
    void removeActStatuses(const BtlFieldActRecord& act);
    // A heal's asked amount joins the guard value when the party act (else the other act) gave
    // status 115.
    void addHealed(std::int32_t amount);
    void noteHeal(std::int32_t amount) { addHealed(amount); }
    std::int32_t accumulatedValue() const { return guardValue; }
    void clearHealed() { guardValue = 0; }
    void clearAccumulated() { clearHealed(); }
    // One more hit of the application record (effect 0, value 0, the full share) through the
    // battle's damage manager; nothing before any act. Counted in hitsApplied.
    void applyHit();

    bool active = false;
    bool runningSequence = false;
    std::int32_t number = -1;
    bool ownerParty = false;
    std::int32_t pendingStep = -1;
    std::int32_t guardValue = 0;
    std::int32_t hitsTaken = 0;
    std::int32_t stepsContinued = 0;
    std::int32_t reports = 0;
    std::int32_t hitsApplied = 0;
    // The hit record of the acts' applications, reused for every start.
    BtlHitRecord application;

private:
    BtlCharaMgr* m_charas = nullptr;  // not owned
    std::unique_ptr<BtlFieldActRecord> m_acts[2];
    BtlFieldActRecord* m_last = nullptr;
};
