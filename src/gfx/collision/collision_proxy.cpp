// Collision proxies: pose under the spin lock, per-kind segment tests and distances.
#include "gfx/collision/collision_proxy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/heightfield/height_field.h"

namespace mgfx {
namespace {

using cgeo::V3;

constexpr std::uint32_t kProxyMaxFieldSteps = 1u << 16;

bool proxyFiniteQuaternion(const Vector4& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    return std::isfinite(n) && n > 0.0f;
}

}  // namespace

void CCollisionSpinLock::lock() {
    while (m_flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

CCollisionProxy::~CCollisionProxy() {
    safeRelease(m_mesh);
    safeRelease(m_field);
}

void CCollisionProxy::onFinalRelease() { delete this; }

void CCollisionProxy::setPosition(const Vector4& position) {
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
    return g < 16 && ((getClassBits() >> g) & 1u) != 0;
}

void* CCollisionProxy::getUser() const {
    m_lock.lock();
    void* user = m_user;
    m_lock.unlock();
    return user;
}

CCollisionProxy::Pose CCollisionProxy::pose() const {
    Pose p;
    m_lock.lock();
    p.position = cgeo::v3(m_position);
    for (int i = 0; i < 4; ++i) p.q[i] = m_orientation[i];
    m_lock.unlock();
    return p;
}

void CCollisionProxy::axisEnds(V3& a, V3& b) const {
    const Pose p = pose();
    const V3 along = cgeo::rotate(p.q, m_axis) * m_half;
    a = p.position - along;
    b = p.position + along;
}

void CCollisionProxy::meshTriangle(const Pose& p, std::uint32_t t, V3 out[3]) const {
    SCollisionTriangle triangle;
    m_mesh->getTriangle(triangle, m_mesh->triangleIndices(t), m_meshFlip);
    for (int i = 0; i < 3; ++i) {
        const V3 local = cgeo::v3(triangle.vertices[i].data());
        out[i] = p.position + cgeo::rotate(p.q, m_basis.toWorld(local));
    }
}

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
    if (!(lx >= x0 && lx <= x1 && lz >= z0 && lz <= z1)) return false;
    height = p.position.y + fieldHeight(lx, lz);
    return true;
}

bool CCollisionProxy::raycastMesh(const Pose& p, V3 origin, V3 delta, cgeo::Hit& hit) const {
    bool found = false;
    cgeo::Hit candidate;
    V3 v[3];
    for (std::uint32_t t = 0, n = m_mesh->triangleCount(); t < n; ++t) {
        meshTriangle(p, t, v);
        if (cgeo::rayTriangle(origin, delta, v[0], v[1], v[2], candidate) &&
            (!found || candidate.t < hit.t)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

bool CCollisionProxy::raycastHeightField(const Pose& p, V3 origin, V3 delta, cgeo::Hit& hit) const {
    // Clip the segment to the grid's rectangle, then march (a quarter cell at a time) until it
    // goes below the surface and bisect that step.
    const float cell = m_field->cellSize();
    const float lo[2] = {p.position.x - m_field->offsetX(), p.position.z - m_field->offsetZ()};
    const float hi[2] = {lo[0] + m_field->width(), lo[1] + m_field->depth()};
    const float o[2] = {origin.x, origin.z};
    const float d[2] = {delta.x, delta.z};
    float ta = 0.0f, tb = 1.0f;
    for (int i = 0; i < 2; ++i) {
        if (d[i] == 0.0f) {
            if (!(o[i] >= lo[i] && o[i] <= hi[i])) return false;
            continue;
        }
        const float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        ta = std::max(ta, std::min(t1, t2));
        tb = std::min(tb, std::max(t1, t2));
    }
    if (!(ta <= tb)) return false;
    const auto below = [&](float t, float& h) {
        const V3 at = origin + delta * t;
        h = p.position.y + fieldHeight(at.x - p.position.x, at.z - p.position.z);
        return at.y <= h;
    };
    float h = 0.0f;
    float t = ta;
    if (!below(ta, h)) {
        const float run = std::sqrt(d[0] * d[0] + d[1] * d[1]) * (tb - ta);
        const float steps = std::ceil(run / (cell * 0.25f));
        const auto n = static_cast<std::uint32_t>(std::clamp(
            std::isfinite(steps) ? steps : 1.0f, 1.0f, static_cast<float>(kProxyMaxFieldSteps)));
        float prev = ta;
        bool crossed = false;
        for (std::uint32_t i = 1; i <= n && !crossed; ++i) {
            const float next = ta + (tb - ta) * static_cast<float>(i) / static_cast<float>(n);
            if (below(next, h)) {
                crossed = true;
                float a = prev, b = next;
                for (int k = 0; k < 30; ++k) {
                    const float m = 0.5f * (a + b);
                    if (below(m, h))
                        b = m;
                    else
                        a = m;
                }
                t = b;
            }
            prev = next;
        }
        if (!crossed) return false;
        below(t, h);
    }
    const V3 at = origin + delta * t;
    const float e = cell * 0.01f;
    const float lx = at.x - p.position.x, lz = at.z - p.position.z;
    const float dx = (fieldHeight(lx + e, lz) - fieldHeight(lx - e, lz)) / (2.0f * e);
    const float dz = (fieldHeight(lx, lz + e) - fieldHeight(lx, lz - e)) / (2.0f * e);
    hit.t = t;
    hit.normal = cgeo::normalized(V3{-dx, 1.0f, -dz});
    hit.point = V3{at.x, h, at.z};
    return true;
}

bool CCollisionProxy::raycast(const V3& start, const V3& end, float radius, cgeo::Hit& hit) const {
    const Pose p = pose();
    const V3 delta = end - start;
    const float widen = std::isfinite(radius) && radius > 0.0f ? radius : 0.0f;
    bool found = false;
    switch (m_kind) {
        case kCollisionShapeBox: {
            cgeo::Basis axes;
            for (int i = 0; i < 3; ++i) axes.r[i] = cgeo::rotate(p.q, m_basis.r[i]);
            found = cgeo::rayBox(start, delta, p.position, axes, m_halfExtents, hit);
            break;
        }
        case kCollisionShapeSphere:
            found = cgeo::raySphere(start, delta, p.position, m_radius + widen, hit);
            break;
        case kCollisionShapeCapsule:
        case kCollisionShapeCylinder: {
            const V3 along = cgeo::rotate(p.q, m_axis) * m_half;
            found = m_kind == kCollisionShapeCapsule
                        ? cgeo::rayCapsule(start, delta, p.position - along, p.position + along,
                                           m_radius + widen, hit)
                        : cgeo::rayCylinder(start, delta, p.position - along, p.position + along,
                                            m_radius, hit);
            break;
        }
        case kCollisionShapeTriangle:
            found = cgeo::rayTriangle(start, delta, p.position + cgeo::rotate(p.q, m_triangle[0]),
                                      p.position + cgeo::rotate(p.q, m_triangle[1]),
                                      p.position + cgeo::rotate(p.q, m_triangle[2]), hit);
            break;
        case kCollisionShapeMesh:
            found = m_mesh != nullptr && raycastMesh(p, start, delta, hit);
            break;
        case kCollisionShapeHeightField:
            return m_field != nullptr && raycastHeightField(p, start, delta, hit);
        default:
            break;
    }
    if (found) hit.point = start + delta * hit.t;
    return found;
}

float CCollisionProxy::segmentDistance(const V3& a, const V3& b) const {
    const Pose p = pose();
    const V3 ab = b - a;
    float d = std::numeric_limits<float>::infinity();
    switch (m_kind) {
        case kCollisionShapeBox: {
            cgeo::Basis axes;
            for (int i = 0; i < 3; ++i) axes.r[i] = cgeo::rotate(p.q, m_basis.r[i]);
            d = cgeo::minimumOverSegment([&](float t) {
                return cgeo::pointBoxDistance(a + ab * t, p.position, axes, m_halfExtents);
            });
            break;
        }
        case kCollisionShapeSphere:
            d = cgeo::segmentPointDistance(a, b, p.position) - m_radius;
            break;
        case kCollisionShapeCapsule:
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
                d = std::min(d, cgeo::minimumOverSegment([&](float s) {
                                 return cgeo::pointTriangleDistance(a + ab * s, v[0], v[1], v[2]);
                             }));
                if (d <= 0.0f) break;
            }
            break;
        default:
            return -1.0f;
    }
    return std::max(d, 0.0f);
}

}  // namespace mgfx
