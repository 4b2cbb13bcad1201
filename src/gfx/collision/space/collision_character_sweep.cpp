// Character bodies: the sweep of the pending offset against one proxy and its hit plane.
#include <cmath>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/pair/shape_pair_dispatch.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/space/collision_character_math.h"

namespace mgfx {

using namespace character_math;

namespace {

// Sweeps the capsule along the pending offset against one proxy, returns the fraction of the
// offset it can travel, and records the plane it hit. Meshes and height fields run their own
// capsule sweep; other shapes are approached in rounds of closest-point queries that move the real
// capsule and then put it back. That movement and the shared plane records are why the whole sweep
// runs under the body's lock.
constexpr float kSweepApproach = 0.04f;

}  // namespace

void CCollisionCharacter::placeCapsule(const Vector4& centre) {
    Vector4& c = m_proxy->description<SCollisionCapsule>().centre;
    c.x = centre.x;
    c.y = centre.y;
    c.z = centre.z;
}

float CCollisionCharacter::sweepAgainst(CCollisionProxy* other) {
    if (other == nullptr || other == m_proxy) return 1.0f;
    m_lock.lock();
    if (isCollisionPairExcluded(*other, *m_proxy)) {
        m_lock.unlock();
        return 1.0f;
    }
    const Vector4 offset = m_pending;
    // A reference, so it follows placeCapsule: the hit normal below is taken from the capsule
    // where it stopped, not where it started.
    const auto& capsule = m_proxy->description<SCollisionCapsule>();
    float t = 1.0f;
    Vector4 normal{0, 0, 0, 0};
    bool hit = false;
    const std::int32_t kind = other->getShapeKind();
    if (kind == kCollisionShapeMesh) {
        hit = other->description<SCollisionMeshInstance>().sweepCapsule(t, normal, capsule, offset);
    } else if (kind == kCollisionShapeHeightField) {
        hit = other->description<SCollisionHeightField>().sweepCapsule(t, normal, capsule, offset);
    } else {
        // Conservative advancement from the current centre.
        const Vector4 start = capsule.centre;
        const float speed = length3(offset);
        Vector4 onCapsule{0, 0, 0, 0};
        Vector4 onOther{0, 0, 0, 0};
        bool closing = true;
        t = 0.0f;
        for (std::uint32_t round = 0; round < m_sweepRounds; ++round) {
            if (!findShapePairClosestPoints(onCapsule, onOther, *m_proxy, *other)) {
                if (!findShapePairPenetration(onCapsule, onOther, *m_proxy, *other, nullptr))
                    onCapsule = other->getPosition();
                break;
            }
            const Vector4 gap = sub3(onOther, onCapsule);
            const float dist = length3(gap);
            if (dist < m_tolerance) break;
            const Vector4 n = scale4(gap, 1.0f / dist);
            const float v = dot3(offset, n);
            // Moving past (or away): no obstacle is met. This also ends a glide along a
            // surface that the rounds would otherwise stop short of.
            if (v < kSweepApproach * speed + m_tolerance) {
                closing = false;
                break;
            }
            // v is the distance closed per unit of t: a face 0.5 ahead, met head-on by an offset
            // of length 1, adds 0.5 to t.
            t += dist / v;
            if (t > 1.0f) {
                closing = false;
                break;
            }
            placeCapsule(add4(start, scale4(offset, t)));
        }
        if (closing) {
            // The normal runs from the touched point to the core, so from obstacle to body.
            // Running out of rounds also leads here, as a hit at the t reached.
            normal = unit3(sub3(nearestOnCore(capsule, onCapsule), onCapsule));
            hit = length3(normal) > 0.0f && dot3(offset, normal) <= -kSmallLength;
        }
        placeCapsule(start);
        if (!hit) t = 1.0f;
    }
    if (hit) {
        recordSweepHit(normal, t);
    } else {
        t = 1.0f;
    }
    m_lock.unlock();
    return t;
}

void CCollisionCharacter::recordSweepHit(const Vector4& normal, float t) {
    const Vector4 n{normal.x, normal.y, normal.z, 0.0f};
    for (std::uint32_t i = 0; i < m_planeCount; ++i) {
        SCollisionContactPlane& p = m_planes[i];
        // A plane already seen in this step takes the new normal but keeps its depth, so one
        // surface is not recorded twice.
        if (p.seen != 0 && dot3(p.normal, n) > kSamePlaneCos) {
            p.normal = n;
            return;
        }
    }
    if (m_newPlane.seen != 0 && dot3(m_newPlane.normal, n) > kSamePlaneCos) {
        m_newPlane.normal = n;
        return;
    }
    const float travelled = length3(m_pending) * t;
    // The nearest hit wins; of two equally near, the first one recorded stays.
    if (travelled < m_sweptPlane.depth) {
        m_sweptPlane.normal = n;
        m_sweptPlane.depth = travelled;
        m_sweptPlane.seen = 1;
    }
}

}  // namespace mgfx
