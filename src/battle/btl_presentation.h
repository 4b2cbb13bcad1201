// Fixed presentation pieces of the battle: the scripts that show a normal attack and an item
// use, the command lists that reset an actor's pose, show a party member's motion and frame a
// hit, and the revival of the fallen party at the battle's end. The choices and lists are pure
// functions; the operations play them on the battle context (btl_action_script.h), and do
// nothing without the characters they need. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;
class BtlContext;
namespace vantor {
struct ItemInstance;
}

// The state byte that marks a character whose normal attack has been played.
inline constexpr std::int32_t kBtlFlagAttackPlayed = 7;
// The further hits of a party member's attack are played up to this many.
inline constexpr std::int32_t kBtlMaxAttackHits = 100;

// The scripts of a normal attack: the row they are looked up under (a monster's family base, a
// party member's own index) and the action numbers in order; none for a party member with the
// flag set and for the other kinds.
struct BtlAttackScripts {
    std::int32_t row = -1;
    std::vector<std::int32_t> numbers;
};
BtlAttackScripts attackScripts(std::int32_t kind, std::int32_t kindId, std::int32_t hitCount,
                               bool flag);
// The first id of the monster's family of ids; ids outside the families are their own.
std::int32_t monsterFamilyBase(std::int32_t monsterId);

// The common scripts of an item use by the user's party index (any other value: none of the
// user's own), in order, with the item flag and the repeat count leaving out their rows.
std::vector<std::int32_t> itemUseCommonScripts(const vantor::ItemInstance& item,
                                               std::int32_t user, bool onSelf, bool itemFlag,
                                               std::int32_t repeat);

// The actor's normal attack (the manager's actor at its target); nothing without both. Each
// script goes through BtlContext::startSkillScript; the action numbers that started are
// returned in order, for the trace. The actor is marked with kBtlFlagAttackPlayed.
std::vector<std::int32_t> presentAttack(BtlContext* battle, std::int32_t hitCount, bool flag);
// The item's presentation by the actor at its target, played until the runner settles; then
// the actor's pending item entry (counter kBtlCountItemSlot) is -1, the item-pair flag -1 and
// the item flag 0. Always false.
bool presentItemUse(BtlContext* battle, const vantor::ItemInstance& item, std::int32_t repeat);
// Runs the reset list at once.
void resetActorPose(BtlContext* battle, BtlChara& chara);
// Party members only: queues the motion list. The character's kind.
std::int32_t showPartyMemberMotion(BtlContext* battle, BtlChara& chara);
// Queues the hit camera of the kind (0..4) while there is an actor.
void showHitCamera(BtlContext* battle, std::int32_t kind, std::int32_t value);
// Every character shown and told the battle ends; the first three formation members with HP 0
// or less get HP 1.
void reviveFallenMembers(BtlContext* battle);
// The character's current receiver (the second one while it is chosen) has nothing queued.
bool isCharaEventIdle(const BtlChara& chara);

// The command lists, as built (for tests and for the operations above), each ended by ECT_END.
// The pose reset and the motion bind slot 59 (placeholder 10063) to the battle id.
std::vector<std::int32_t> resetActorPoseList(std::int32_t battleId);
std::vector<std::int32_t> partyMemberMotionList(std::int32_t battleId);
// Kind 0 and kinds 1 and 3 frame the actor with the same three steps in two orders, the roll
// ending at value degrees; kinds 2 and 4 take a fixed shot. Empty for any other kind.
std::vector<std::int32_t> hitCameraList(std::int32_t kind, std::int32_t value);
