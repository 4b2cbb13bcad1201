// The shop's automatic replenishment over the field (type 43): the shop mode (18) opened at once
// on layer 0 with no shop (id -1) and no person's record, the field sounds left on and the map's
// queued music applied; the state leaves in the first frame no shop mode is left. No camera, HUD
// or minimap change. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

class FMStateShopAutoRep : public FMIState {
public:
    static constexpr std::int32_t kShopMode = 18;

    FMStateShopAutoRep();
    ~FMStateShopAutoRep() override;

    // Type 43; the player stands; the queued music and the field sounds on.
    void begin() override;
    // The field world, then the sequencer.
    bool update(float dt) override;
    bool draw() override;

private:
    void enterShop();
    std::int32_t updateShop(float dt);
    void drawWorld();

    UtilMode<FMStateShopAutoRep>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
};
