// Collision proxies: pose under the spin lock, per-kind segment casts and distances.
#include "gfx/collision/collision_proxy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/ray/collision_ray_cast.h"

namespace mgfx {
namespace {

using cgeo::V3;

// Stored positions and directions have w 0.
Vector4 proxyVector(V3 v) { return Vector4{v.x, v.y, v.z, 0.0f}; }

// The squared length is tested, so a zero quaternion, a NaN or infinite component, and values
// whose squares overflow all fail.
bool proxyFiniteQuaternion(const Vector4& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::isfinite(n) && n > 0.0f;
}

}  // namespace

// Waiting threads yield between tries instead of blocking. The lock is not recursive: a thread
// that takes it twice waits forever, so no method may call a locking getter while it holds the
// lock.
void CCollisionSpinLock::lock() {
    while (m_flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

// The proxy owns one reference on each of these; the user pointer is not owned and is left alone.
CCollisionProxy::~CCollisionProxy() {
    safeRelease(m_mesh);
    safeRelease(m_field);
}

void CCollisionProxy::onFinalRelease() { delete this; }

void CCollisionProxy::setPosition(const Vector4& position) {
    // All four components change under one hold, so a reader never sees a mix of old and new
    // coordinates. markDirty is called after the unlock, which keeps the hold down to the copy.
    m_lock.lock();
    m_position[0] = position.x;
    m_position[1] = position.y;
    m_position[2] = position.z;
    m_position[3] = position.w;
    m_lock.unlock();
    markDirty();
}

Vector4 CCollisionProxy::getPosition() const {
    m_lock.lock();
    const Vector4 p{m_position[0], m_position[1], m_position[2], m_position[3]};
    m_lock.unlock();
    return p;
}

void CCollisionProxy::setOrientation(const Vector4& quaternion) {
    // A quaternion that cannot be normalized becomes the identity, because cgeo::rotate relies on
    // unit length. For example (0, 2, 0, 2) has the squared length 8 and is stored as about (0,
    // 0.7071, 0, 0.7071).
    Vector4 q{0.0f, 0.0f, 0.0f, 1.0f};
    if (proxyFiniteQuaternion(quaternion)) {
        const float inv =
            1.0f / std::sqrt(quaternion.x * quaternion.x + quaternion.y * quaternion.y +
                             quaternion.z * quaternion.z + quaternion.w * quaternion.w);
        q = Vector4{quaternion.x * inv, quaternion.y * inv, quaternion.z * inv, quaternion.w * inv};
    }
    m_lock.lock();
    m_orientation[0] = q.x;
    m_orientation[1] = q.y;
    m_orientation[2] = q.z;
    m_orientation[3] = q.w;
    m_lock.unlock();
    markDirty();
}

Vector4 CCollisionProxy::getOrientation() const {
    m_lock.lock();
    const Vector4 q{m_orientation[0], m_orientation[1], m_orientation[2], m_orientation[3]};
    m_lock.unlock();
    return q;
}

void CCollisionProxy::setGroup(std::uint32_t group) {
    m_lock.lock();
    m_group = group;
    m_lock.unlock();
}

std::uint32_t CCollisionProxy::getGroup() const {
    m_lock.lock();
    const std::uint32_t group = m_group;
    m_lock.unlock();
    return group;
}

void CCollisionProxy::setMask(std::uint32_t mask) {
    m_lock.lock();
    m_mask = mask;
    m_lock.unlock();
    markDirty();
}

std::uint32_t CCollisionProxy::getMask() const {
    m_lock.lock();
    const std::uint32_t mask = m_mask;
    m_lock.unlock();
    return mask;
}

void CCollisionProxy::setCallbackUser(std::uint16_t classBits, std::uint32_t group,
                                      std::uint32_t mask, void* user) {
    // The four values change together, replacing what setGroup and setMask stored. The getters
    // lock one at a time, so a caller that reads group and then mask can still get one from before
    // this call and one from after it.
    m_lock.lock();
    m_classBits = classBits;
    m_group = group;
    m_mask = mask;
    m_user = user;
    m_lock.unlock();
}

std::uint16_t CCollisionProxy::getClassBits() const {
    m_lock.lock();
    const std::uint16_t bits = m_classBits;
    m_lock.unlock();
    return bits;
}

bool CCollisionProxy::inClass(std::uint32_t g) const {
    // The range test comes first because a shift by the operand's width or more is undefined. With
    // class bits 0x0005, groups 0 and 2 are in the class and group 16 is not.
    return g < 16 && ((getClassBits() >> g) & 1u) != 0;
}

void* CCollisionProxy::getUser() const {
    m_lock.lock();
    void* user = m_user;
    m_lock.unlock();
    return user;
}

// Copies position and orientation under one hold, so the geometry code can work on a steady pose
// without keeping the lock. A mover that sets the two in separate calls can still be caught
// between them.
CCollisionProxy::Pose CCollisionProxy::pose() const {
    Pose p;
    m_lock.lock();
    p.position = cgeo::v3(m_position);
    for (int i = 0; i < 4; ++i) p.q[i] = m_orientation[i];
    m_lock.unlock();
    return p;
}

// Gives the ends of the core segment, without the radius: centre (0, 5, 0), axis +Y and half
// length 2 give (0, 3, 0) and (0, 7, 0).
void CCollisionProxy::axisEnds(V3& a, V3& b) const {
    const Pose p = pose();
    const V3 along = cgeo::rotate(p.q, m_axis) * m_half;
    a = p.position - along;
    b = p.position + along;
}

// Applies the shape's own basis first, then the pose's rotation and position, the same order as
// the matrix castShape builds, so distances and casts see the mesh in the same place. m_mesh must
// not be null.
void CCollisionProxy::meshTriangle(const Pose& p, std::uint32_t t, V3 out[3]) const {
    SCollisionTriangle triangle;
    m_mesh->getTriangle(triangle, m_mesh->triangleIndices(t), m_meshFlip);
    for (int i = 0; i < 3; ++i) {
        const V3 local = cgeo::v3(triangle.vertices[i].data());
        out[i] = p.position + cgeo::rotate(p.q, m_basis.toWorld(local));
    }
}

// Takes x and z relative to the proxy's position, and needs a field to be set.
float CCollisionProxy::fieldHeight(float x, float z) const {
    return m_field->heightAt(x, z) - m_field->offsetY();
}

bool CCollisionProxy::heightAt(float x, float z, float& height) const {
    if (m_field == nullptr) return false;
    const Pose p = pose();
    const float lx = x - p.position.x, lz = z - p.position.z;
    // The grid is the world plus the field's offsets: it starts at minus the offsets.
    const float x0 = -m_field->offsetX(), z0 = -m_field->offsetZ();
    const float x1 = m_field->width() - m_field->offsetX();
    const float z1 = m_field->depth() - m_field->offsetZ();
    // Both edges belong to the field: a width of 100 with an offset of 50 covers local x from -50
    // to 50. The negated form also refuses NaN, and height is left as it was on every false
    // return.
    if (!(lx >= x0 && lx <= x1 && lz >= z0 && lz <= z1)) return false;
    height = p.position.y + fieldHeight(lx, lz);
    return true;
}

// Builds the world-space description of the shape and hands it to the matching castRay. widen
// enlarges only spheres and capsules; the other kinds are cast at their own size. reach limits
// only the height field's march, so a hit from another kind may lie beyond the segment, and
// raycast has to drop it.
bool CCollisionProxy::castShape(const Pose& p, const SCollisionRay& ray, float widen, float reach,
                                Vector4& point, Vector4& normal) const {
    const Vector4 centre = proxyVector(p.position);
    switch (m_kind) {
        case kCollisionShapeBox: {
            SCollisionBox box;
            Vector4 axes[3];
            for (int i = 0; i < 3; ++i) axes[i] = proxyVector(cgeo::rotate(p.q, m_basis.r[i]));
            box.set(centre, axes, proxyVector(m_halfExtents));
            return castRay(point, normal, box, ray);
        }
        case kCollisionShapeSphere:
            return castRay(point, normal, SCollisionSphere{centre, m_radius + widen}, ray);
        case kCollisionShapeCylinder: {
            const Vector4 axis = proxyVector(cgeo::rotate(p.q, m_axis));
            return castRay(point, normal, SCollisionCylinder{centre, axis, m_half, m_radius}, ray);
        }
        case kCollisionShapeCapsule: {
            const Vector4 axis = proxyVector(cgeo::rotate(p.q, m_axis));
            return castRay(point, normal, SCollisionCapsule{centre, axis, m_half, m_radius + widen},
                           ray);
        }
        case kCollisionShapeTriangle: {
            SCollisionTriangle triangle;
            triangle.setFromPoints(proxyVector(p.position + cgeo::rotate(p.q, m_triangle[0])),
                                   proxyVector(p.position + cgeo::rotate(p.q, m_triangle[1])),
                                   proxyVector(p.position + cgeo::rotate(p.q, m_triangle[2])));
            return castRay(point, normal, triangle, ray);
        }
        case kCollisionShapeMesh: {
            if (m_mesh == nullptr) return false;
            SCollisionMeshInstance instance;
            for (int i = 0; i < 3; ++i) {
                // Rotating the basis rows gives the combined rotation in the row-vector
                // convention, which is why the translation goes into elements 12 to 14.
                const V3 row = cgeo::rotate(p.q, m_basis.r[i]);
                instance.matrix.m[4 * i + 0] = row.x;
                instance.matrix.m[4 * i + 1] = row.y;
                instance.matrix.m[4 * i + 2] = row.z;
                instance.matrix.m[4 * i + 3] = 0.0f;
            }
            instance.matrix.m[12] = p.position.x;
            instance.matrix.m[13] = p.position.y;
            instance.matrix.m[14] = p.position.z;
            instance.matrix.m[15] = 1.0f;
            instance.flipWinding = m_meshFlip ? 1 : 0;
            instance.meshData = m_mesh;
            return castRay(point, normal, instance, ray);
        }
        case kCollisionShapeHeightField: {
            if (m_field == nullptr) return false;
            // The field stands upright at the pose's position: move the ray by the position
            // and the hit back.
            SCollisionHeightField field;
            field.data = m_field;
            field.refresh();
            // The ray is copied because the caller's must stay in world space. Only its origin
            // moves: the field is not rotated, so the direction holds as it is.
            SCollisionRay local = ray;
            local.origin.x -= p.position.x;
            local.origin.y -= p.position.y;
            local.origin.z -= p.position.z;
            // Nothing past the segment's end counts: the march need not go further.
            SCollisionRayOptions options;
            options.maxLength = reach;
            if (!castRay(point, normal, field, local, &options)) return false;
            // The normal needs no change, since moving a surface does not turn it.
            point.x += p.position.x;
            point.y += p.position.y;
            point.z += p.position.z;
            return true;
        }
        default:
            return false;
    }
}

bool CCollisionProxy::raycast(const V3& start, const V3& end, float radius, cgeo::Hit& hit) const {
    const V3 delta = end - start;
    const float reach = cgeo::length(delta);
    // A segment without length has no direction to cast along, and a NaN or infinite end would
    // spoil the division below.
    if (!(reach > 0.0f) || !std::isfinite(reach)) return false;
    const V3 direction = delta * (1.0f / reach);
    SCollisionRay ray;
    ray.origin = Vector4{start.x, start.y, start.z, 1.0f};
    ray.direction = proxyVector(direction);
    // A negative, NaN or infinite radius counts as 0, a plain segment cast.
    const float widen = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    Vector4 point{0, 0, 0, 0};
    Vector4 normal{0, 0, 0, 0};
    if (!castShape(pose(), ray, widen, reach, point, normal)) return false;
    const V3 at = cgeo::v3(point.data());
    const float along = cgeo::dot(at - start, direction);
    // The ray has no end, but the segment does. From (0, 0, 0) to (0, 0, 10), a hit at z = 4 gives
    // t = 0.4 and one at z = 12 is a miss.
    if (!(along <= reach)) return false;
    V3 n = cgeo::normalized(cgeo::v3(normal.data()));
    // A hit from inside or behind can bring a normal that points along the ray; it is turned to
    // face the start, as Hit promises.
    if (cgeo::dot(n, direction) > 0.0f) n = -n;
    // The clamp takes up rounding that would put t slightly below 0.
    hit.t = std::clamp(along / reach, 0.0f, 1.0f);
    hit.normal = n;
    hit.point = at;
    return true;
}

// Returns 0 for contact or overlap, infinity for a mesh proxy without a mesh, and -1 for kinds not
// measured here, the height field among them. Callers must test for a negative result before
// comparing it with a radius, or -1 would pass as very near.
float CCollisionProxy::segmentDistance(const V3& a, const V3& b) const {
    const Pose p = pose();
    const V3 ab = b - a;
    float d = std::numeric_limits<float>::infinity();
    switch (m_kind) {
        case kCollisionShapeBox: {
            cgeo::Basis axes;
            for (int i = 0; i < 3; ++i) axes.r[i] = cgeo::rotate(p.q, m_basis.r[i]);
            // The distance from a moving point to a convex shape is a convex function of t, which
            // the golden-section search needs. The box has to be convex for this, not the path
            // around it.
            d = cgeo::minimumOverSegment([&](float t) {
                return cgeo::pointBoxDistance(a + ab * t, p.position, axes, m_halfExtents);
            });
            break;
        }
        case kCollisionShapeSphere:
            d = cgeo::segmentPointDistance(a, b, p.position) - m_radius;
            break;
        case kCollisionShapeCapsule:
        // A cylinder is measured like a capsule of the same half length and radius, from its core
        // segment, so its ends count as rounded.
        case kCollisionShapeCylinder: {
            const V3 along = cgeo::rotate(p.q, m_axis) * m_half;
            d = cgeo::segmentSegmentDistance(a, b, p.position - along, p.position + along) -
                m_radius;
            break;
        }
        case kCollisionShapeTriangle: {
            const V3 v0 = p.position + cgeo::rotate(p.q, m_triangle[0]);
            const V3 v1 = p.position + cgeo::rotate(p.q, m_triangle[1]);
            const V3 v2 = p.position + cgeo::rotate(p.q, m_triangle[2]);
            d = cgeo::minimumOverSegment(
                [&](float t) { return cgeo::pointTriangleDistance(a + ab * t, v0, v1, v2); });
            break;
        }
        case kCollisionShapeMesh:
            if (m_mesh == nullptr) return std::numeric_limits<float>::infinity();
            for (std::uint32_t t = 0, n = m_mesh->triangleCount(); t < n; ++t) {
                V3 v[3];
                meshTriangle(p, t, v);
                // A whole mesh need not be convex, so the search runs on one triangle at a time
                // and the least result is kept. Each search evaluates the distance 44 times, so
                // the cost grows quickly with the triangle count.
                d = std::min(d, cgeo::minimumOverSegment([&](float s) {
                                 return cgeo::pointTriangleDistance(a + ab * s, v[0], v[1], v[2]);
                             }));
                // No distance is below 0, so the remaining triangles cannot improve on it.
                if (d <= 0.0f) break;
            }
            break;
        default:
            return -1.0f;
    }
    // Taking off the radius makes d negative when the segment enters a round shape; raising it to
    // 0 keeps negative values free to mean "not measured".
    return std::max(d, 0.0f);
}

}  // namespace mgfx
