// Fixed presentation pieces of the battle: the scripts that show a normal attack and an item
// use, the command lists that reset an actor's pose, show a party member's motion and frame a
// hit, and the small look-ups the battle characters and states share. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;
class BtlContext;
namespace vantor {
class ItemInstance;
}

// The actor's normal attack (the manager's actor at its target); nothing without both. The
// scripts started are returned in order (action numbers) for the trace.
std::vector<std::int32_t> presentAttack(BtlContext* battle, std::int32_t hitCount, bool flag);
// The item's presentation by the actor; always false.
bool presentItemUse(BtlContext* battle, const vantor::ItemInstance& item, std::int32_t repeat);
void resetActorPose(BtlContext* battle, BtlChara& chara);
// Party members only; the kind of any other character.
std::int32_t showPartyMemberMotion(BtlContext* battle, BtlChara& chara);
void showHitCamera(BtlContext* battle, std::int32_t kind, std::int32_t value);
void reviveFallenMembers(BtlContext* battle);
bool isCharaEventIdle(const BtlChara& chara);

// The command lists, as built (for tests and for the starters above).
std::vector<std::int32_t> resetActorPoseList();
std::vector<std::int32_t> partyMemberMotionList();
std::vector<std::int32_t> hitCameraList(std::int32_t kind, std::int32_t value);

// Item ids 142..165, 221..228, 234..238 and 295 to their effect skills; -1 otherwise.
std::int32_t itemSkillOf(std::int32_t itemId);
float charaFactor(const BtlChara& chara);
// The x/z distance from the origin beyond 500, 0 within.
float distanceBeyond500(const float position[4]);
// A flag byte of the party table for positions 0..8; 0 otherwise.
std::int32_t partyMemberFlag(std::int32_t position);
// Adds each record's 8 x 5 parameter ints.
void sumEquipParameters(const std::vector<const std::int32_t*>& records, std::int32_t out[40]);
// The battle's key map; 0 when absent.
std::int32_t battleMapValue(std::int32_t key);
void setBattleMapValue(std::int32_t key, std::int32_t value);
void clearBattleMap();
