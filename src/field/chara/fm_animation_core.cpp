// The least field animation core: a record of its calls.
#include "field/chara/fm_animation_core.h"

#include <cstdio>
#include <string>

namespace {

std::string animationNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

void FMAnimationCore::initialize() { calls.add("initialize"); }

void FMAnimationCore::clear() { calls.add("clear"); }

void FMAnimationCore::setupAnimations(std::int32_t map, vantor::VNFieldStage* /*stage*/) {
    calls.add("setupAnimations " + std::to_string(map));
}

void FMAnimationCore::collectBreakParts(std::int32_t map, vantor::VNFieldStage* /*stage*/) {
    calls.add("collectBreakParts " + std::to_string(map));
}

void FMAnimationCore::collectGlowParts(std::int32_t map, vantor::VNFieldStage* /*stage*/) {
    calls.add("collectGlowParts " + std::to_string(map));
}

void FMAnimationCore::playAnimation(std::int32_t numberId, float start, float end, float speed,
                                    bool loop, bool flag) {
    calls.add("playAnimation " + std::to_string(numberId) + " " + animationNumber(start) + " " +
              animationNumber(end) + " " + animationNumber(speed) + " " + (loop ? "1" : "0") + " " +
              (flag ? "1" : "0"));
}
