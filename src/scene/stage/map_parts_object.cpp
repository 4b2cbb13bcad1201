// The field object (a map part's collision, touch box and placement), the combined names of
// parts and the light utilities of the per-part lights.
#include <cmath>
#include <cstring>
#include <string>

#include "scene/collision/collision_scene.h"
#include "scene/stage/map_parts.h"
#include "scene/stage/map_parts_detail.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Keeps a part's collision object, touch box and bounds in step with its placement, and holds the
// name and light helpers. A field object takes a reference on its collision data when it is
// attached and gives it back in the destructor, while the collision object comes from the scene
// and is only pointed to. The light helpers pass a light through the inverse of a part's world
// matrix; a radius of -1 marks a light without a valid range, and the box test rejects it before
// comparing anything.
constexpr float kTouchBoxShrink = 0.85f;
constexpr std::uint32_t kFieldObjectCollisionGroup = 4;

// Tags of render-flag bits 0..22; bits 0, 2 and 3 carry none.
constexpr const char* kMapPartTags[23] = {nullptr, "xDS_",  nullptr, nullptr, "xEV_", "xCT_",
                                          "xCT2_", "xCT3_", "xFT_",  "xFT2_", "xAM_", "xN1_",
                                          "xN2_",  "xV1_",  "xV2_",  "xV3_",  "xV4_", "xV5_",
                                          "xBK_",  "xGL_",  "xS1_",  "xS2_",  "xS3_"};

// A squared 16 gives 4 and 0 gives 0. The test comes before the root, since the root of a negative
// number would be NaN.
float mapLightRadius(float squared) { return squared >= 0.0f ? std::sqrt(squared) : -1.0f; }

// The w of 1 makes the matrix's translation count; the result's w is then set to 0, as in the
// other vectors of a model-space light.
Vector4 mapLightPoint(const Vector4& position, const Matrix4& inverse) {
    const Vector4 p = inverse.transform({position.x, position.y, position.z, 1.0f});
    return {p.x, p.y, p.z, 0.0f};
}

Matrix4 mapLightInverse(const Matrix4& world) {
    Matrix4 inverse{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    mgfx::invertAffine(inverse.m, world.m);
    return inverse;
}

}  // namespace

// ---- field object

VNFieldObject::~VNFieldObject() {
    if (collisionData != nullptr) collisionData->release();
    collisionData = nullptr;
    collisionObject = nullptr;
}

// The flag is stored before the early return, so a part without a collision object still changes
// its visibility.
void VNFieldObject::setVisible(bool value, VNCollisionScene* collisionScene) {
    visible = value;
    if (collisionScene == nullptr || collisionObject == nullptr) return;
    if (value) {
        collisionScene->addObject(collisionObject);
    } else {
        collisionScene->removeObject(collisionObject);
    }
}

void VNFieldObject::attachCollision(VNResourceHandle* data, VNCollisionScene* collisionScene) {
    if (data == nullptr || collisionScene == nullptr) return;
    // The new reference is taken before the old one is released, so attaching the handle already
    // held can't drop its last reference in between.
    data->addRef();
    if (collisionData != nullptr) collisionData->release();
    collisionData = data;
    collisionObject = collisionScene->loadCollisionEntry(data->get(), kFieldObjectCollisionGroup);
    // The load may give no object. The part then still holds its reference on the data, which the
    // destructor returns.
    if (collisionObject != nullptr) collisionObject->setPosition(transforms[0].translation);
}

