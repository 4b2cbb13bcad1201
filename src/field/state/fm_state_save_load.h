// The save point (type 37): the resume point and the gimmick states stored, the field sounds off
// and the save/load mode (22) opened on layer 0 at begin. The field world runs on while the
// screen is open (and in the first frame, whatever the screen does); then the music is chosen
// again, the calendar HUD shown, and after a day change CORVELL_SLEEP_MIX runs. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}

class FMStateSaveLoad : public FMIState {
public:
    FMStateSaveLoad();
    ~FMStateSaveLoad() override;

    void begin() override;
    // The sequencer only.
    bool update(float dt) override;
    bool draw() override;

    // 0 while the screen is open, 1 after it.
    std::int32_t step() const;
    std::int32_t dayAtBegin() const { return m_day; }

private:
    void enterScreen();
    std::int32_t updateScreen(float dt);
    void enterAfter();
    std::int32_t updateAfter(float dt);
    void drawWorld();

    UtilMode<FMStateSaveLoad>* m_mode = nullptr;
    mgfx::IMemoryAllocator* m_modeHeap = nullptr;
    std::int32_t m_day = 0;
    bool m_firstFrame = true;
};
