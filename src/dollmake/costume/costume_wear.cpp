// The default-costume check over the costume table and the worn costumes of the system data.
#include "dollmake/costume/costume_wear.h"

#include "dollmake/costume/costume_tables.h"
#include "save/image/system_data.h"

bool isWearingDefaultCostume(std::int32_t character) {
    const std::int32_t slot = costumeSlotOf(character);
    const CharaCostumeRecord* record = getCharaCostumeRecord(slot);
    if (record == nullptr) return true;
    return getSlotCostume(slot) == record->defaultCostume;
}
