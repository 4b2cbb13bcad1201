// The world map change (type 2): the party leaves the field map for the place linked to the exit.
// Steps: the before-change event check, the fade-out, the leave (the departure day kept when the
// party leaves the workshop, the clock advanced by the travel time, the field mode's group
// replaced by the destination's mode) and the end. A destination that resolves to nothing asks
// for no mode: the state finishes and the party stays on the field, the clock advanced.
// Game thread only.
#pragma once

#include <cstdint>

#include "field/state/fm_state_core.h"

namespace mgfx {
class IMemoryAllocator;
}
template <class T>
class UtilMode;

class FMStateChangeWorldMap : public FMIState {
public:
    enum Step : std::int32_t { kCheck = 0, kFadeOut = 1, kLeave = 2, kEnd = 3 };
    static constexpr float kFadeSeconds = 0.3f;

    FMStateChangeWorldMap();
    ~FMStateChangeWorldMap() override;

    // Step 0, the player's standing motion.
    void begin() override;
    // The field world, then the steps.
    bool update(float dt) override;
    bool draw() override;

    // The current step; -1 before begin.
    std::int32_t step() const;
    // The mode type the leave asked for; -1 before it or when nothing resolved.
    std::int32_t destinationType() const { return m_destinationType; }

    // From the request.
    std::int32_t originMap = -1;
    std::int32_t linkValue = 0;
    std::int32_t thirdWord = -1;
    bool fade = true;
    bool beforeChangeCheck = true;
    std::int32_t travelHours = 0;
    std::int32_t travelMinutes = 0;

private:
    void enterCheck();
    std::int32_t updateCheck(float dt);
    void enterFadeOut();
    std::int32_t updateFadeOut(float dt);
    void enterLeave();
    std::int32_t updateLeave(float dt);
    std::int32_t updateEnd(float dt);
    void drawWorld();

    mgfx::IMemoryAllocator* m_heap = nullptr;
    UtilMode<FMStateChangeWorldMap>* m_mode = nullptr;  // owned; default heap, object tag
    std::int32_t m_destinationType = -1;
    bool m_fadedOut = false;
};
