// The event cast table and its command rewriting.
#include "event/script/event_cast_table.h"

#include <algorithm>
#include <cstddef>

#include "save/state/event_state.h"

namespace {

constexpr std::int32_t kCastPlayerChara = 601;
constexpr std::int32_t kCastCompactFirst = 678;
constexpr std::int32_t kCastCompactLast = 9999;
// Shifts the compact range up to start at 10000: 678 becomes 10000 and 9999 becomes 19321.
constexpr std::int32_t kCastCompactOffset = 9322;

// Portrait-and-actor command whose third argument is an actor only for the kinds 2 and 3.
constexpr std::uint32_t kCastActorOfKind = 0x74000001;

// The codes first..last remap arguments a and b (0: none). Codes not listed change nothing.
struct CastRemapRule {
    std::uint32_t first;
    std::uint32_t last;
    // Positions in the command's words. Position 0 is the command code itself and is not remapped,
    // which is why 0 can stand for none.
    std::uint8_t a;
    std::uint8_t b;
};

// Makes a range that holds a single code, so single codes and spans share one table and one
// lookup.
constexpr CastRemapRule castOne(std::uint32_t code, std::uint8_t a, std::uint8_t b = 0) {
    return {code, code, a, b};
}
constexpr CastRemapRule castSpan(std::uint32_t first, std::uint32_t last, std::uint8_t a,
                                 std::uint8_t b = 0) {
    return {first, last, a, b};
}

// Sorted by code, without overlaps (checked below).
constexpr CastRemapRule kCastRules[] = {
    castOne(0x70000003, 1),
    castSpan(0x71000003, 0x71000005, 1),
    castSpan(0x71000007, 0x71000009, 1),
    castOne(0x71000017, 1),
    castOne(0x71000019, 1),
    castOne(0x7100001A, 1),
    castOne(0x7100001C, 1),
    castOne(0x7100001E, 1),
    castOne(0x71000021, 1),
    castOne(0x71000028, 1),
    castOne(0x73000003, 1),
    castOne(0x73000004, 1, 3),
    castSpan(0x73000005, 0x73000011, 1),
    castOne(0x73000012, 1, 3),
    castOne(0x73000013, 1),
    castOne(0x73000014, 1, 3),
    castOne(0x73000015, 1),
    castOne(0x73000017, 1),
    castSpan(0x73000018, 0x73000019, 1, 3),
    castOne(0x7300001A, 1),
    castSpan(0x7300001B, 0x7300001C, 1, 3),
    castSpan(0x7300001D, 0x7300001E, 1),
    castOne(0x73000020, 1, 3),
    castSpan(0x73000021, 0x73000025, 1),
    castOne(0x73000026, 1, 6),
    castOne(0x73000027, 1),
    castOne(0x73000028, 1, 6),
    castOne(0x73000029, 1, 4),
    castSpan(0x7300002A, 0x73000031, 1),
    castOne(0x73000034, 1, 3),
    castOne(0x73000036, 1, 3),
    castOne(0x73000038, 1, 3),
    castSpan(0x7300003A, 0x7300003E, 1),
    castSpan(0x73000040, 0x73000043, 1),
    castOne(0x73000044, 1, 3),
    castOne(0x73000045, 1, 2),
    castSpan(0x73000046, 0x73000047, 1),
    castSpan(0x73000049, 0x7300004B, 1, 2),
    castOne(0x7300004D, 1, 2),
    castSpan(0x73000052, 0x73000053, 1),
    castSpan(0x73000054, 0x73000057, 1, 3),
    castOne(0x7300005F, 1),
    castOne(0x73000061, 1),
    castSpan(0x73000063, 0x73000068, 1),
    castOne(0x7300006A, 1),
    castSpan(0x73000071, 0x73000073, 1),
    castSpan(0x73000076, 0x73000078, 1),
    castSpan(0x74000003, 0x74000004, 2),
    castSpan(0x74000006, 0x74000007, 2),
    castOne(0x74000009, 2, 8),
    castOne(0x74000011, 2),
    castSpan(0x74100011, 0x74100012, 1),
    castSpan(0x7500002B, 0x7500002D, 1),
    castOne(0x7800000A, 1),
};

// Checked at compile time because findCastRule searches by halves: a rule out of order or
// overlapping its neighbour could make it miss a code or pick the wrong rule.
constexpr bool castRulesSortedAndDisjoint() {
    for (std::size_t i = 0; i < std::size(kCastRules); ++i) {
        if (kCastRules[i].first > kCastRules[i].last) return false;
        if (i > 0 && kCastRules[i - 1].last >= kCastRules[i].first) return false;
    }
    return true;
}
static_assert(castRulesSortedAndDisjoint());

// Finds the first rule that starts above the code and steps back to the one before it, the only
// rule that can contain the code. For 0x71000006 that is the span ending at 0x71000005, so the
// result is null. A code below the first rule has nothing to step back to.
const CastRemapRule* findCastRule(std::uint32_t code) {
    const CastRemapRule* end = std::end(kCastRules);
    const CastRemapRule* it =
        std::upper_bound(std::begin(kCastRules), end, code,
                         [](std::uint32_t c, const CastRemapRule& rule) { return c < rule.first; });
    if (it == std::begin(kCastRules)) return nullptr;
    --it;
    return code <= it->last ? it : nullptr;
}

// Valid only for ids that isCastId accepts; a smaller id would wrap to a huge index. The callers
// test first.
std::size_t castSlotOf(std::int32_t castId) {
    return static_cast<std::size_t>(castId - EventCastTable::kFirstId);
}

}  // namespace

