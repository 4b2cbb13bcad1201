// The roster (the up to twelve characters who have joined) and the formation (the up to four of
// them in the active party), as operations on the save data's roster words
// (partySaveServices().rosterWords()). Slots hold a party index 0..8 or -1; filled roster slots
// stay packed at the front. Every refusal is false or -1 with no change; without roster words
// (neutral services) everything refuses. A slot holding a value outside 0..8 has no member.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/party/party_services.h"

namespace vantor {

class PartyMember;

// Changes.
// Puts member i (0..8) into the first empty roster slot; a member whose weapon slot is empty is
// set up first; then its joined mark is set, its equipment recorded as known and the field's
// followers rebuilt. False when the roster is full or already holds i.
bool partyRosterAdd(std::int32_t i);
// Takes member i out of the roster, clears its joined mark and closes the gap; false for the
// player character, an invalid i or one not in the roster. The formation is not touched.
bool partyRosterRemove(std::int32_t i);
// Every roster slot that does not hold the player character becomes empty (no compaction).
bool rosterKeepPlayerOnly();
// One compaction pass: moves a single gap to the end.
void rosterCompact();
// Every roster member with current HP 0 or less gets HP 1.
void reviveFallenMembers();
// Every roster member restores HP, MP and LP.
void rosterRestoreAll();

// i (0..8) into the first empty formation slot (i may already be placed).
bool formationAdd(std::int32_t i);
// formationAdd with the member of roster slot r.
bool formationAddFromRoster(std::int32_t r);
// Formation slot s (0..3) = i (0..8) when i is not already in the formation.
bool formationSet(std::int32_t i, std::int32_t s);
// formationSet with the member of roster slot r (0..11).
bool formationSetFromRoster(std::int32_t r, std::int32_t s);
// Exchanges formation slots s and t (both 0..3).
bool formationSwap(std::int32_t s, std::int32_t t);
// Clears the formation slot that holds i (0..8).
bool formationRemove(std::int32_t i);
bool formationClearSlot(std::int32_t s);
// Formation slots 1, 2 and 3 become empty.
void formationClearButLeader();

// Queries.
std::int32_t rosterCount();
// Roster members whose initial-row group flag is 1.
std::int32_t rosterCountGroupFlag();
// Slot r (0..11), -1 outside.
std::int32_t rosterSlot(std::int32_t r);
// The n-th filled slot from the front (n from 0), -1 when there are fewer.
std::int32_t rosterNth(std::int32_t n);
bool isInRoster(std::int32_t i);
// Copies the twelve slots (all -1 without roster words).
void getRoster(std::int32_t out[kRosterSlots]);
// Appends the filled slots in order (without the player character).
void collectRoster(std::vector<std::int32_t>& list);
void collectRosterOthers(std::vector<std::int32_t>& list);
// The record of roster slot r; null when empty or outside 0..11.
PartyMember* rosterMemberAt(std::int32_t r);
void getRosterMembers(PartyMember* out[kRosterSlots]);
// Appends the records of the filled slots in order.
void collectRosterMembers(std::vector<PartyMember*>& list);
// Sum of the members' levels over their number; 0 for an empty roster.
std::int32_t averageRosterLevel();

// Slot s (0..3), -1 outside.
std::int32_t formationAt(std::int32_t s);
bool formationSlotFilled(std::int32_t s);
// The formation slot holding i, -1 when none.
std::int32_t formationSlotOf(std::int32_t i);
bool isInActiveFormation(std::int32_t i);
void getActiveFormation(std::int32_t out[kFormationSlots]);
void collectFormation(std::vector<std::int32_t>& list);
// The four records, null for an empty slot.
void getFormationMembers(PartyMember* out[kFormationSlots]);

}  // namespace vantor
