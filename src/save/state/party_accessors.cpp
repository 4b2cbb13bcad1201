// The party accessors.
#include "save/state/party_accessors.h"

#include <algorithm>
#include <cstring>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/party/party_roster.h"
#include "save/state/clock_services.h"
#include "save/state/event_state.h"
#include "save/state/user_data_party.h"

namespace {

// Reads and changes the nine member records and the squad and line-up words, which live in the
// user data; the one state held here is the list of flags that links storeInPartyFlags to
// applySavedInPartyFlags. Being in the party is a flag in a member's record, while being in the
// squad is an index in the roster words, so the two are asked and cleared separately. Functions
// taking an index look the record up and stop on null, whereas loops over kPartyMembers count on
// every index having a record. The item functions share battle slots 4 to 8 and hand out pointers
// into the records, not copies.
std::uint8_t g_savedInPartyFlags[vantor::kPartyMembers] = {};

// Both ends are inclusive, so the loops run with <= over five slots; the weapon in slot 0 is never
// touched by them.
constexpr std::int32_t kBattleSlotFirst = 4;
constexpr std::int32_t kBattleSlotLast = 8;
// The ids of the two classes interleave (579, 580, 582), and some, such as 578, belong to neither,
// so a weapon has to be looked up and cannot be told by range.
constexpr std::int32_t kWeaponClassOne[] = {577, 579, 582, 584, 587, 589, 592, 594, 597, 599,
                                            602, 604, 607, 609, 612, 614, 617, 619, 622, 624};
constexpr std::int32_t kWeaponClassTwo[] = {580, 585, 590, 595, 600, 605, 610, 615, 620, 625};
// Left out of the equipped list while the world map is active.
constexpr std::int32_t kWorldMapHiddenItems[] = {356, 359, 360};

template <typename List>
bool partyListHas(const List& list, std::int32_t value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Appends in ascending member order and does not clear the list first. The test is a plain
// function pointer, so a lambda passed here cannot capture.
void partyCollectIf(std::vector<vantor::PartyMember*>& list, bool (*keep)(std::int32_t)) {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        if (keep(i)) list.push_back(getPartyData(i));
    }
}

// The number is passed by reference so that it runs on from member to member. With units in slots
// 4 and 8 of member 1 and 5 and 6 of member 3, they get 0, 1, 2 and 3. Each reference points at
// the slot itself, so it shows whatever the slot holds later.
void partyAppendEquipped(vantor::PartyMember& member, std::vector<vantor::ItemRef>& list,
                         std::int32_t& number, bool hideWorldMapItems) {
    for (std::int32_t s = kBattleSlotFirst; s <= kBattleSlotLast; ++s) {
        vantor::ItemInstance& unit = member.items[s];
        if (unit.itemId == -1) continue;
        // Skipped before the number is taken, so hidden items leave no gap in the numbering.
        if (hideWorldMapItems && partyListHas(kWorldMapHiddenItems, unit.itemId)) continue;
        list.emplace_back(kEquippedItemBoxKind, number++, &unit, false);
    }
}

vantor::RosterWords& partyWords() { return userDataParty().words; }

}  // namespace

vantor::PartyMember* getPartyDataByChara(std::int32_t chara) {
    return getPartyData(vantor::partyIndexOrNone(chara));
}

bool joinParty(std::int32_t chara) { return joinPartyByIndex(vantor::partyIndexOrNone(chara)); }

// The result does not tell whether a place was filled: a character without a member index also
// gets true. isInSquad gives the real answer.
bool joinPartyByIndex(std::int32_t i) {
    vantor::partyRosterAdd(i);
    return true;
}

bool leaveParty(std::int32_t chara) { return leavePartyByIndex(vantor::partyIndexOrNone(chara)); }

bool leavePartyByIndex(std::int32_t i) { return vantor::partyRosterRemove(i); }

void setMemberInParty(std::int32_t i, bool flag) {
    vantor::PartyMember* member = getPartyData(i);
    if (member == nullptr) return;
    // The player's member can be put in but not taken out; clearInPartyExceptPlayer relies on this
    // line and has no check of its own.
    if (!flag && i == getPlayerCharaId()) return;
    // More than a shortcut: setting the flag also sets the joined mark, so repeating it would
    // bring back a mark cleared in the meantime.
    if ((member->joined != 0) == flag) return;
    member->setJoined(flag);
}

