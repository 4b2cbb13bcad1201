// The game-wide field item records, party flags and place record.
#include "app/framework/game_globals.h"

#include <algorithm>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"

namespace {

// Keeps process-wide state in plain globals with no locking: two item records, the party flags and
// the current place. Setters copy items and place records in, while the place pointer is kept as
// given and never followed or freed here. Writes with a bad index are dropped, and reads with one
// give null or false. The bonus queries compute their sums from the records at each call, so they
// follow the latest set or reset.
constexpr std::int32_t kFieldItemRecords = 2;
constexpr std::int32_t kPartyFlags = 9;
// Effect parameters the field's gathering rules sum.
constexpr std::int32_t kParamBonusKind2 = 331;
constexpr std::int32_t kParamBonusKind3 = 330;
constexpr std::int32_t kParamFieldItem = 228;
constexpr std::int32_t kFieldItemLevelMax = 3;

vantor::ItemInstance g_fieldItems[kFieldItemRecords];
bool g_partyFlags[kPartyFlags] = {};
PlaceRecord g_placeRecord;
const void* g_placePointer = nullptr;

// An item id of -1 marks an empty record.
bool holdsItem(const vantor::ItemInstance& item) { return item.itemId != -1; }

bool validPartyIndex(std::int32_t index) { return index >= 0 && index < kPartyFlags; }

}  // namespace

// The place record and the place pointer are not touched here.
void initGameGlobals() {
    resetFieldItemRecords();
    std::fill(std::begin(g_partyFlags), std::end(g_partyFlags), false);
}

void releaseGameGlobals() { g_placePointer = nullptr; }

void setFieldItemRecord(const vantor::ItemInstance& item, std::int32_t index) {
    if (index >= 0 && index < kFieldItemRecords) g_fieldItems[index] = item;
}

void resetFieldItemRecords() {
    for (vantor::ItemInstance& item : g_fieldItems) item.clear();
}

const vantor::ItemInstance* getFieldItemRecord(std::int32_t index) {
    return index >= 0 && index < kFieldItemRecords ? &g_fieldItems[index] : nullptr;
}

std::int32_t fieldItemBonus(std::int32_t kind) {
    const vantor::ItemInstance& first = g_fieldItems[0];
    const vantor::ItemInstance& second = g_fieldItems[1];
    if (kind == 2 || kind == 3) {
        if (!holdsItem(first)) return 0;
        return first.sumEffectParam(kind == 2 ? kParamBonusKind2 : kParamBonusKind3, 0);
    }
    // The kind carries the argument: 5 asks for argument 0, 6 for argument 1. Kind 4 falls through
    // to 0.
    if (kind >= 5) return holdsItem(second) ? second.sumEffectParam(kParamFieldItem, kind - 5) : 0;
    return 0;
}

std::int32_t fieldItemLevel(bool enabled) {
    const vantor::ItemInstance& second = g_fieldItems[1];
    if (!enabled || !holdsItem(second)) return 0;
    // Only the upper end is limited: a sum of 5 gives 3, a sum of 2 stays 2.
    return std::min(second.sumEffectParam(kParamFieldItem, 0), kFieldItemLevelMax);
}

// A position outside the party relies on the range check of the index version, which answers
// false.
bool getPartyFlag(std::int32_t position) {
    return getPartyFlagByIndex(vantor::partyIndexOrNone(position));
}

bool getPartyFlagByIndex(std::int32_t index) {
    return validPartyIndex(index) && g_partyFlags[index];
}

void setPartyFlag(std::int32_t position, bool value) {
    setPartyFlagByIndex(vantor::partyIndexOrNone(position), value);
}

void setPartyFlagByIndex(std::int32_t index, bool value) {
    if (validPartyIndex(index)) g_partyFlags[index] = value;
}

void setPlaceRecord(const PlaceRecord& record) { g_placeRecord = record; }

const PlaceRecord& getPlaceRecord() { return g_placeRecord; }

void setPlacePointer(const void* place) { g_placePointer = place; }

const void* getPlacePointer() { return g_placePointer; }
