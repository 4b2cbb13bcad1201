// The evaluator's world conditions: maps and places, items, characters and the party.
#include <cstdint>
#include <vector>

#include "app/framework/battle_request.h"
#include "data/items/item_box.h"
#include "data/items/item_instance.h"
#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "event/screen/event_item_request.h"
#include "event/services/event_area_services.h"
#include "event/trigger/event_condition_descriptors.h"
#include "event/trigger/event_condition_families.h"
#include "save/state/event_state.h"
#include "save/state/field_state.h"
#include "save/state/mix_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_item.h"

// Named: the sanitiser build merges this file with its neighbours.
namespace event_condition_world {

// Position in a family of three: at least, at most, equal (both bounds inclusive).
template <typename T>
bool compareInFamily(std::int32_t position, T value, T operand) {
    // The position is the opcode less its family's first one: 0x70000006 reaches this as 1 from
    // itemCount, so a held count of 5 holds against an operand of 6. Anything but 0 and 1 is
    // equality, exact for floats too.
    switch (position) {
        case 0:
            return value >= operand;
        case 1:
            return value <= operand;
        default:
            return value == operand;
    }
}

// The boxes take a negative id or trait as any.
std::int32_t anyAsNegative(std::int32_t operand) {
    // Other operands pass unchanged, so a literal -1 also selects any item or trait.
    return operand == kConditionAnyValue ? -1 : operand;
}

// The stack counts of the matching items in the basket and the container, sub-boxes included.
std::int64_t heldStackCount(std::int32_t itemId, std::int32_t trait, float minQuality,
                            float maxQuality) {
    std::vector<vantor::ItemRef> refs;
    // Both calls fill the same list; the second must add to what the first found, or the basket's
    // stacks would drop out of the sum.
    vantor::itemBasket().collectFiltered(refs, itemId, -1, trait, minQuality, maxQuality);
    vantor::itemContainer().collectFiltered(refs, itemId, -1, trait, minQuality, maxQuality);
    // 64 bits wide, so that adding up many stacks cannot overflow before the comparison.
    std::int64_t sum = 0;
    for (const vantor::ItemRef& ref : refs) sum += ref.item->count;
    return sum;
}

// The friend index with the most friendship; the lowest index on equal points.
std::int32_t topFriendIndex() {
    std::int32_t top = 0;
    float best = getFriendshipPoint(0);
    for (std::int32_t f = 1; f < ::kFriends; ++f) {
        const float points = getFriendshipPoint(f);
        // Strict, so a later friend with equal points does not take over: with 30 points at
        // indexes 4 and 7, 4 stays the top, and with everyone at 0 it is index 0.
        if (points > best) {
            best = points;
            top = f;
        }
    }
    return top;
}

// w: the condition's words (operands from w[1]); position: the opcode's place in its family.
using WorldTest = bool (*)(const std::int32_t* w, std::int32_t position);

// The tests ask this before the field services, because the services can report a map or a player
// while no field mode runs.
bool fieldModeRuns() { return getRunningFieldMode() != nullptr; }

bool worldMapModeRuns() { return getRunningWorldMapMode() != nullptr; }

// The current field map against w1; a field mode without a field world has no map.
bool onFieldMap(const std::int32_t* w, std::int32_t) {
    if (!fieldModeRuns()) return false;
    const std::int32_t map = eventFieldServices().currentFieldMapId();
    // A negative map is ruled out before the match, so that a wildcard operand cannot hold where
    // there is no map.
    return map >= 0 && matchFieldMapOperand(w[1], map);
}

// w1 is not tested.
bool playerInBox(const std::int32_t* w, std::int32_t) {
    float position[4] = {};
    // The position is used only when the services report a player. The box takes six words, w[2]
    // to w[7], as two corners.
    return fieldModeRuns() && eventFieldServices().playerPosition(position) &&
           isPointInBox(position[0], position[1], position[2], w + 2);
}

bool inFieldArea(const std::int32_t* w, std::int32_t) {
    // The area id is compared as it comes: if the services report -1 for no area, an operand of -1
    // holds.
    return fieldModeRuns() && eventFieldServices().fieldAreaId() == w[1];
}

bool onWorldMapPoint(const std::int32_t* w, std::int32_t) {
    return worldMapModeRuns() && eventWorldMapServices().currentPointId() == w[1];
}

bool onWorldMapRoute(const std::int32_t* w, std::int32_t) {
    return worldMapModeRuns() && eventWorldMapServices().currentRouteId() == w[1];
}

// The player character, or a character of the field's lists.
bool charaOnFieldMap(const std::int32_t* w, std::int32_t) {
    // The player's id is compared first and needs no list entry, so it holds in a field mode even
    // without a field world.
    return fieldModeRuns() &&
           (w[1] == getPlayerCharaId() || eventFieldServices().hasCharacter(w[1]));
}

// Position 0: that weather; 1: another one.
bool weather(const std::int32_t* w, std::int32_t position) {
    EventFieldServices& field = eventFieldServices();
    // No running mode is asked for here. Without a field world or environment both opcodes are
    // false, so position 1 is not simply the negation of position 0.
    if (!field.hasFieldWorld() || !field.hasEnvironment()) return false;
    const bool same = skyIndexToWeather(field.skyPreset()) == w[1];
    return position == 0 ? same : !same;
}

bool gatheringCountAtLeast(const std::int32_t* w, std::int32_t) {
    // The operand is read as unsigned: -1 becomes 0xFFFFFFFF, which a count of 5 does not reach.
    return getCollectCount() >= static_cast<std::uint32_t>(w[1]);
}

bool itemCount(const std::int32_t* w, std::int32_t position) {
    // w[2] is skipped. The quality bounds are inclusive, so stacks of quality 0 and 999 count as
    // well.
    const std::int64_t held =
        heldStackCount(anyAsNegative(w[1]), anyAsNegative(w[3]), 0.0f, 999.0f);
    return compareInFamily<std::int64_t>(position, held, w[4]);
}

bool itemQualityCount(const std::int32_t* w, std::int32_t position) {
    // The trait is left open and w[2] to w[3] is the inclusive quality range. An upside-down range
    // matches no stack and gives a count of 0.
    const std::int64_t held =
        heldStackCount(anyAsNegative(w[1]), -1, static_cast<float>(w[2]), static_cast<float>(w[3]));
    return compareInFamily<std::int64_t>(position, held, w[4]);
}

bool basketFreeSlots(const std::int32_t* w, std::int32_t position) {
    return compareInFamily(position, vantor::itemBasket().freeSlots(), w[1]);
}

bool requestedItemHeld(const std::int32_t* w, std::int32_t) {
    const EventItemRequest* request = getEventItemRequest(w[1]);
    if (request == nullptr) return false;
    for (const std::int32_t item : request->itemIds) {
        // An entry of -1 names no item and is passed over; a single held item is enough.
        if (item != -1 && countItemInBoxes(item) > 0) return true;
    }
    return false;
}

bool memberHasEquipped(const std::int32_t* w, std::int32_t) {
    const vantor::PartyMember* member = getPartyDataByChara(w[1]);
    return member != nullptr && member->hasItem(w[2]);
}

bool inParty(const std::int32_t* w, std::int32_t) { return isInSquad(w[1]); }

// Also holds for a character that has no party index at all.
bool notInParty(const std::int32_t* w, std::int32_t) { return !isInSquad(w[1]); }

bool friendshipPoint(const std::int32_t* w, std::int32_t position) {
    const std::int32_t f = vantor::charaToFriendIndex(w[1]);
    // A character who is no friend fails all three comparisons, even at most 0.
    if (f < 0) return false;
    return compareInFamily(position, getFriendshipPoint(f), static_cast<float>(w[2]));
}

bool friendshipTop(const std::int32_t* w, std::int32_t) {
    const std::int32_t f = vantor::charaToFriendIndex(w[1]);
    // The top index is never negative, so the first check only spares the walk over the friends.
    return f >= 0 && f == topFriendIndex();
}

bool adventureCount(const std::int32_t* w, std::int32_t position) {
    const vantor::PartyMember* member = getPartyDataByChara(w[1]);
    // Without a record even at most is false. Both compared values must have the same type, as the
    // template deduces T from each.
    return member != nullptr && compareInFamily(position, member->getFieldCounter(), w[2]);
}

bool adventureLevel(const std::int32_t* w, std::int32_t position) {
    const vantor::PartyMember* member = getPartyDataByChara(w[1]);
    return member != nullptr && compareInFamily(position, member->level, w[2]);
}

// The one family compared strictly.
bool levelDifference(const std::int32_t* w, std::int32_t position) {
    const vantor::PartyMember* first = getPartyDataByChara(w[1]);
    const vantor::PartyMember* second = getPartyDataByChara(w[2]);
    // One missing record makes all three positions false, equality included.
    if (first == nullptr || second == nullptr) return false;
    switch (position) {
        case 0:
            return first->level > second->level;
        case 1:
            return first->level < second->level;
        default:
            return first->level == second->level;
    }
}

bool levelAgainstAlchemy(const std::int32_t* w, std::int32_t position) {
    const vantor::PartyMember* member = getPartyDataByChara(w[1]);
    // The right-hand side is the mix level at index 0, not a word of the condition.
    return member != nullptr && compareInFamily(position, member->level, getMixLevel(0));
}

// Both in the formation, the first without its last-battle flag and the second with it.
bool lastBattleAlive(const std::int32_t* w, std::int32_t) {
    // The two words are not interchangeable: when 0, 3 holds, 3, 0 cannot.
    return isInSquad(w[1]) && isInSquad(w[2]) && !getLastBattleFlag(w[1]) &&
           getLastBattleFlag(w[2]);
}

// An inclusive opcode range; the test receives the distance from first as its position.
struct WorldFamily {
    std::int32_t first;
    std::int32_t last;
    WorldTest test;
};

// The first matching row decides, so ranges must not overlap. A new triple needs consecutive
// opcodes in the order at least, at most, equal.
constexpr WorldFamily kWorldFamilies[] = {
    {0x70000000, 0x70000000, onFieldMap},
    {0x70000001, 0x70000001, playerInBox},
    {0x70000002, 0x70000002, inFieldArea},
    {0x70000003, 0x70000003, onWorldMapPoint},
    {0x70000004, 0x70000004, gatheringCountAtLeast},
    {0x70000005, 0x70000007, itemCount},
    {0x70000008, 0x7000000A, itemQualityCount},
    {0x7000000B, 0x7000000D, basketFreeSlots},
    {0x7000000E, 0x7000000E, inParty},
    {0x7000000F, 0x7000000F, notInParty},
    {0x70000010, 0x70000012, friendshipPoint},
    {0x70000013, 0x70000013, friendshipTop},
    {0x70000014, 0x70000016, adventureCount},
    {0x70000017, 0x70000019, adventureLevel},
    {0x7000001A, 0x7000001C, levelDifference},
    {0x7000001D, 0x7000001F, levelAgainstAlchemy},
    {0x7000004D, 0x7000004D, requestedItemHeld},
    {0x7000004E, 0x7000004E, lastBattleAlive},
    {0x7000006C, 0x7000006C, memberHasEquipped},
    {0x70000073, 0x70000073, charaOnFieldMap},
    {0x7000008F, 0x7000008F, onWorldMapRoute},
    {0x70000090, 0x70000091, weather},
};

}  // namespace event_condition_world

// The return value tells whether the opcode belongs to these families, and result whether the
// condition holds. When it returns false, result is left as the caller set it.
bool testWorldCondition(const EventTriggerParam&, const std::int32_t* words, std::int32_t wordCount,
                        std::int32_t, bool& result) {
    if (words == nullptr || wordCount < 1) return false;
    const std::int32_t opcode = words[0];
    for (const event_condition_world::WorldFamily& family : event_condition_world::kWorldFamilies) {
        if (opcode < family.first || opcode > family.last) continue;
        // The descriptor's word count includes the opcode: inParty needs 2 words, so with 1 the
        // result is false although the opcode is still claimed.
        const EventConditionDescriptor* descriptor = getConditionDescriptor(opcode);
        // A condition cut short reads no operand.
        result = descriptor != nullptr && wordCount >= descriptor->wordCount &&
                 family.test(words, opcode - family.first);
        return true;
    }
    return false;
}
