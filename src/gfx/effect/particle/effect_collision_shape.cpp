// The five rows of effect collision shape operations, binding and the record check.
#include "gfx/effect/particle/effect_collision_shape.h"

#include "gfx/collision/world/collision_proxy.h"
#include "gfx/effect/particle/effect_collision.h"
#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {
namespace {

// Descriptions are copied as raw bytes, so each struct size plus the 16 bytes before the
// description has to equal its entry in kEffectCollisionShapeBytes: 80 + 16 = 96, 20 + 16 = 36, 40
// + 16 = 56. If a struct grew without its entry, shapeRead would run past a record that bind had
// accepted.
static_assert(sizeof(SCollisionBox) == 80 && sizeof(SCollisionSphere) == 20 &&
              sizeof(SCollisionCylinder) == 40 && sizeof(SCollisionCapsule) == 40);

// The record class has alignment 1, so the description is copied into an aligned local instead of
// being read through a cast pointer. The result is a copy: a change to it reaches the record only
// through shapeWrite.
template <class D>
D shapeRead(const S_EFFECT_COLLISION_SHAPE* shape) {
    D d;
    std::memcpy(&d, shape->description(), sizeof d);
    return d;
}

template <class D>
void shapeWrite(S_EFFECT_COLLISION_SHAPE* shape, const D& d) {
    std::memcpy(shape->description(), &d, sizeof d);
}

float* shapeIdentity(float* out) {
    // The diagonal of a 4x4 matrix in a flat array lies at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return out;
}

// The rotation of q times the translation by the centre: centre_c x out(r, 3) added to every
// element (r, c) of columns 0 to 2.
float* shapeRotationThenCentre(float* out, const float* q, const float* centre) {
    rotationMatrixFromQuaternion(out, q);
    for (int r = 0; r < 4; ++r) {
        // With a fourth column of (0, 0, 0, 1), rows 0 to 2 add nothing and row 3 receives the
        // centre in out[12] to out[14].
        for (int c = 0; c < 3; ++c) out[4 * r + c] += centre[c] * out[4 * r + 3];
    }
    return out;
}

// Box.
std::uint32_t shapeBoxCount(const S_EFFECT_COLLISION_SHAPE*) { return 3; }
float shapeBoxSize(const S_EFFECT_COLLISION_SHAPE* shape, std::uint32_t i) {
    // Half extents (1, 2, 3) give sizes 2, 4 and 6. The bound on i also keeps the read off the
    // vector's fourth component.
    return i < 3 ? 2.0f * shapeRead<SCollisionBox>(shape).halfExtents.data()[i] : 0.0f;
}
float* shapeBoxMatrix(const S_EFFECT_COLLISION_SHAPE* shape, float* out) {
    const SCollisionBox box = shapeRead<SCollisionBox>(shape);
    const Vector4 q = box.orientation();
    return shapeRotationThenCentre(out, q.data(), box.centre.data());
}
// The rotation comes from the matrix and the position from its fourth row, elements 12 to 14. The
// half extents are not written here, so a matrix is no way to resize the box.
void shapeBoxTransform(S_EFFECT_COLLISION_SHAPE* shape, const float* m) {
    SCollisionBox box = shapeRead<SCollisionBox>(shape);
    Vector4 q;
    quaternionFromRotationMatrix(q.data(), m);
    box.setOrientation(q);
    box.centre = Vector4{m[12], m[13], m[14], 0.0f};
    shapeWrite(shape, box);
}
// Without a collision system the answer is null, which is also the answer of a kind that has no
// proxy. A proxy that is returned carries a reference the caller has to release.
CCollisionProxy* shapeBoxRegister(const S_EFFECT_COLLISION_SHAPE* shape) {
    IEffectCollisionSystem* system = effectCollisionSystem();
    return system != nullptr ? system->createBoxProxy(shapeRead<SCollisionBox>(shape)) : nullptr;
}

// Sphere.
std::uint32_t shapeOneSize(const S_EFFECT_COLLISION_SHAPE*) { return 1; }
// The index is ignored, so an index past the count still gives the radius, where the box gives 0.
float shapeSphereSize(const S_EFFECT_COLLISION_SHAPE* shape, std::uint32_t) {
    return shapeRead<SCollisionSphere>(shape).radius;
}
float* shapeSphereMatrix(const S_EFFECT_COLLISION_SHAPE* shape, float* out) {
    const SCollisionSphere sphere = shapeRead<SCollisionSphere>(shape);
    shapeIdentity(out);
    out[12] = sphere.centre.x;
    out[13] = sphere.centre.y;
    out[14] = sphere.centre.z;
    return out;
}
// Only the three coordinates are replaced. The rotation in m means nothing to a sphere, and the
// radius and the centre's w go back as they were read.
void shapeSphereTransform(S_EFFECT_COLLISION_SHAPE* shape, const float* m) {
    SCollisionSphere sphere = shapeRead<SCollisionSphere>(shape);
    sphere.centre.x = m[12];
    sphere.centre.y = m[13];
    sphere.centre.z = m[14];
    shapeWrite(shape, sphere);
}
CCollisionProxy* shapeSphereRegister(const S_EFFECT_COLLISION_SHAPE* shape) {
    IEffectCollisionSystem* system = effectCollisionSystem();
    return system != nullptr ? system->createSphereProxy(shapeRead<SCollisionSphere>(shape))
                             : nullptr;
}

// Cylinder and capsule (the same layout: length, then radius).
std::uint32_t shapeTwoSizes(const S_EFFECT_COLLISION_SHAPE*) { return 2; }
// The two structs name their half length differently; these overloads let one set of templates
// serve both.
float shapeHalf(const SCollisionCylinder& d) { return d.halfHeight; }
float shapeHalf(const SCollisionCapsule& d) { return d.halfLength; }
template <class D>
float shapeAxialSize(const S_EFFECT_COLLISION_SHAPE* shape, std::uint32_t i) {
    const D d = shapeRead<D>(shape);
    // The length is doubled but the radius is not: half length 2 and radius 0.5 give 4, 0.5, then
    // 0 for higher indices.
    return i == 0 ? 2.0f * shapeHalf(d) : i == 1 ? d.radius : 0.0f;
}
template <class D>
float* shapeAxialMatrix(const S_EFFECT_COLLISION_SHAPE* shape, float* out) {
    const D d = shapeRead<D>(shape);
    const Vector4 q = d.orientation();
    return shapeRotationThenCentre(out, q.data(), d.centre.data());
}
// The 40 bytes hold a centre, an axis, a half length and a radius, so a roll about the axis has
// nowhere to be stored. A later worldMatrix can therefore differ from m by such a roll.
template <class D>
void shapeAxialTransform(S_EFFECT_COLLISION_SHAPE* shape, const float* m) {
    D d = shapeRead<D>(shape);
    float q[4];
    quaternionFromRotationMatrix(q, m);
    d.setOrientation(Vector4{q[0], q[1], q[2], q[3]});
    d.centre = Vector4{m[12], m[13], m[14], 0.0f};
    shapeWrite(shape, d);
}
CCollisionProxy* shapeCylinderRegister(const S_EFFECT_COLLISION_SHAPE* shape) {
    IEffectCollisionSystem* system = effectCollisionSystem();
    return system != nullptr ? system->createCylinderProxy(shapeRead<SCollisionCylinder>(shape))
                             : nullptr;
}
CCollisionProxy* shapeCapsuleRegister(const S_EFFECT_COLLISION_SHAPE* shape) {
    IEffectCollisionSystem* system = effectCollisionSystem();
    return system != nullptr ? system->createCapsuleProxy(shapeRead<SCollisionCapsule>(shape))
                             : nullptr;
}

// Kind 4: one value and no proxy.
float shapeValueSize(const S_EFFECT_COLLISION_SHAPE* shape, std::uint32_t) {
    float v;
    std::memcpy(&v, shape->description(), sizeof v);
    return v;
}
float* shapeValueMatrix(const S_EFFECT_COLLISION_SHAPE*, float* out) { return shapeIdentity(out); }
// Empty rather than a null entry, because the member setTransform calls the row's pointer without
// testing it.
void shapeValueTransform(S_EFFECT_COLLISION_SHAPE*, const float*) {}
CCollisionProxy* shapeValueRegister(const S_EFFECT_COLLISION_SHAPE*) { return nullptr; }

}  // namespace

