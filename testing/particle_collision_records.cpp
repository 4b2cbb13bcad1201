// Writer of particle-group collision settings and their shape records.
#include "testing/particle_collision_records.h"

#include <cstring>

namespace z64test {
namespace {

// Indexed by shape kind, these lengths include the 16-byte head: a box adds five four-float groups
// (16 + 80 = 96), a sphere five floats (36), a cylinder or capsule ten floats (56) and kind 4 one
// float (20).
constexpr std::uint32_t kCollisionWriterBytes[] = {96, 36, 56, 56, 20};

// Writing past the end grows the buffer with zeros, so callers need not size it first and any gap
// before the value reads as zero.
void collisionPut(std::vector<std::uint8_t>& bytes, std::size_t at, const void* value,
                  std::size_t size) {
    if (bytes.size() < at + size) bytes.resize(at + size, 0);
    std::memcpy(bytes.data() + at, value, size);
}

void collisionAppend(std::vector<float>& out, const CollisionFloat4& v) {
    for (const float f : v) out.push_back(f);
}

CollisionShapePlan collisionAxial(std::uint32_t kind, CollisionFloat4 centre, float half,
                                  float radius, CollisionFloat4 axis) {
    // The record order differs from the parameter order: the axis goes right behind the centre, so
    // centre, axis, half and radius land at bytes 16, 32, 48 and 52.
    CollisionShapePlan plan;
    plan.kind = kind;
    collisionAppend(plan.description, centre);
    collisionAppend(plan.description, axis);
    plan.description.push_back(half);
    plan.description.push_back(radius);
    return plan;
}

}  // namespace

CollisionShapePlan collisionBoxShape(CollisionFloat4 centre, CollisionFloat4 halfExtents,
                                     const std::array<CollisionFloat4, 3>& rotation) {
    CollisionShapePlan plan;
    plan.kind = 0;
    collisionAppend(plan.description, centre);
    // The rows take bytes 32 to 79, which puts the half extents at 80.
    for (const CollisionFloat4& row : rotation) collisionAppend(plan.description, row);
    collisionAppend(plan.description, halfExtents);
    return plan;
}

CollisionShapePlan collisionSphereShape(CollisionFloat4 centre, float radius) {
    CollisionShapePlan plan;
    plan.kind = 1;
    collisionAppend(plan.description, centre);
    plan.description.push_back(radius);
    return plan;
}

CollisionShapePlan collisionCylinderShape(CollisionFloat4 centre, float halfHeight, float radius,
                                          CollisionFloat4 axis) {
    return collisionAxial(2, centre, halfHeight, radius, axis);
}

CollisionShapePlan collisionCapsuleShape(CollisionFloat4 centre, float halfLength, float radius,
                                         CollisionFloat4 axis) {
    return collisionAxial(3, centre, halfLength, radius, axis);
}

CollisionShapePlan collisionValueShape(float value) {
    CollisionShapePlan plan;
    plan.kind = 4;
    plan.description.push_back(value);
    return plan;
}

std::uint32_t collisionShapeBytes(std::uint32_t kind) {
    // An unknown kind has no fixed description, so it counts as the bare 16-byte head.
    return kind < 5 ? kCollisionWriterBytes[kind] : kCollisionShapeDescriptionAt;
}

std::vector<std::uint8_t> collisionShapeRecord(const CollisionShapePlan& plan) {
    std::vector<std::uint8_t> bytes(collisionShapeBytes(plan.kind), 0);
    // A description longer than its kind allows extends the record: a sphere's sixth float lands
    // at byte 36 and makes 40 bytes. A shorter one leaves zeros at the end.
    for (std::size_t i = 0; i < plan.description.size(); ++i)
        collisionPut(bytes, kCollisionShapeDescriptionAt + 4 * i, &plan.description[i], 4);
    // The default follows the kind, not the bytes built, so that 40-byte sphere still says 36.
    const std::uint32_t size = plan.size.value_or(collisionShapeBytes(plan.kind));
    collisionPut(bytes, 0, &size, 4);
    collisionPut(bytes, 4, &plan.kind, 4);
    return bytes;
}

std::vector<std::uint8_t> collisionSettingsRecord(const CollisionSettingsPlan& plan) {
    const std::vector<std::uint8_t> shape = collisionShapeRecord(plan.shape);
    std::vector<std::uint8_t> bytes(kCollisionSettingsHead + shape.size(), 0);
    std::memcpy(bytes.data() + kCollisionSettingsHead, shape.data(), shape.size());
    // Taken from the real bytes, so a false size word inside the shape does not change it: a plain
    // sphere gives 16 + 36 = 52.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    collisionPut(bytes, 0, &size, 4);
    collisionPut(bytes, 4, &plan.mode, 4);
    collisionPut(bytes, 8, &plan.restitution, 4);
    collisionPut(bytes, 12, &plan.friction, 4);
    return bytes;
}

}  // namespace z64test
