// Our content for the party tables: the nine initial rows, level stats between the fixed rows of
// levels 1 and 20, skill lists in the shared 46-row pattern with each member's own skill ids, the
// shared battle reaction list and the name texts.
#include "data/party/party_content.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantor {

namespace {

constexpr std::int32_t kPartyContentMembers = 9;

// Initial rows: flag, level, exp, stats 0..10, slots 0..8, reaction list.
constexpr PartyInitialRow kPartyContentInitial[kPartyContentMembers] = {
    {{1, 1, 0, 30, 36, 20, 6, 3, 5, 1, 2, 250, 4, 1, 576, 686, -1, -1, -1, -1, -1, -1, -1, 0}},
    {{1, 1, 0, 38, 23, 15, 8, 4, 4, 2, 3, 300, 4, 1, 581, 698, -1, -1, -1, -1, -1, -1, -1, 1}},
    {{1, 1, 0, 40, 30, 18, 8, 5, 4, 2, 4, 350, 4, 1, 586, 692, -1, -1, -1, -1, -1, -1, -1, 2}},
    {{0, 1, 0, 50, 16, 30, 10, 4, 3, 2, 3, 500, 4, 1, 591, 686, -1, -1, -1, -1, -1, -1, -1, 3}},
    {{0, 6, 277, 84, 29, 34, 32, 19, 8, 8, 12, 450, 4, 1, 596, 687, -1, -1, -1, -1, -1, -1, -1, 4}},
    {{0, 8, 695, 93,  25, 40, 32, 19, 23, 10, 17, 400,
      4, 1, 601, 700, -1, -1, -1, -1, -1, -1, -1, 5}},
    {{1, 4, 65, 51, 55, 20, 14, 9, 19, 3, 7, 300, 4, 1, 606, 686, -1, -1, -1, -1, -1, -1, -1, 6}},
    {{0, 4, 65, 57, 15, 28, 14, 13, 13, 6, 11, 400, 4, 1, 611, 686, -1, -1, -1, -1, -1, -1, -1, 7}},
    {{1, 5, 145, 64, 29, 27, 20, 14, 18, 6, 8, 350, 4, 1, 616, 699, -1, -1, -1, -1, -1, -1, -1, 8}},
};

// Base stats 0..7 at level 1 and at level 20 (and above).
constexpr std::int32_t kPartyContentLevel1[kPartyContentMembers][kPartyLevelStats] = {
    {30, 36, 20, 6, 3, 5, 1, 2},  {38, 23, 15, 8, 4, 4, 2, 3},  {40, 30, 18, 8, 5, 4, 2, 4},
    {50, 16, 30, 10, 4, 3, 2, 3}, {60, 24, 24, 12, 6, 3, 2, 4}, {55, 18, 26, 11, 5, 6, 2, 4},
    {35, 45, 17, 8, 3, 7, 1, 3},  {48, 15, 22, 8, 4, 4, 2, 5},  {43, 23, 19, 9, 4, 6, 2, 3},
};
constexpr std::int32_t kPartyContentLevel20[kPartyContentMembers][kPartyLevelStats] = {
    {97, 94, 58, 55, 52, 84, 13, 20},    {115, 52, 34, 66, 62, 62, 11, 18},
    {120, 81, 46, 68, 72, 64, 20, 32},   {156, 34, 77, 98, 74, 60, 18, 27},
    {180, 60, 62, 105, 91, 43, 22, 34},  {171, 47, 64, 98, 72, 91, 24, 38},
    {109, 112, 37, 66, 51, 113, 15, 25}, {142, 41, 60, 66, 64, 61, 26, 41},
    {126, 58, 47, 76, 64, 93, 18, 25},
};

// MP costs of rows 2..9.
constexpr std::int8_t kPartyContentMpCosts[kPartyContentMembers][8] = {
    {7, 14, 20, 40, 20, 30, 15, 23},  {12, 24, 20, 40, 27, 41, 38, 57},
    {8, 16, 14, 21, 25, 38, 27, 54},  {5, 15, 8, 16, 11, 33, 6, 15},
    {8, 16, 20, 40, 17, 26, 24, 36},  {6, 12, 8, 12, 13, 20, 7, 14},
    {16, 24, 15, 23, 32, 64, 40, 60}, {7, 21, 6, 12, 10, 15, 13, 26},
    {9, 18, 13, 26, 19, 29, 19, 38},
};
constexpr std::int8_t kPartyContentCommandLevels[8] = {1, -1, 4, -1, 8, -1, 13, -1};

// Skill ids: each member owns a block of 40 skills laid out in the order of its list (basic
// attack, follow-up attack, commands and variants, story abilities, support skills, its own
// abilities, six extra moves); the first member's block starts at its basic attack, skill 2.
constexpr std::int32_t kPartyContentFirstAttack = 2;
constexpr std::int32_t kPartyContentOwnStride = 40;
constexpr std::int32_t kPartyContentAbilityOffset = 30;  // rows 31..34
constexpr std::int32_t kPartyContentExtraOffset = 34;    // member 1's rows 40..45
// Every list holds five of the first member's extra moves as its common abilities.
constexpr std::int32_t kPartyContentCommonBase = kPartyContentFirstAttack + 34;
// The events that open the story abilities (rows 10..13) follow the two support events.
constexpr std::int32_t kPartyContentSupportEventA = 189;
constexpr std::int32_t kPartyContentSupportEventB = 190;
constexpr std::int32_t kPartyContentStoryEventBase = 191;

constexpr PartyReaction kPartyContentReactions[kPartyReactionEntries + 1] = {
    {{33, 14, 50, 1, 0, 0, 1}}, {{33, 15, 50, 1, 0, 0, 1}},  {{34, 16, 0, 1, 0, 1, 1}},
    {{34, 17, 0, 1, 0, 1, 1}},  {{33, 18, 50, 2, 0, 0, 1}},  {{33, 19, 50, 2, 0, 0, 1}},
    {{34, 26, 0, 2, 0, 1, 1}},  {{33, 22, 50, 3, 0, 0, 1}},  {{33, 23, 50, 3, 0, 0, 1}},
    {{34, 28, 0, 3, 0, 1, 1}},  {{33, 24, 100, 1, 1, 0, 1}}, {{33, 25, 100, 1, 1, 0, 1}},
    {{34, 29, 0, 1, 1, 1, 1}},  {{-1, -1, 0, 0, 0, 0, 0}},
};
constexpr PartyReaction kPartyContentNoReactions[1] = {{{-1, -1, 0, 0, 0, 0, 0}}};

constexpr const char* kPartyContentNamesJp[kPartyContentMembers] = {
    "ＰＣ００", "ＰＣ０１", "ＰＣ０２", "ＰＣ０３", "ＰＣ０４",
    "ＰＣ０５", "ＰＣ０６", "ＰＣ０７", "ＰＣ０８",
};
constexpr const char* kPartyContentNames[kPartyContentMembers] = {
    "Pc00", "Pc01", "Pc02", "Pc03", "Pc04", "Pc05", "Pc06", "Pc07", "Pc08",
};
constexpr const char* kPartyContentTags[kPartyContentMembers] = {
    "PARTY_PC00", "PARTY_PC01", "PARTY_PC02", "PARTY_PC03", "PARTY_PC04",
    "PARTY_PC05", "PARTY_PC06", "PARTY_PC07", "PARTY_PC08",
};

bool partyContentIndex(std::int32_t i) { return i >= 0 && i < kPartyContentMembers; }

// A row open by learn level alone, or (learnLevel -1) by the events given.
PartySkillRow partyContentRow(std::int32_t r, std::int32_t skill, std::int32_t kind,
                              std::int32_t learnLevel, std::int32_t mpCost = 0,
                              std::int32_t eventRun = -1) {
    return {skill,
            kind,
            static_cast<std::int8_t>(r),
            static_cast<std::int8_t>(learnLevel),
            static_cast<std::int8_t>(mpCost),
            0,
            eventRun,
            -1};
}

using PartyContentList = std::array<PartySkillRow, kPartySkillRows + 1>;

PartyContentList partyContentSkillList(std::int32_t m) {
    // Rows 0..29 hold the block's first 30 skills in order.
    const std::int32_t own = kPartyContentFirstAttack + m * kPartyContentOwnStride;
    PartyContentList list{};
    std::int32_t r = 0;
    list[0] = partyContentRow(r++, own, 0, 0);
    list[1] = partyContentRow(r++, own + 1, 0, -1);
    for (std::int32_t c = 0; c < 8; ++c, ++r) {
        list[r] = partyContentRow(r, own + r, 2, kPartyContentCommandLevels[c],
                                  kPartyContentMpCosts[m][c]);
    }
    for (std::int32_t s = 0; s < 4; ++s, ++r) {
        list[r] = partyContentRow(r, own + r, 1, -1, 0, kPartyContentStoryEventBase + m * 4 + s);
    }
    for (std::int32_t s = 0; s < 16; ++s, ++r) {
        const bool unlisted = r == 14 || r == 16 || r == 22 || r == 26;
        std::int32_t learnLevel = -1;
        std::int32_t event = -1;
        if (r == 14 || r == 16) {
            learnLevel = 1;
        } else if (r == 18 || r == 26 || r == 28) {
            event = kPartyContentSupportEventA;
        } else if (r == 22 || r == 24 || r == 29) {
            event = kPartyContentSupportEventB;
        }
        list[r] = partyContentRow(r, own + r, unlisted ? -1 : 0, learnLevel, 0, event);
    }
    list[r] = partyContentRow(r, kPartyContentFirstAttack, 0, -1);
    ++r;
    for (std::int32_t s = 0; s < 4; ++s, ++r) {
        list[r] = partyContentRow(r, own + kPartyContentAbilityOffset + s, 1, -1);
    }
    for (std::int32_t s = 0; s < 5; ++s, ++r) {
        list[r] = partyContentRow(r, kPartyContentCommonBase + s, 1, -1);
    }
    for (std::int32_t s = 0; s < 6; ++s, ++r) {
        list[r] = m == 1 ? partyContentRow(r, own + kPartyContentExtraOffset + s, -1, -1)
                         : partyContentRow(r, kPartyContentFirstAttack, 1, -1);
    }
    list[r] = {-1, -1, -1, -1, 0, 0, -1, -1};
    return list;
}

}  // namespace