// Indexed by the record's kind, so the rows must stay in the same order as
// kEffectCollisionShapeBytes. Every slot is filled, since the callers test the row but not its
// entries.
const S_EFFECT_COLLISION_SHAPE_OPS g_effectCollisionShapeOps[kEffectCollisionShapeKinds] = {
    {shapeBoxCount, shapeBoxSize, shapeBoxMatrix, shapeBoxTransform, shapeBoxRegister},
    {shapeOneSize, shapeSphereSize, shapeSphereMatrix, shapeSphereTransform, shapeSphereRegister},
    {shapeTwoSizes, shapeAxialSize<SCollisionCylinder>, shapeAxialMatrix<SCollisionCylinder>,
     shapeAxialTransform<SCollisionCylinder>, shapeCylinderRegister},
    {shapeTwoSizes, shapeAxialSize<SCollisionCapsule>, shapeAxialMatrix<SCollisionCapsule>,
     shapeAxialTransform<SCollisionCapsule>, shapeCapsuleRegister},
    {shapeOneSize, shapeValueSize, shapeValueMatrix, shapeValueTransform, shapeValueRegister},
};

bool S_EFFECT_COLLISION_SHAPE::bind() {
    const std::uint32_t k = kind();
    const S_EFFECT_COLLISION_SHAPE_OPS* row = nullptr;
    // The kind is tested first because it indexes both tables. A size word above the minimum is
    // accepted.
    if (k < kEffectCollisionShapeKinds && size() >= kEffectCollisionShapeBytes[k])
        row = &g_effectCollisionShapeOps[k];
    // The null row is stored as well, so that whatever the data held in the slot can't be called
    // after a refusal.
    std::memcpy(m_bytes + OPS, &row, sizeof row);
    return row != nullptr;
}

