// Provisional: the least event cast table, until the event runner keeps its own. 53 entries for
// the cast ids 10026..10078 (also addressed by index 0..52), each the character assigned to the
// cast id (-1 none) and a 4-float value. Tests and the event side fill it; the widgets read it
// through their event services. Game thread only.
#pragma once

#include <array>
#include <cstdint>

class EventCastTable {
public:
    static constexpr std::int32_t kFirstId = 10026;
    static constexpr std::int32_t kCount = 53;

    EventCastTable() { reset(); }

    // Every entry unassigned with a zero value.
    void reset();
    static bool isCastId(std::int32_t id) { return id >= kFirstId && id < kFirstId + kCount; }
    // 10026 + index for 0..52, else -1.
    static std::int32_t idOfIndex(std::int32_t index) {
        return index >= 0 && index < kCount ? kFirstId + index : -1;
    }
    // Ignored outside 10026..10078.
    void assign(std::int32_t castId, std::int32_t characterId);
    void setValue(std::int32_t castId, const float value[4]);
    // The assigned character of a cast id; any other id, or an unassigned one, answers itself.
    std::int32_t mappedId(std::int32_t id) const;
    // Zero outside the range.
    void getValue(std::int32_t castId, float out[4]) const;
    // The first cast id assigned to the character, -1 none (and for -1).
    std::int32_t findCastId(std::int32_t characterId) const;

private:
    struct Entry {
        std::int32_t character;
        float value[4];
    };
    std::array<Entry, kCount> m_entries{};
};

// The process's table.
EventCastTable& eventCastTable();
