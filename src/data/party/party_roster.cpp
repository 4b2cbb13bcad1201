// Roster and formation operations over the save data's roster words.
#include "data/party/party_roster.h"

#include <cstddef>

#include "data/party/party_data.h"
#include "data/party/party_member.h"

namespace vantor {
namespace {

// Works on two fixed arrays in the save's RosterWords, roster and formation, whose slots hold a
// member index or -1 for empty. Both store member indices, so moving a roster entry leaves the
// formation valid. The rosterWords pointer is fetched anew on each use, and when it is null
// mutators do nothing and queries answer -1, 0, false or an empty result. Joining and leaving run
// through partyRosterAdd and partyRosterRemove, which also update the joined flag; the remaining
// functions edit slots directly or turn slot values into PartyMember records.
RosterWords* rosterWordsOrNull() { return partySaveServices().rosterWords(); }

bool rosterIndexValid(std::int32_t r) { return r >= 0 && r < kRosterSlots; }
bool formationIndexValid(std::int32_t s) { return s >= 0 && s < kFormationSlots; }
bool rosterMemberIndexValid(std::int32_t i) { return i >= 0 && i < kPartyMembers; }

// The record of a slot value; null for -1 and anything outside 0..8.
PartyMember* rosterRecordOf(std::int32_t value) {
    return rosterMemberIndexValid(value) ? partySaveServices().partyData(value) : nullptr;
}

// Returns the lowest matching slot. Passing -1 finds the first empty slot, so callers looking for
// a member must reject -1 beforehand or an empty slot would count as a match.
std::int32_t rosterFind(const RosterWords& words, std::int32_t i) {
    for (std::int32_t r = 0; r < kRosterSlots; ++r)
        if (words.roster[r] == i) return r;
    return -1;
}

std::int32_t formationFind(const RosterWords& words, std::int32_t i) {
    for (std::int32_t s = 0; s < kFormationSlots; ++s)
        if (words.formation[s] == i) return s;
    return -1;
}

}  // namespace

// Fails without changing anything when the index is out of range, the member is already in the
// roster, or no slot is empty. A null record does not stop the join: the slot and joined flag are
// still written and only the record steps are skipped.
bool partyRosterAdd(std::int32_t i) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i)) return false;
    if (rosterFind(*words, i) >= 0) return false;
    const std::int32_t slot = rosterFind(*words, -1);
    if (slot < 0) return false;
    PartyMember* member = partySaveServices().partyData(i);
    // Only a member with nothing in item slot 0 is initialised, so one who rejoins with that slot
    // filled keeps the existing record.
    if (member != nullptr && !member->hasItemInSlot(0)) member->initMember(i);
    words->roster[slot] = i;
    partySaveServices().setMemberJoined(i, true);
    // Comes after initMember so that it works on the record as initialisation left it.
    if (member != nullptr) member->recordEquipmentKnowledge();
    partyWorldServices().prepareCharaRegistry(1, 1, 0);
    return true;
}

bool partyRosterRemove(std::int32_t i) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i)) return false;
    // The player's own character can't be removed, so this call never takes it out of the roster.
    if (i == partySaveServices().playerCharaId()) return false;
    const std::int32_t slot = rosterFind(*words, i);
    if (slot < 0) return false;
    words->roster[slot] = -1;
    partySaveServices().setMemberJoined(i, false);
    // Closes the single gap just made. With {0, 4, 2, 7}, removing 4 gives {0, -1, 2, 7} and then
    // {0, 2, 7, -1}.
    rosterCompact();
    return true;
}

// The player's entry stays at the index it already had; nothing is shifted towards slot 0.
bool rosterKeepPlayerOnly() {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return false;
    const std::int32_t player = partySaveServices().playerCharaId();
    for (std::int32_t& slot : words->roster)
        if (slot != player) slot = -1;
    return true;
}

// One forward pass that keeps the order of members. An entry moves down by at most one place per
// call, because the slot it leaves is filled from the next one, not from further along.
void rosterCompact() {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return;
    for (std::int32_t k = 1; k < kRosterSlots; ++k) {
        if (words->roster[k - 1] == -1) {
            words->roster[k - 1] = words->roster[k];
            words->roster[k] = -1;
        }
    }
}

void reviveFallenMembers() {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return;
    for (const std::int32_t slot : words->roster) {
        PartyMember* member = rosterRecordOf(slot);
        // Raises parameter 0 to 1 only where it is zero or below; members with a positive value
        // keep it.
        if (member != nullptr && member->getParam(0) <= 0) member->setParam(0, 1);
    }
}

void rosterRestoreAll() {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return;
    for (const std::int32_t slot : words->roster) {
        if (PartyMember* member = rosterRecordOf(slot)) member->restoreAll();
    }
}

// Takes the lowest empty formation slot and fails when none is left. Roster membership is not
// checked here.
bool formationAdd(std::int32_t i) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i)) return false;
    const std::int32_t slot = formationFind(*words, -1);
    if (slot < 0) return false;
    words->formation[slot] = i;
    return true;
}

bool formationAddFromRoster(std::int32_t r) {
    // rosterSlot gives -1 for an empty slot, a bad index or absent save words, so one test covers
    // all three.
    const std::int32_t i = rosterSlot(r);
    return i != -1 && formationAdd(i);
}

// Overwrites whoever holds slot s, but refuses a member who already stands in any formation slot,
// including s itself. To move someone already placed, use formationSwap, or formationRemove first.
bool formationSet(std::int32_t i, std::int32_t s) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i) || !formationIndexValid(s)) return false;
    if (formationFind(*words, i) >= 0) return false;
    words->formation[s] = i;
    return true;
}

bool formationSetFromRoster(std::int32_t r, std::int32_t s) {
    const std::int32_t i = rosterSlot(r);
    return i != -1 && formationSet(i, s);
}

