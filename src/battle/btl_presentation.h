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
