// One playing effect in a slot of the game's effect manager: the engine effect object plus a
// placement (position, Euler rotation, scale), each optionally driven by a motion curve, an extra
// rotation applied after the main one, and the option of turning to face the direction of
// travel. Each update turns the placement into the engine object's local matrix, then runs the
// engine update.
//
// The manager writes the placement fields and the curves directly. The object owns its three
// curves. Game thread only.
#pragma once

#include <cstdint>

#include "camera/effect/move_data.h"
#include "gfx/model/gfx_math.h"
#include "scene/effect/effect_manager.h"

// Subtracts 2 pi while the angle is at least pi, then adds 2 pi while it is below -pi: the
// answer lies in [-pi, pi). A non-finite angle comes back unchanged.
float wrapAngle(float angle);
// The turn from one angle to another the short way round; an exact half turn answers the other
// sign (-pi becomes pi, pi becomes -pi).
float shortestAngleDelta(float from, float to);

class EffectObject : public vantor::VNEffectObject {
public:
    EffectObject() = default;
    // The curves go first, then the engine part stops and releases the effect.
    ~EffectObject() override = default;

    // Only while the effect's first container runs: advances the curves, copies their values
    // into the placement, faces the travel direction when the position curve asks for it, sets
    // the local matrix (scale x rotation, then the extra rotation, then the position) and runs
    // the engine update. Otherwise nothing changes this frame.
    void update(float dt) override;

    // The followed node's translation (while its model has node matrices), else the world
    // matrix's, plus the position; w is the position's w.
    Vector4 getWorldPosition() const;

    Move positionMove;
    Move rotationMove;
    Move scaleMove;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};  // radians, w ignored
    Vector4 scale{1.0f, 1.0f, 1.0f, 0.0f};
    Vector4 extraRotation{0.0f, 0.0f, 0.0f, 0.0f};  // radians, w ignored
};
