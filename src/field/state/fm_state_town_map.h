// The town map over the field. Its state type is the free-walking one (0), so the stack still
// checks the field's position events while the town-map mode (19) is open. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

class FMStateTownMap : public FMIState {
public:
    FMStateTownMap();
    ~FMStateTownMap() override;

    // Voice slot 1 stopped.
    void begin() override;
    // The sequencer, then the field world.
    bool update(float dt) override;
    bool draw() override;

private:
    void enterTownMap();
    std::int32_t updateTownMap(float dt);
    void drawWorld();

    UtilMode<FMStateTownMap>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
};
