// A person's delivery over the field (type 6), pushed after a plain talk with a person whose
// record has a delivery entry. The calendar HUD is hidden from construction and the characters'
// brains paused; one frame after its first the delivery screen (mode 20) is opened at once on
// the field mode's own layer with the entry, the field sounds off; the state ends one frame
// after the screen has closed. The sounds stay off (the default state turns them on in its next
// frame without requests). The destructor shows the calendar HUD for the map, resumes the brains
// and refreshes the people's talk-event markers. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

struct FieldNpcMessage;

class FMStateNpcDelivery : public FMIState {
public:
    static constexpr std::int32_t kDeliveryMode = 20;

    FMStateNpcDelivery();
    ~FMStateNpcDelivery() override;

    // Type 6; the brains paused.
    void begin() override;
    // The field world, then the sequencer.
    bool update(float dt) override;
    bool draw() override;

    // Stored by the request after begin.
    void setDeliveryEntry(const FieldNpcMessage* entry) { m_deliveryEntry = entry; }
    const FieldNpcMessage* deliveryEntry() const { return m_deliveryEntry; }
    // 0 before the screen, 1 while it is open, 2 after it; -1 without a sequencer.
    std::int32_t step() const;

private:
    std::int32_t updateBefore(float dt);
    void enterScreen();
    std::int32_t updateScreen(float dt);
    std::int32_t updateAfter(float dt);
    void drawWorld();

    UtilMode<FMStateNpcDelivery>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    const FieldNpcMessage* m_deliveryEntry = nullptr;
};