std::uint32_t S_EFFECT_COLLISION_SHAPE::sizeCount() const {
    // Only a null row is caught here and in the members below. Before bind the slot holds whatever
    // the data had, so bind must come first.
    const S_EFFECT_COLLISION_SHAPE_OPS* row = ops();
    return row != nullptr ? row->sizeCount(this) : 0;
}

float S_EFFECT_COLLISION_SHAPE::sizeAt(std::uint32_t i) const {
    const S_EFFECT_COLLISION_SHAPE_OPS* row = ops();
    return row != nullptr ? row->size(this, i) : 0.0f;
}

float* S_EFFECT_COLLISION_SHAPE::worldMatrix(float* out) const {
    const S_EFFECT_COLLISION_SHAPE_OPS* row = ops();
    return row != nullptr ? row->worldMatrix(this, out) : shapeIdentity(out);
}

void S_EFFECT_COLLISION_SHAPE::setTransform(const float* m) {
    if (const S_EFFECT_COLLISION_SHAPE_OPS* row = ops()) row->setTransform(this, m);
}

CCollisionProxy* S_EFFECT_COLLISION_SHAPE::registerProxy() const {
    const S_EFFECT_COLLISION_SHAPE_OPS* row = ops();
    return row != nullptr ? row->registerProxy(this) : nullptr;
}

bool checkEffectCollisionShape(const std::uint8_t* record, std::uint64_t available) {
    // The two words are read only once the 16 bytes before the description are known to be there.
    // A sphere record of size 36 passes with 36 bytes available and fails with 35.
    if (record == nullptr || available < S_EFFECT_COLLISION_SHAPE::DESCRIPTION) return false;
    std::uint32_t size, kind;
    std::memcpy(&size, record + S_EFFECT_COLLISION_SHAPE::SIZE, sizeof size);
    std::memcpy(&kind, record + S_EFFECT_COLLISION_SHAPE::KIND, sizeof kind);
    return kind < kEffectCollisionShapeKinds && size >= kEffectCollisionShapeBytes[kind] &&
           size <= available;
}

}  // namespace mgfx
