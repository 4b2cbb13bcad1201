// The party accessors over the user data's nine member records and their roster (squad) and
// battle line-up words: joining and leaving, the in-party flags, member lists, equipped battle
// items, the weapon class and the new-game reset. Member indices outside 0..8 are ignored by
// setters and answered with null, false or 0. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"

// Box kind of the references to units in members' battle-item slots.
constexpr std::int32_t kEquippedItemBoxKind = 5;

vantor::PartyMember* getPartyDataByChara(std::int32_t chara);

// Adds the member to the roster (full roster or already there: no change); always true.
bool joinParty(std::int32_t chara);
bool joinPartyByIndex(std::int32_t i);
// Takes the member out of the roster; false when it could not (player, not in the roster).
bool leaveParty(std::int32_t chara);
bool leavePartyByIndex(std::int32_t i);

// Changes the member's in-party flag unless unchanged; the player character's member is never
// taken out.
void setMemberInParty(std::int32_t i, bool flag);
// Every other member with the flag set is taken out.
void clearInPartyExceptPlayer();
// Every member taken out, the player's included, and every squad place emptied.
void clearInPartyAll();
// Keeps the nine in-party flags; applySavedInPartyFlags first takes every other member out,
// then sets each member's flag from the kept list (the player's member is never taken out).
void storeInPartyFlags();
void applySavedInPartyFlags();
bool isMemberInParty(std::int32_t i);
bool isMemberJoined(std::int32_t i);

// Member lists in member order: those in the party, those joined, all, and those in the party
// other than the player character.
void collectActivePartyMembers(std::vector<vantor::PartyMember*>& list);
void collectJoinedPartyMembers(std::vector<vantor::PartyMember*>& list);
void collectPartyMembersInOrder(std::vector<vantor::PartyMember*>& list);
void collectActiveOtherMembers(std::vector<vantor::PartyMember*>& list);

// For each of the twelve squad places the member's raw index, or -1.
void getFormationMembers(std::int32_t out[vantor::kRosterSlots]);
// Appends, in squad order, the indices of the filled places other than the player character's.
void getOtherPartyMembers(std::vector<std::int32_t>& list);
// The records of the filled squad places.
void collectSquadRecords(std::vector<vantor::PartyMember*>& list);
bool isInSquad(std::int32_t chara);
bool isRecordInSquad(const vantor::PartyMember* record);

// Every member in the party restores HP, MP and LP.
void recoverActivePartyMembers();
// The member's initial record when its weapon slot (0) is empty.
void initMemberIfEmpty(std::int32_t i);
// Every member drops its used-up battle items.
void clearUsedUpItemsAll();
// Class of member i's weapon (slot 0): 1 or 2 for the weapons of those classes, else 0.
std::int32_t getWeaponClass(std::int32_t i);

// References (box kind 5, numbered from 0 in order) to the units in every member's battle-item
// slots 4..8; while the world map is active items 356, 359 and 360 are left out.
void collectEquippedItems(std::vector<vantor::ItemRef>& list);
// The same for one member, without the world-map rule.
void collectMemberEquippedItems(std::int32_t i, std::vector<vantor::ItemRef>& list);
// collectEquippedItems without units that have no uses left or are not of the category.
void collectUsableEquippedItems(std::vector<vantor::ItemRef>& list, std::int32_t category);
// Puts the unit into battle-item slot 4..8 of member i when its item's use type is 0, 1 or 3;
// true when stored.
bool setMemberBattleItem(std::int32_t i, std::int32_t slot, const vantor::ItemInstance& unit);
// Empties every battle-item slot holding a unit of the same serial and item id.
void removeUnitFromBattleSlots(const vantor::ItemInstance& unit);
// The basket refills its uses, then every equipped battle item's uses := base + bonus uses.
void refillEquippedItemUses();

// New game: every member its initial record, squad empty, battle line-up (0, -1, -1, -1).
void resetParty();
