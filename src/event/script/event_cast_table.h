// The event cast table: 53 alias slots for the cast ids 10026..10078 (also addressed by index
// 0..52), each the actor bound to it (-1 none) and a 4-float value, and the per-command rules
// that rewrite the actor ids in an event command's arguments through it.
//
// Actor ids in arguments: 601 is the current player character; 678..9999 stand for
// 10000..19321; 10026..10078 are the alias ids, replaced by their bound actor while bound.
// Bindings last until a command unbinds them, across events. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class EventCastTable {
public:
    static constexpr std::int32_t kFirstId = 10026;
    static constexpr std::int32_t kCount = 53;
    static constexpr std::int32_t kLastId = kFirstId + kCount - 1;

    // Command words of the two binding commands.
    static constexpr std::int32_t kUnbindAll = 0x74300001;
    static constexpr std::int32_t kBind = 0x74300002;

    EventCastTable() { reset(); }

    // Every entry unbound with a zero value.
    void reset();

    // Rewrites the actor-id arguments of one command (its code word, then its arguments) in
    // place. True asks the caller to write the command back; false means it was not changed.
    // The binding commands change the table and answer false. Never reads or writes past the
    // command's words.
    bool remapCommand(std::span<std::int32_t> command);

    static bool isCastId(std::int32_t id) { return id >= kFirstId && id <= kLastId; }
    // 10026 + index for 0..52, else -1.
    static std::int32_t idOfIndex(std::int32_t index) {
        return index >= 0 && index < kCount ? kFirstId + index : -1;
    }
    // Ignored outside 10026..10078.
    void assign(std::int32_t castId, std::int32_t characterId);
    void setValue(std::int32_t castId, const float value[4]);
    // The bound actor of a cast id; any other id, or an unbound one, answers itself.
    std::int32_t mappedId(std::int32_t id) const;
    // Zero outside the range.
    void getValue(std::int32_t castId, float out[4]) const;
    // The first cast id bound to the character, -1 none (and for -1).
    std::int32_t findCastId(std::int32_t characterId) const;

private:
    struct Entry {
        std::int32_t character;
        float value[4];
    };

    // One argument word through the compact form, the alias slots and the player character.
    std::int32_t remapActorId(std::int32_t word) const;
    void bind(std::span<const std::int32_t> command);

    std::array<Entry, kCount> m_entries{};
};
