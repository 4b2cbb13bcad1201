// Doll making's event services over the worn costumes and the owned flags of the system data.
#include "dollmake/costume/costume_event_services.h"

#include "dollmake/costume/costume_models.h"
#include "dollmake/costume/costume_tables.h"
#include "dollmake/costume/costume_wear.h"
#include "save/image/system_data.h"

namespace {

// Answers doll making's event calls through one shared object, mostly by forwarding to the costume
// tables, the models and the system data. An unlock trigger is counted and recorded, then runs
// over the three tables, where each row's condition is compared with it and a match sets the owned
// flag. The object's counters only record calls; the costumes and flags themselves live in the
// system data.
CostumeEventServices g_costumeEventServices;

// Sets the flag of one table row when it is clear and the row's condition matches.
void unlockRow(const CostumeRecord* row, std::int32_t index, std::int32_t kind, std::int32_t value,
               std::uint8_t (*get)(std::int32_t), void (*set)(std::int32_t, std::uint8_t)) {
    // A set flag ends the work here, so repeating a trigger writes nothing new.
    if (row == nullptr || get(index) != 0) return;
    if (costumeUnlockMatches(kind, value, row->lockKind, row->lockValue)) set(index, 1);
}

}  // namespace

bool costumeUnlockMatches(std::int32_t kind, std::int32_t value, std::int32_t conditionKind,
                          std::int32_t conditionValue) {
    if (kind != conditionKind) return false;
    // Reached only when the kinds agree. Trigger {2, 5} against condition {2, 4} compares values
    // and fails; {7, 9} against {7, 0} matches on kind alone.
    return kind < 2 || kind > 5 || value == conditionValue;
}

void runCostumeUnlock(std::int32_t kind, std::int32_t value) {
    // The row number is also the flag number, so reordering a table would reassign the owned flags
    // already stored.
    for (std::int32_t row = 0; row < kCostumeRecordCount; ++row)
        unlockRow(getCostumeRecord(row), row, kind, value, getCostumeFlag, setCostumeFlag);
    for (std::int32_t row = 0; row < kHeadAccessoryRecordCount; ++row)
        unlockRow(getHeadAccessoryRecord(row), row, kind, value, getAccHeadFlag, setAccHeadFlag);
    for (std::int32_t row = 0; row < kFaceAccessoryRecordCount; ++row)
        unlockRow(getFaceAccessoryRecord(row), row, kind, value, getAccFaceFlag, setAccFaceFlag);
}

std::int32_t CostumeEventServices::costumeOfSlot(std::int32_t slot) {
    return slot >= 0 && slot < kSystemCostumeSlotCount ? getSlotCostume(slot) : -1;
}

void CostumeEventServices::setCostumeOfSlot(std::int32_t slot, std::int32_t costume) {
    setSlotCostume(slot, costume);
}

void CostumeEventServices::refreshCostumeCharacters() { ++characterRefreshes; }

void CostumeEventServices::recheckCostumeUnlocks(std::int32_t kind, std::int32_t value) {
    ++unlockChecks;
    // Recorded before the pass, whether or not a row matches.
    lastUnlockTrigger[0] = kind;
    lastUnlockTrigger[1] = value;
    runCostumeUnlock(kind, value);
}

bool CostumeEventServices::isDollBodyModel(std::int32_t model) {
    return isDollBodyCharaBase(model);
}

std::int32_t CostumeEventServices::currentDollBodyCharaBase() { return currentDollBodyModel(); }

std::int32_t CostumeEventServices::costumeEntryOfModel(std::int32_t model) {
    return costumeEntryOfCharaBase(model);
}

std::int32_t CostumeEventServices::selectedCostumeModel(std::int32_t entry) {
    if (entry < 0 || entry >= kCostumeChangeEntryCount) return -1;
    return costumeModel(costumeOfSlot(entry));
}

bool CostumeEventServices::isWearingDefaultCostume(std::int32_t character) {
    // The leading :: selects the free function; without it the member would call itself without
    // end.
    return ::isWearingDefaultCostume(character);
}

CostumeEventServices& costumeEventServices() { return g_costumeEventServices; }
