// The game's effect object: placement, curves, facing and the local matrix.
#include "camera/effect/effect_object.h"

#include <cmath>

#include "gfx/model/model_attachment.h"

namespace {

// Advances the effect's three motion curves, copies their values into the placement, bends the
// rotation toward the direction of travel when asked, then builds the local matrix and hands over
// to the engine update. The order matters: facing starts from the rotation just copied from its
// curve, and the matrix reads the results of both. The angle helpers serve the facing step, while
// the world position is a separate query.
constexpr float kEffectPi = 3.14159265358979f;
constexpr float kEffectTwoPi = 6.28318530717959f;
// Above this the wrap loops would step too slowly (or not at all, once 2 pi is below the
// angle's precision): the angle is first reduced by an exact remainder.
constexpr float kEffectWrapReduceAbove = 1024.0f;

}  // namespace

float wrapAngle(float angle) {
    if (!std::isfinite(angle)) return angle;
    if (std::fabs(angle) > kEffectWrapReduceAbove) angle = std::fmod(angle, kEffectTwoPi);
    while (angle >= kEffectPi) angle -= kEffectTwoPi;
    while (angle < -kEffectPi) angle += kEffectTwoPi;
    return angle;
}

// Corrects by at most one turn, so both angles should lie within a turn of each other. From 3 to
// -3, d is -6 and the other way round is 0.283, which wins.
float shortestAngleDelta(float from, float to) {
    const float d = to - from;
    if (d < 0.0f) {
        const float other = d + kEffectTwoPi;
        return other <= -d ? other : d;
    }
    if (d > 0.0f) {
        const float other = d - kEffectTwoPi;
        return kEffectTwoPi - d <= d ? other : d;
    }
    return 0.0f;
}

void EffectObject::update(float dt) {
    if (!isFirstContainerShown()) return;

    Move* const moves[3] = {&positionMove, &rotationMove, &scaleMove};
    for (Move* move : moves) {
        if (MoveData* data = move->getMoveData()) data->update(dt);
    }
    // A placement field without a curve keeps the value last written to it.
    if (const MoveData* data = positionMove.getMoveData()) position = data->getCurrent();
    if (const MoveData* data = rotationMove.getMoveData()) rotation = data->getCurrent();
    if (const MoveData* data = scaleMove.getMoveData()) scale = data->getCurrent();

    // Facing the travel: the heading replaces the rotation, unwrapped so that the angles
    // change continuously.
    const MoveData* path = positionMove.getMoveData();
    Vector4 heading{0.0f, 0.0f, 0.0f, 0.0f};
    if (path != nullptr && path->isMoving() && path->getLookMode() != MOVE_LOOK_NONE &&
        path->getHeading(heading)) {
        Vector4 r = rotation;
        r.y = wrapAngle(r.y);
        heading.y = wrapAngle(heading.y);
        rotation = {r.x + shortestAngleDelta(r.x, heading.x),
                    r.y + shortestAngleDelta(r.y, heading.y),
                    r.z + shortestAngleDelta(r.z, heading.z), 0.0f};
    }

    // The position is left out here and goes into the second matrix, so the extra rotation cannot
    // swing the effect around its origin.
    const float noTranslation[3] = {0.0f, 0.0f, 0.0f};
    Matrix4 placed;
    mgfx::composeMatrixSRT(placed.m, scale.data(), rotation.data(), noTranslation);
    Matrix4 extra = matrixRotationXYZ(extraRotation.x, extraRotation.y, extraRotation.z);
    extra.m[12] = position.x;
    extra.m[13] = position.y;
    extra.m[14] = position.z;
    extra.m[15] = 1.0f;
    Matrix4 local;
    mgfx::multiplyMatrix(local.m, placed.m, extra.m);
    setLocalMatrix(local);

    VNEffectObject::update(dt);
}

// Only the translation of the base matrix counts: its rotation and scale are not applied to the
// position.
Vector4 EffectObject::getWorldPosition() const {
    const float* base = getParentMatrix().m;
    if (mgfx::IModelAttachment* attachment = getAttachment()) {
        const auto node = static_cast<std::uint32_t>(getNodeIndex());
        if (const float* nodeMatrix = attachment->getNodeMatrixPointer(node)) base = nodeMatrix;
    }
    return {base[12] + position.x, base[13] + position.y, base[14] + position.z, position.w};
}