void EventCastTable::reset() {
    // Character -1 marks an unbound entry.
    for (Entry& e : m_entries) e = Entry{-1, {0.0f, 0.0f, 0.0f, 0.0f}};
}

std::int32_t EventCastTable::remapActorId(std::int32_t word) const {
    // The order matters. Compact ids are widened first so that the table sees the full id, and the
    // player id is resolved last so that an entry bound to 601 also yields the current player
    // character.
    if (word >= kCastCompactFirst && word <= kCastCompactLast) word += kCastCompactOffset;
    word = mappedId(word);
    if (word == kCastPlayerChara) word = getPlayerCharaId();
    return word;
}

void EventCastTable::bind(std::span<const std::int32_t> command) {
    // Needs the code, the cast id and the character; a shorter command binds nothing.
    if (command.size() < 3) return;
    std::int32_t castId = command[1];
    if (castId < kFirstId) castId += kFirstId;  // a slot index
    assign(castId, command[2]);
}

// Rewrites the actor ids of a command in place. Bind and unbind commands act on the table itself
// and return false. True means the code is one that carries actor ids, even if no word ended up
// different.
bool EventCastTable::remapCommand(std::span<std::int32_t> command) {
    if (command.empty()) return false;
    const auto code = static_cast<std::uint32_t>(command[0]);
    if (code == static_cast<std::uint32_t>(kUnbindAll)) {
        reset();
        return false;
    }
    if (code == static_cast<std::uint32_t>(kBind)) {
        bind(command);
        return false;
    }
    const auto remapArgument = [&](std::size_t argument) {
        // Skips the none position and arguments a short command does not have.
        if (argument != 0 && argument < command.size())
            command[argument] = remapActorId(command[argument]);
    };
    // Handled apart from the rules because it depends on the kind in word 1: with kind 2 or 3 word
    // 3 is remapped, with another kind it stays as it is.
    if (code == kCastActorOfKind) {
        // Reported as changed whatever the kind.
        if (command.size() > 1 && (command[1] == 2 || command[1] == 3)) remapArgument(3);
        return true;
    }
    const CastRemapRule* rule = findCastRule(code);
    if (rule == nullptr) return false;
    remapArgument(rule->a);
    remapArgument(rule->b);
    return true;
}

// Changes only the character; the four values of the entry stay. Ids outside the table are
// ignored.
void EventCastTable::assign(std::int32_t castId, std::int32_t characterId) {
    if (!isCastId(castId)) return;
    m_entries[castSlotOf(castId)].character = characterId;
}

void EventCastTable::setValue(std::int32_t castId, const float value[4]) {
    if (!isCastId(castId)) return;
    Entry& e = m_entries[castSlotOf(castId)];
    for (int i = 0; i < 4; ++i) e.value[i] = value[i];
}

// An unbound cast id comes back unchanged, as does an id outside the table. Only one lookup is
// made: a character that is itself a cast id is not followed further.
std::int32_t EventCastTable::mappedId(std::int32_t id) const {
    if (!isCastId(id)) return id;
    const std::int32_t character = m_entries[castSlotOf(id)].character;
    return character != -1 ? character : id;
}

void EventCastTable::getValue(std::int32_t castId, float out[4]) const {
    // Cleared first so that an id outside the table yields four zeros instead of leaving the
    // caller's array unset.
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    if (!isCastId(castId)) return;
    const Entry& e = m_entries[castSlotOf(castId)];
    for (int i = 0; i < 4; ++i) out[i] = e.value[i];
}

std::int32_t EventCastTable::findCastId(std::int32_t characterId) const {
    if (characterId == -1) return -1;  // unbound entries name no character
    // If a character is bound to several entries, the lowest cast id is returned.
    for (std::int32_t i = 0; i < kCount; ++i) {
        if (m_entries[static_cast<std::size_t>(i)].character == characterId) return kFirstId + i;
    }
    return -1;
}
