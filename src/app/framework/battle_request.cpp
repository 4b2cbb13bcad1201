// The game-wide battle request kind and its companion flag, the last-battle flags and the
// explore equipment's battle bonus.
#include "app/framework/battle_request.h"

#include <cstddef>
#include <vector>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "save/state/user_data_item.h"

namespace {
// None at start: a kind of 0 would send the first field visit into the party's collapse.
std::int32_t g_battleRequestKind = -1;
bool g_battleRequestFlag = false;
bool g_lastBattleFlags[kLastBattleFlagCount] = {};
}  // namespace

void setBattleRequestKind(std::int32_t kind) {
    // The kind is stored without a range check. Only 0 touches the flag, and no other kind lowers
    // it: after 0 and then 1 the kind is 1 while the flag is still true, until one of the two flag
    // functions clears it.
    g_battleRequestKind = kind;
    if (kind == 0) g_battleRequestFlag = true;
}

void clearBattleRequestKind() { g_battleRequestKind = -1; }

std::int32_t getBattleRequestKind() { return g_battleRequestKind; }

bool isBattleRequestKindZero() { return g_battleRequestKind == 0; }

bool isBattleRequestKindOne() { return g_battleRequestKind == 1; }

bool getBattleRequestFlag() { return g_battleRequestFlag; }

void clearBattleRequestFlag() { g_battleRequestFlag = false; }

void setBattleRequestFlag(bool flag) { g_battleRequestFlag = flag; }

void setLastBattleFlagOfIndex(std::int32_t partyIndex, bool flag) {
    // The bounds test keeps a negative index, or one from 9 up, from writing outside the nine
    // flags.
    if (partyIndex >= 0 && partyIndex < kLastBattleFlagCount) g_lastBattleFlags[partyIndex] = flag;
}

void clearLastBattleFlags() {
    for (bool& flag : g_lastBattleFlags) flag = false;
}

bool getLastBattleFlag(std::int32_t characterId) {
    const std::int32_t index = vantor::partyIndexOrNone(characterId);
    // The range is tested before the array is read, so a negative index from the lookup ends in
    // false and never reaches the array.
    return index >= 0 && index < kLastBattleFlagCount && g_lastBattleFlags[index];
}

std::int32_t exploreEquipmentBonus(std::int32_t kind, std::int32_t) {
    std::size_t unit = 0;
    std::int32_t parameter = 0;
    switch (kind) {
        // Kinds 2 and 3 leave unit at 0; only kind 5 moves it to 1.
        case 2:
            parameter = 331;
            break;
        case 3:
            parameter = 330;
            break;
        case 5:
            unit = 1;
            parameter = 228;
            break;
        default:
            return 0;
    }
    std::vector<vantor::ItemInstance*> units;
    collectExploreEquipment(units);
    // The size test must come first, since a list of one unit has no entry 1 for kind 5 to read.
    // Item id 0 counts as an item; only negative ids mean an empty unit.
    if (unit >= units.size() || units[unit] == nullptr || units[unit]->itemId < 0) return 0;
    return units[unit]->sumEffectParam(parameter, 0);
}
