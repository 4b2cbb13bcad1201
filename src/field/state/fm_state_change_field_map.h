// Provisional: the least field map change (type 1), the state of requestEnterField and
// requestChangeFieldMap. At its first update, after the field world's frame, the world enters
// the map of the entry record; then the state is finished. There is no fade, no clock advance
// and no arrival event yet; the request's flags are kept for the full form. Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"
#include "field/world/fm_entry_record.h"

class FMStateChangeFieldMap : public FMIState {
public:
    explicit FMStateChangeFieldMap(const FMEntryRecord& entry);

    void begin() override { stateType = FMStateCore::kTypeChangeFieldMap; }
    bool update(float dt) override;
    bool draw() override;

    const FMEntryRecord& entry() const { return m_entry; }

    // From the requests: 0 for the first map of a visit.
    bool mapChange = true;
    bool fade = true;
    bool arrivalEvents = true;
    bool afterCollapse = false;
    bool itemReturnCheck = false;
    bool spareFlag = false;
    std::int32_t firstWord = -1;
    std::int32_t fourthWord = -1;
    std::int32_t travelHours = 0;
    std::int32_t travelMinutes = 0;

private:
    FMEntryRecord m_entry;
};
