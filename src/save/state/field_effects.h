// The field-effect group of the play-through: a visibility record per field effect 0..13 and one
// animation record, with their accessors and the new-game reset. Effects outside 0..13 and
// animations other than 0 are ignored by setters and answered with false or null. Game thread
// only.
#pragma once

#include <cstdint>

constexpr std::int32_t kFieldEffects = 14;

struct FieldEffectVisibility {
    std::uint8_t visible;
    std::uint8_t kept[3];
    std::int32_t value;
};
static_assert(sizeof(FieldEffectVisibility) == 8);

struct FieldEffectAnimation {
    std::uint8_t active;
    std::uint8_t mode;
    std::uint8_t kept[2];
    float position[3];
    std::int32_t values[2];
};
static_assert(sizeof(FieldEffectAnimation) == 24);

// The "fieldmap_effect" group as the save kind writes and reads it.
struct FieldEffectBlock {
    FieldEffectVisibility effectVisible[kFieldEffects];
    FieldEffectAnimation effectAnimation;
};

FieldEffectBlock& fieldEffectBlock();

bool isEffectVisible(std::int32_t effect);
void setEffectVisible(std::int32_t effect, bool visible);

// Only animation 0: the position, the mode, and active.
void setEffectAnimation(std::int32_t animation, float x, float y, float z, std::uint8_t mode);
// The record of animation 0 while active, else null.
const FieldEffectAnimation* getEffectAnimation(std::int32_t animation);

// The initial visibility of effect 0..13: the default state of the field's switch record of the
// same index, 1 without a record.
std::uint8_t initialEffectVisibility(std::int32_t effect);
// The saved state of field object switch 0..13 (its visibility flag); false outside.
bool getFieldObjectSwitchState(std::int32_t index);
// Every visibility flag its initial value.
void resetFieldObjectSwitchStates();
// New game: the switch states reset, the animation record cleared.
void resetFieldEffects();
