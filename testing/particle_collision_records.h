// Writer of particle-group collision settings as the bytes they have inside a particle-system
// block, for tests, fuzz corpora and sample data.
//
// The settings are four words (their size, the response mode that is also the collision group,
// the restitution and the friction copied into particles) and the shape record from byte 16:
// size, kind (0 box, 1 sphere, 2 cylinder, 3 capsule, 4 no proxy), the row slot (zero; bytes 8
// to 15) and the description from byte 16 (box: centre, three rotation rows and half extents
// of four floats; sphere: centre and radius; cylinder and capsule: centre, axis, half length
// and radius; kind 4: one value). The kind and the size word can be written wrong. Pure bytes;
// functions keep no state.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace z64test {

constexpr std::uint32_t kCollisionSettingsHead = 16;
constexpr std::uint32_t kCollisionShapeDescriptionAt = 16;

struct CollisionShapePlan {
    std::uint32_t kind = 1;
    std::vector<float> description;  // the floats from byte 16

    // Wrong on request.
    std::optional<std::uint32_t> size;  // the size word (default: the kind's record bytes)
};
// An oriented box, a sphere, a cylinder, a capsule (axis y unless given) and kind 4.
using CollisionFloat4 = std::array<float, 4>;
CollisionShapePlan collisionBoxShape(CollisionFloat4 centre, CollisionFloat4 halfExtents,
                                     const std::array<CollisionFloat4, 3>& rotation = {
                                         CollisionFloat4{1, 0, 0, 0}, CollisionFloat4{0, 1, 0, 0},
                                         CollisionFloat4{0, 0, 1, 0}});
CollisionShapePlan collisionSphereShape(CollisionFloat4 centre, float radius);
CollisionShapePlan collisionCylinderShape(CollisionFloat4 centre, float halfHeight, float radius,
                                          CollisionFloat4 axis = {0, 1, 0, 0});
CollisionShapePlan collisionCapsuleShape(CollisionFloat4 centre, float halfLength, float radius,
                                         CollisionFloat4 axis = {0, 1, 0, 0});
CollisionShapePlan collisionValueShape(float value);

// Bytes of a record of each kind (kinds 0 to 4), as the runtime expects them.
std::uint32_t collisionShapeBytes(std::uint32_t kind);
std::vector<std::uint8_t> collisionShapeRecord(const CollisionShapePlan& plan);

struct CollisionSettingsPlan {
    std::int32_t mode = 0;
    float restitution = 0.0f;
    float friction = 0.0f;
    CollisionShapePlan shape;
};
// For ParticleGroupPlan::collisionSettings.
std::vector<std::uint8_t> collisionSettingsRecord(const CollisionSettingsPlan& plan);

}  // namespace z64test
