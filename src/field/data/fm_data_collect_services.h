// What the gathering rules ask of the areas above the field: the extra gathering points that
// taken rumors add to a map. The program's entry installs the quest area's answer; until then,
// and after a null install, the neutral answer is 0. Game thread only.
#pragma once

#include <cstdint>

class FMDataCollectServices {
public:
    virtual ~FMDataCollectServices() = default;
    // The arrangement counts of the taken rumors that apply to the map; 0 here.
    virtual std::int32_t sumActiveArrangement(std::int32_t) { return 0; }
};

// The installed services (the neutral ones when none is installed).
FMDataCollectServices& fmDataCollectServices();
// Installs services that outlive their use; null restores the neutral ones.
void setFMDataCollectServices(FMDataCollectServices* services);
