// The field-effect group and its accessors.
#include "save/state/field_effects.h"

#include <cstring>

#include "save/state/clock_services.h"

namespace {

// Keeps one zero-initialised block of visibility flags and a single animation record, and guards
// access to both by index. The field object switch functions work on the same flags as the effect
// functions, so a change made through one shows through the other. A full reset asks the world
// services for the starting flags, so those services must be able to answer before it runs.
FieldEffectBlock g_fieldEffects{};

bool fieldEffectValid(std::int32_t effect) { return effect >= 0 && effect < kFieldEffects; }

}  // namespace

FieldEffectBlock& fieldEffectBlock() { return g_fieldEffects; }

bool isEffectVisible(std::int32_t effect) {
    return fieldEffectValid(effect) && g_fieldEffects.effectVisible[effect].visible != 0;
}

void setEffectVisible(std::int32_t effect, bool visible) {
    if (fieldEffectValid(effect)) g_fieldEffects.effectVisible[effect].visible = visible ? 1 : 0;
}

void setEffectAnimation(std::int32_t animation, float x, float y, float z, std::uint8_t mode) {
    if (animation != 0) return;
    FieldEffectAnimation& record = g_fieldEffects.effectAnimation;
    record.position[0] = x;
    record.position[1] = y;
    record.position[2] = z;
    record.mode = mode;
    // This byte decides whether getEffectAnimation hands out the record, so the position and mode
    // above stay hidden until it is set.
    record.active = 1;
}

const FieldEffectAnimation* getEffectAnimation(std::int32_t animation) {
    if (animation != 0 || g_fieldEffects.effectAnimation.active == 0) return nullptr;
    return &g_fieldEffects.effectAnimation;
}

std::uint8_t initialEffectVisibility(std::int32_t effect) {
    const std::int32_t visible = clockWorldServices().animationInitialVisibility(effect);
    // A negative answer stands for no record, so -1 gives 1 (visible), while a recorded 0 stays 0.
    return visible < 0 ? 1 : static_cast<std::uint8_t>(visible);
}

bool getFieldObjectSwitchState(std::int32_t index) { return isEffectVisible(index); }

void resetFieldObjectSwitchStates() {
    // Only the visible byte is rewritten; the kept bytes and the value of each record survive this
    // reset.
    for (std::int32_t i = 0; i < kFieldEffects; ++i)
        g_fieldEffects.effectVisible[i].visible = initialEffectVisibility(i);
}

void resetFieldEffects() {
    resetFieldObjectSwitchStates();
    std::memset(&g_fieldEffects.effectAnimation, 0, sizeof g_fieldEffects.effectAnimation);
}
