// The cauldron (type 34) and synthesis training (type 44) over the field: the MIX_ACCESS event
// first, then the synthesis mode (21) on the field mode's own layer; one more step when the day
// has changed meanwhile. Training also hands the events the synthesis starts to the field as
// event states. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

class FMStateMix : public FMIState {
public:
    // The map whose cauldron opens the synthesis with its flag set.
    static constexpr std::int32_t kFlagMap = 228;

    FMStateMix();
    ~FMStateMix() override;

    // The calendar day kept.
    void begin() override;
    // The field world, then the sequencer.
    bool update(float dt) override;
    bool draw() override;

    // The step the sequencer is at: 0 the access event, 1 the synthesis, 2 after a day change.
    std::int32_t step() const;
    std::int32_t dayAtBegin() const { return m_day; }

protected:
    FMStateMix(const char* className, bool training);

private:
    void enterAccess();
    std::int32_t updateAccess(float dt);
    void enterMix();
    std::int32_t updateMix(float dt);
    std::int32_t updateDayChanged(float dt);
    void drawWorld();

    UtilMode<FMStateMix>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    bool m_training;
    std::int32_t m_day = 0;
};

class FMStateTrain : public FMStateMix {
public:
    FMStateTrain();
};