// The box stands on the part's origin, so its centre is raised by the full half height. Half
// extents (2, 3, 4) become (1.7, 3, 3.4) with the centre at y 3, and a part at y -20 gets its
// centre at y -17.
void VNFieldObject::buildTouchBox() {
    const Vector4& h = bounds.halfExtents;
    const Vector4 half{kTouchBoxShrink * h.x, h.y, kTouchBoxShrink * h.z, kTouchBoxShrink * h.w};
    const Vector4 centre{0.0f, h.y, 0.0f, 0.0f};
    const Matrix4 turn = matrixRotationXYZ(0.0f, transforms[0].rotation.y, 0.0f);
    Vector4 axes[3];
    // Takes the first three rows of the matrix as the box axes, which relies on Vector4 being four
    // packed floats.
    std::memcpy(axes, turn.m, sizeof axes);
    touchBox.set(centre, axes, half);
    const Vector4& position = transforms[0].translation;
    touchBox.centre.x += position.x;
    touchBox.centre.y += position.y;
    touchBox.centre.z += position.z;
    touchBox.centre.w += position.w;
    hasTouchBox = true;
}

void VNFieldObject::offsetPosition(const Vector4& offset) {
    Vector4& position = transforms[0].translation;
    position.x += offset.x;
    position.y += offset.y;
    position.z += offset.z;
    position.w += offset.w;
    // Both steps follow the new translation: the flag records the move and updateBounds brings the
    // bounds along.
    moved = true;
    updateBounds();
}

// Adds no reference but releases a handle it replaces, so the part takes over a reference the
// caller already holds. Passing the current handle changes only the value, and null clears the
// light map.
void VNFieldObject::setLightMap(VNResourceHandle* handle, std::int32_t value) {
    if (lightMap != nullptr && lightMap != handle) lightMap->release();
    lightMap = handle;
    lightMapValue = value;
}

// ---- names

const char* mapPartTagOfBit(std::uint32_t bit) { return bit < 23 ? kMapPartTags[bit] : nullptr; }

// Tags follow bit order, whatever order they had in the source name: "door" with bits 5 and 19
// gives "doorxCT_xGL_". The instance name is kept whole, including tags written in it.
std::string mapPartCombinedName(const char* instanceName, std::uint32_t renderFlags) {
    std::string name = instanceName != nullptr ? instanceName : "";
    for (std::uint32_t bit = 1; bit <= 22; ++bit) {
        const char* tag = mapPartTagOfBit(bit);
        if (tag != nullptr && (renderFlags & (1u << bit)) != 0) name += tag;
    }
    return name;
}

// ---- light utilities

VNModelSpaceLight pointLightInModelSpace(const Vector4& position, const Vector4& attenuation,
                                         const Matrix4& world) {
    VNModelSpaceLight out;
    out.centre = mapLightPoint(position, mapLightInverse(world));
    out.radius = mapLightRadius(attenuation.w);
    return out;
}

VNModelSpaceLight spotLightInModelSpace(const Vector4& position, const Vector4& direction,
                                        float coneAngle, float rangeTerm, const Matrix4& world) {
    const Matrix4 inverse = mapLightInverse(world);
    VNModelSpaceLight out;
    out.centre = mapLightPoint(position, inverse);
    // Rotated as a vector, so the part's position has no influence on the direction.
    const Vector4 d = inverse.rotateVector({direction.x, direction.y, direction.z, 0.0f});
    out.direction = {d.x, d.y, d.z, 0.0f};
    const float range = mapLightRadius(rangeTerm);
    // The marker is checked first, because multiplying it by the tangent would turn -1 into
    // another number. A cone of 90 degrees, in radians, with a range term of 9 gives tan(45
    // degrees) x 3 = 3.
    out.radius = range < 0.0f ? -1.0f : std::tan(coneAngle * 0.5f) * range;
    return out;
}

// Each axis is tested alone against a box grown by the radius, so a sphere near a corner can count
// although it doesn't reach the box: offsets (1.5, 2.5, 3.5) with radius 0.6 pass for half extents
// (1, 2, 3). Exact contact doesn't count.
bool lightSphereOverlapsBox(const Vector4& centre, float radius, const Vector4& boxCentre,
                            const Vector4& halfExtents) {
    if (radius < 0.0f) return false;
    return std::fabs(centre.x - boxCentre.x) < halfExtents.x + radius &&
           std::fabs(centre.y - boxCentre.y) < halfExtents.y + radius &&
           std::fabs(centre.z - boxCentre.z) < halfExtents.z + radius;
}

}  // namespace vantor
