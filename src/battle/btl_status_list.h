// A battle character's running statuses (poison, a raised attack and the like): the status
// record and the list of them, oldest first, with the operations that add a status (replacing by
// icon group or kind), remove it by position or kind, clear the list and cure statuses for a cure
// effect. Every operation that changes the list ends with the owner's recalculation (clear
// always); removing by kind then runs the owner's reaction to a removed status. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BtlChara;

struct BtlStatus {
    static constexpr std::int32_t kModifierCount = 40;
    std::int32_t kind = -1;
    // -1 for a status without limit.
    std::int32_t turnsLeft = -1;
    float value = 0.0f;
    // The per-turn amount; the look-ups read it as the record's count.
    std::int32_t step = 0;
    // Per-parameter modifiers while the status lasts.
    std::array<std::int32_t, kModifierCount> modifiers{};
    // -1 when the kind has none.
    std::int32_t iconGroup = -1;
    bool alive = true;

    // The value truncated to an integer, saturating at the 32-bit bounds.
    std::int32_t intValue() const;
};

// The owner is never null: the add asks it for the turns and modifiers of a kind.
class BtlStatusList {
public:
    explicit BtlStatusList(BtlChara* owner) : m_owner(owner) {}
    BtlStatusList(const BtlStatusList&) = delete;
    BtlStatusList& operator=(const BtlStatusList&) = delete;

    BtlChara* owner() const { return m_owner; }
    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    // Oldest first; null past the end.
    const BtlStatus* at(std::size_t index) const;
    BtlStatus* at(std::size_t index);

    // A kind of -1 adds nothing. The new record replaces the first of its icon group (of its
    // kind when it has none), except that a limitless record of the same kind stays against a
    // value not above its own.
    void add(std::int32_t kind, std::int32_t value, std::int32_t step, std::int32_t givenTurns);
    void removeAt(std::size_t index);
    // The first record of the kind; true when one went.
    bool remove(std::int32_t kind);
    // Every record but those of kind 1; recalculates in every case.
    void clear();
    // The removals of a cure effect; true when any went.
    bool cure(std::int32_t act, std::int32_t count);
    // A turn's passing: every limited record's remaining turns go down by elapsed, and those
    // left at 0 or below are deleted (no removal reaction), with one recalculation when any went.
    void tick(std::int32_t elapsed);

    // The first record of the kind: presence, value (truncated), count (the step) and the
    // second value; 0 when absent.
    bool has(std::int32_t kind) const;
    std::int32_t value(std::int32_t kind) const;
    std::int32_t value2(std::int32_t kind) const;
    // Sums over every record of the kind.
    std::int32_t sumValue(std::int32_t kind) const;
    std::int32_t sumValue2(std::int32_t kind) const;
    // Adds every record's 40 modifiers.
    void applyDeltas(std::int32_t parameters[BtlStatus::kModifierCount]) const;
    // The remaining turns of the first record of the kind.
    void setRemaining(std::int32_t kind, std::int32_t value);
    // Deletes every record without recalculating (the owner's destruction).
    void release() { m_records.clear(); }

private:
    void recalc();
    std::int32_t indexOf(std::int32_t kind) const;

    BtlChara* m_owner;  // not owned
    std::vector<std::unique_ptr<BtlStatus>> m_records;
};

// The status tables and look-ups.
// The entry of the kind with its index (-1 when absent).
bool hasStatus(const BtlStatusList& list, std::int32_t kind);
std::int32_t statusValue(const BtlStatusList& list, std::int32_t kind,
                         std::int32_t* index = nullptr);
std::int32_t statusCount(const BtlStatusList& list, std::int32_t kind,
                         std::int32_t* index = nullptr);
// The icon group of an effect kind; -1 for none.
std::int32_t statusIconOf(std::int32_t kind);
// The turns a status of the kind lasts on the character (-1 without limit).
std::int32_t statusTurnsOf(const BtlChara& chara, std::int32_t kind, std::int32_t givenTurns);
// Fills the modifiers a status of the kind and value applies to the character (by parameter
// number: 0 the level (what the level buffs and the level drain change), 8 attack, 9 defence,
// 10 speed, 11 and 12 the rates, 14 the further value, 19 evasion).
void statusModifiersOf(const BtlChara& chara, std::int32_t kind, std::int32_t value,
                       std::int32_t modifiers[BtlStatus::kModifierCount]);