const PartyInitialRow* partyInitialRowContent(std::int32_t i) {
    return partyContentIndex(i) ? &kPartyContentInitial[i] : nullptr;
}

// Levels 2..19 lie on the straight line between the fixed rows, truncated, so they never
// decrease.
std::int32_t partyLevelStatContent(std::int32_t i, std::int32_t level, std::int32_t stat) {
    if (!partyContentIndex(i) || level < 1 || level > kPartyMaxLevel || stat < 0 ||
        stat >= kPartyLevelStats) {
        return 0;
    }
    const std::int32_t low = kPartyContentLevel1[i][stat];
    const std::int32_t high = kPartyContentLevel20[i][stat];
    if (level >= 20) return high;
    return low + (high - low) * (level - 1) / 19;
}

const PartySkillRow* partySkillListContent(std::int32_t i) {
    static const std::array<PartyContentList, kPartyContentMembers> lists = [] {
        std::array<PartyContentList, kPartyContentMembers> out{};
        for (std::int32_t m = 0; m < kPartyContentMembers; ++m) out[m] = partyContentSkillList(m);
        return out;
    }();
    return partyContentIndex(i) ? lists[static_cast<std::size_t>(i)].data() : nullptr;
}

const PartyReaction* partyReactionContent() { return kPartyContentReactions; }

const PartyReaction* partyEmptyReactionContent() { return kPartyContentNoReactions; }

const char* partyNameContent(PartyNameTable table, std::int32_t i) {
    if (!partyContentIndex(i)) return nullptr;
    switch (table) {
        case PartyNameTable::DisplayJp:
            return kPartyContentNamesJp[i];
        case PartyNameTable::Display:
            return kPartyContentNames[i];
        case PartyNameTable::Tag:
            return kPartyContentTags[i];
    }
    return nullptr;
}

}  // namespace vantor