void clearInPartyExceptPlayer() {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        if (isMemberInParty(i)) setMemberInParty(i, false);
    }
}

void clearInPartyAll() {
    // Goes to the record directly, since setMemberInParty would refuse to take the player's member
    // out. The battle line-up words are left as they are.
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) getPartyData(i)->setJoined(false);
    std::fill(std::begin(partyWords().roster), std::end(partyWords().roster), -1);
}

// There is one list, so a second store replaces the first. Before any store it is all zero, and
// applying it would leave at most the player in the party.
void storeInPartyFlags() {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i)
        g_savedInPartyFlags[i] = getPartyData(i)->joined;
}

void applySavedInPartyFlags() {
    // Because everyone else is taken out first, a member who was in and stays in has the flag set
    // anew and is not passed over as unchanged.
    clearInPartyExceptPlayer();
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i)
        setMemberInParty(i, g_savedInPartyFlags[i] != 0);
}

bool isMemberInParty(std::int32_t i) {
    const vantor::PartyMember* member = getPartyData(i);
    // The field named joined holds the in-party flag; isMemberJoined reads newMark instead, so a
    // member can be in the party and yet not count as joined.
    return member != nullptr && member->joined != 0;
}

bool isMemberJoined(std::int32_t i) {
    const vantor::PartyMember* member = getPartyData(i);
    return member != nullptr && member->newMark != 0;
}

void collectActivePartyMembers(std::vector<vantor::PartyMember*>& list) {
    partyCollectIf(list, isMemberInParty);
}

void collectJoinedPartyMembers(std::vector<vantor::PartyMember*>& list) {
    partyCollectIf(list, isMemberJoined);
}

void collectPartyMembersInOrder(std::vector<vantor::PartyMember*>& list) {
    partyCollectIf(list, [](std::int32_t) { return true; });
}

void collectActiveOtherMembers(std::vector<vantor::PartyMember*>& list) {
    partyCollectIf(list,
                   [](std::int32_t i) { return isMemberInParty(i) && i != getPlayerCharaId(); });
}

// Writes all kRosterSlots entries, so the array must have that many. A place holding an index
// without a record, such as 9, comes out as -1, just like an empty one.
void getFormationMembers(std::int32_t out[vantor::kRosterSlots]) {
    for (std::int32_t r = 0; r < vantor::kRosterSlots; ++r) {
        const vantor::PartyMember* member = getPartyData(partyWords().roster[r]);
        out[r] = member != nullptr ? member->rawIndex() : -1;
    }
}

// With player 2 and places 5, -1, 2, 7, 3, -1, 9, 8, it appends 5, 7, 3, 8.
void getOtherPartyMembers(std::vector<std::int32_t>& list) {
    std::int32_t places[vantor::kRosterSlots];
    getFormationMembers(places);
    const std::int32_t player = getPlayerCharaId();
    for (const std::int32_t index : places) {
        if (index != -1 && index != player) list.push_back(index);
    }
}

void collectSquadRecords(std::vector<vantor::PartyMember*>& list) {
    for (const std::int32_t place : partyWords().roster) {
        if (vantor::PartyMember* member = getPartyData(place)) list.push_back(member);
    }
}

bool isInSquad(std::int32_t chara) {
    const std::int32_t i = vantor::partyIndexOrNone(chara);
    // A character without an index must not be searched for, because empty places hold -1 and
    // could match.
    return i >= 0 && partyListHas(partyWords().roster, i);
}

bool isRecordInSquad(const vantor::PartyMember* record) {
    if (record == nullptr) return false;
    for (const std::int32_t place : partyWords().roster) {
        // Compares addresses, so a copy of a squad member's record is not found.
        if (place != -1 && getPartyData(place) == record) return true;
    }
    return false;
}

void recoverActivePartyMembers() {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        if (isMemberInParty(i)) getPartyData(i)->restoreAll();
    }
}

