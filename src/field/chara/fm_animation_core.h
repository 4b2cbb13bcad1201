// Provisional: the least field animation core. It records the loaders the world calls while it
// builds the stage and the animations asked of it; the looping, breakable and glowing map parts
// and the numbered animations come later. Made and deleted by the field world. Game thread only.
#pragma once

#include <cstdint>

#include "field/world/fm_call_log.h"

namespace vantor {
class VNFieldStage;
}

class FMAnimationCore {
public:
    FMAnimationCore() = default;
    FMAnimationCore(const FMAnimationCore&) = delete;
    FMAnimationCore& operator=(const FMAnimationCore&) = delete;

    void initialize();
    void clear();
    void setupAnimations(std::int32_t map, vantor::VNFieldStage* stage);
    void collectBreakParts(std::int32_t map, vantor::VNFieldStage* stage);
    void collectGlowParts(std::int32_t map, vantor::VNFieldStage* stage);
    // Plays the parts of a numbered animation from start to end at the speed.
    void playAnimation(std::int32_t number, float start, float end, float speed, bool loop,
                       bool flag);

    // Lines: "setupAnimations 20", "playAnimation 3 0 10 1 1 0" (floats as %g).
    FMCallLog calls;
};
