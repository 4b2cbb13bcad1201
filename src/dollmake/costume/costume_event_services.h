// Doll making's answers to event commands (installed by the program's entry): the costume a
// costume slot holds (the system data's worn costumes), the characters' refresh after a costume
// change and the unlock pass an event triggers. Provisional: the refreshes are counted and the
// unlock triggers recorded, until the characters they rebuild come. Game thread only.
#pragma once

#include <cstdint>

#include "event/services/event_area_services.h"

// Whether an unlock condition {conditionKind, conditionValue} matches the unlock trigger
// {kind, value}: the same kind, and for kinds 2..5 the same value too.
bool costumeUnlockMatches(std::int32_t kind, std::int32_t value, std::int32_t conditionKind,
                          std::int32_t conditionValue);
// Sets the owned flag of every costume and accessory whose condition matches the trigger; flags
// already set stay, none is cleared.
void runCostumeUnlock(std::int32_t kind, std::int32_t value);

class CostumeEventServices : public EventDollMakeServices {
public:
    std::int32_t costumeOfSlot(std::int32_t slot) override;
    void setCostumeOfSlot(std::int32_t slot, std::int32_t costume) override;
    void refreshCostumeCharacters() override;
    void recheckCostumeUnlocks(std::int32_t kind, std::int32_t value) override;
    // Over the provisional models of costume_models.h; an entry's selection is the costume its
    // slot holds.
    bool isDollBodyModel(std::int32_t model) override;
    std::int32_t currentDollBodyCharaBase() override;
    std::int32_t costumeEntryOfModel(std::int32_t model) override;
    std::int32_t selectedCostumeModel(std::int32_t entry) override;
    // Over the costume table and the worn costumes (costume_wear.h).
    bool isWearingDefaultCostume(std::int32_t character) override;

    // The refreshes asked for, the unlock passes run and the last trigger {kind, value}.
    std::int32_t characterRefreshes = 0;
    std::int32_t unlockChecks = 0;
    std::int32_t lastUnlockTrigger[2] = {-1, -1};
};

// Lives for the whole run.
CostumeEventServices& costumeEventServices();
