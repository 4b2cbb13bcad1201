// The content rows of the party tables: initial rows, level stats, skill lists, the battle
// reaction list and the name texts. A content set replaces this one module; PartyDataManager
// (party_data.h) reads it and checks indices first. Built once on first use, immutable after;
// any thread may read.
#pragma once

#include <cstdint>

#include "data/party/party_data.h"

namespace vantor {

constexpr std::int32_t kPartySkillRows = 46;
constexpr std::int32_t kPartyReactionEntries = 13;
constexpr std::int32_t kPartyMaxLevel = 99;
constexpr std::int32_t kPartyLevelStats = 8;

// Member 0..8's initial row; null outside.
const PartyInitialRow* partyInitialRowContent(std::int32_t i);
// Base stat 0..7 of member 0..8 at level 1..99; 0 outside.
std::int32_t partyLevelStatContent(std::int32_t i, std::int32_t level, std::int32_t stat);
// Member 0..8's skill list (kPartySkillRows rows and the end row); null outside.
const PartySkillRow* partySkillListContent(std::int32_t i);
// The battle reaction list every member holds (entries and the end entry).
const PartyReaction* partyReactionContent();
// The empty reaction list (the end entry alone).
const PartyReaction* partyEmptyReactionContent();

enum class PartyNameTable : std::int32_t { DisplayJp, Display, Tag };
// Member 0..8's text in the table; null outside.
const char* partyNameContent(PartyNameTable table, std::int32_t i);

}  // namespace vantor