// Either slot may be empty, in which case the swap moves a member into the gap. Equal indices
// change nothing and still return true.
bool formationSwap(std::int32_t s, std::int32_t t) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !formationIndexValid(s) || !formationIndexValid(t)) return false;
    const std::int32_t held = words->formation[s];
    words->formation[s] = words->formation[t];
    words->formation[t] = held;
    return true;
}

bool formationRemove(std::int32_t i) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i)) return false;
    const std::int32_t slot = formationFind(*words, i);
    if (slot < 0) return false;
    words->formation[slot] = -1;
    return true;
}

bool formationClearSlot(std::int32_t s) {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !formationIndexValid(s)) return false;
    words->formation[s] = -1;
    return true;
}

void formationClearButLeader() {
    RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return;
    // Starts at 1, so slot 0 is kept whatever it holds, even when empty.
    for (std::int32_t s = 1; s < kFormationSlots; ++s) words->formation[s] = -1;
}

std::int32_t rosterCount() {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return 0;
    std::int32_t count = 0;
    for (const std::int32_t slot : words->roster)
        if (slot != -1) ++count;
    return count;
}

std::int32_t rosterCountGroupFlag() {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr) return 0;
    std::int32_t count = 0;
    for (const std::int32_t slot : words->roster)
        if (slot != -1 && PartyDataManager::groupFlag(slot) == 1) ++count;
    return count;
}

std::int32_t rosterSlot(std::int32_t r) {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterIndexValid(r)) return -1;
    return words->roster[r];
}

// Counts filled slots only, from zero. With {0, -1, 5}, n = 1 passes 0, skips the gap and returns
// 5, while n = 2 runs off the end and returns -1.
std::int32_t rosterNth(std::int32_t n) {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || n < 0) return -1;
    for (const std::int32_t slot : words->roster) {
        if (slot == -1) continue;
        if (n == 0) return slot;
        --n;
    }
    return -1;
}

bool isInRoster(std::int32_t i) {
    const RosterWords* words = rosterWordsOrNull();
    // Without the index check, asking about -1 would match an empty slot and return true.
    return words != nullptr && rosterMemberIndexValid(i) && rosterFind(*words, i) >= 0;
}

void getRoster(std::int32_t out[kRosterSlots]) {
    for (std::int32_t r = 0; r < kRosterSlots; ++r) out[r] = rosterSlot(r);
}

// Appends in slot order without clearing the list, so earlier contents stay in front.
void collectRoster(std::vector<std::int32_t>& list) {
    for (std::int32_t r = 0; r < kRosterSlots; ++r) {
        const std::int32_t slot = rosterSlot(r);
        if (slot != -1) list.push_back(slot);
    }
}

void collectRosterOthers(std::vector<std::int32_t>& list) {
    const std::int32_t player = partySaveServices().playerCharaId();
    for (std::int32_t r = 0; r < kRosterSlots; ++r) {
        const std::int32_t slot = rosterSlot(r);
        if (slot != -1 && slot != player) list.push_back(slot);
    }
}

PartyMember* rosterMemberAt(std::int32_t r) { return rosterRecordOf(rosterSlot(r)); }

// Positions match roster slots; an empty slot yields a null pointer that the caller must check
// for.
void getRosterMembers(PartyMember* out[kRosterSlots]) {
    for (std::int32_t r = 0; r < kRosterSlots; ++r) out[r] = rosterMemberAt(r);
}

void collectRosterMembers(std::vector<PartyMember*>& list) {
    // Reserves for every filled slot, an upper bound, since slots whose record is null are skipped
    // below.
    list.reserve(list.size() + static_cast<std::size_t>(rosterCount()));
    for (std::int32_t r = 0; r < kRosterSlots; ++r) {
        if (PartyMember* member = rosterMemberAt(r)) list.push_back(member);
    }
}

// Averages only members whose record is available. Integer division drops the fraction: levels 10,
// 11 and 13 sum to 34 and give 11. With no records the result is 0, which also avoids dividing by
// zero.
std::int32_t averageRosterLevel() {
    std::int64_t sum = 0;
    std::int32_t count = 0;
    for (std::int32_t r = 0; r < kRosterSlots; ++r) {
        if (const PartyMember* member = rosterMemberAt(r)) {
            sum += member->level;
            ++count;
        }
    }
    return count == 0 ? 0 : static_cast<std::int32_t>(sum / count);
}

std::int32_t formationAt(std::int32_t s) {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !formationIndexValid(s)) return -1;
    return words->formation[s];
}

bool formationSlotFilled(std::int32_t s) { return formationAt(s) != -1; }

std::int32_t formationSlotOf(std::int32_t i) {
    const RosterWords* words = rosterWordsOrNull();
    if (words == nullptr || !rosterMemberIndexValid(i)) return -1;
    // The result is the formation slot, or -1 when the member is not placed; isInActiveFormation
    // relies on that sign.
    return formationFind(*words, i);
}

bool isInActiveFormation(std::int32_t i) { return formationSlotOf(i) >= 0; }

void getActiveFormation(std::int32_t out[kFormationSlots]) {
    for (std::int32_t s = 0; s < kFormationSlots; ++s) out[s] = formationAt(s);
}

void collectFormation(std::vector<std::int32_t>& list) {
    for (std::int32_t s = 0; s < kFormationSlots; ++s) {
        const std::int32_t slot = formationAt(s);
        if (slot != -1) list.push_back(slot);
    }
}

// Keeps formation positions, with null for slots that are empty or have no record.
void getFormationMembers(PartyMember* out[kFormationSlots]) {
    for (std::int32_t s = 0; s < kFormationSlots; ++s) out[s] = rosterRecordOf(formationAt(s));
}

}  // namespace vantor