void initMemberIfEmpty(std::int32_t i) {
    vantor::PartyMember* member = getPartyData(i);
    // The weapon slot alone decides. A member whose weapon is gone loses everything else in the
    // record too, experience included.
    if (member != nullptr && member->items[0].itemId == -1) member->initMember(i);
}

void clearUsedUpItemsAll() {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) getPartyData(i)->clearUsedUpItems();
}

std::int32_t getWeaponClass(std::int32_t i) {
    const vantor::PartyMember* member = getPartyData(i);
    if (member == nullptr) return 0;
    const std::int32_t weapon = member->items[0].itemId;
    if (partyListHas(kWeaponClassOne, weapon)) return 1;
    if (partyListHas(kWeaponClassTwo, weapon)) return 2;
    return 0;
}

void collectEquippedItems(std::vector<vantor::ItemRef>& list) {
    const bool worldMap = clockWorldServices().isWorldMapActive();
    std::int32_t number = 0;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i)
        partyAppendEquipped(*getPartyData(i), list, number, worldMap);
}

void collectMemberEquippedItems(std::int32_t i, std::vector<vantor::ItemRef>& list) {
    vantor::PartyMember* member = getPartyData(i);
    if (member == nullptr) return;
    std::int32_t number = 0;
    partyAppendEquipped(*member, list, number, false);
}

// The references keep their numbers from the full list, so the numbers can have gaps here: if
// units 0 and 2 pass, they stay 0 and 2. The world-map rule applies as well.
void collectUsableEquippedItems(std::vector<vantor::ItemRef>& list, std::int32_t category) {
    std::vector<vantor::ItemRef> equipped;
    collectEquippedItems(equipped);
    for (const vantor::ItemRef& ref : equipped) {
        if (ref.item->uses > 0 && ref.item->isInCategory(category)) list.push_back(ref);
    }
}

bool setMemberBattleItem(std::int32_t i, std::int32_t slot, const vantor::ItemInstance& unit) {
    vantor::PartyMember* member = getPartyData(i);
    if (member == nullptr || slot < kBattleSlotFirst || slot > kBattleSlotLast) return false;
    // Checked before anything is stored, so a refused unit leaves the slot's old content in place.
    const std::int32_t useType = vantor::ItemData::getItemUseType(unit.itemId);
    if (useType != 0 && useType != 1 && useType != 3) return false;
    member->setItemSlot(slot, &unit);
    return true;
}

void removeUnitFromBattleSlots(const vantor::ItemInstance& unit) {
    // A copy: the unit given may be one of the slots emptied.
    const std::int16_t serial = unit.serial;
    const std::int16_t itemId = unit.itemId;
    // Without this an empty unit could match the empty slots, whose id is also -1.
    if (itemId == -1) return;
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        vantor::PartyMember& member = *getPartyData(i);
        for (std::int32_t s = kBattleSlotFirst; s <= kBattleSlotLast; ++s) {
            const vantor::ItemInstance& held = member.items[s];
            // Serial and id must both match, and the search goes on after a hit, so duplicates in
            // other slots or members are emptied too.
            if (held.serial == serial && held.itemId == itemId) member.setItemSlot(s, nullptr);
        }
    }
}

void refillEquippedItemUses() {
    vantor::itemBasket().refillUses();
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
        vantor::PartyMember& member = *getPartyData(i);
        for (std::int32_t s = kBattleSlotFirst; s <= kBattleSlotLast; ++s) {
            vantor::ItemInstance& unit = member.items[s];
            if (unit.itemId == -1) continue;
            // The old count is overwritten, not added to: base 3 and bonus 2 give 5 whatever was
            // left.
            unit.uses = static_cast<std::int16_t>(unit.baseUses + unit.bonusUses);
        }
    }
}

// The flags kept by storeInPartyFlags are not cleared, so they outlast a new game until the next
// store.
void resetParty() {
    for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) getPartyData(i)->initMember(i);
    vantor::RosterWords& words = partyWords();
    std::fill(std::begin(words.roster), std::end(words.roster), -1);
    std::fill(std::begin(words.formation), std::end(words.formation), -1);
    // The line-up starts with member 0 although the squad itself is empty.
    words.formation[0] = 0;
}
