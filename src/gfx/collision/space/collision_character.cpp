// Character bodies: the step, the contact pass, the plane list and the projection.
#include "gfx/collision/space/collision_character.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/mesh/mesh_contact_planes.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/shape_pair_dispatch.h"
#include "gfx/collision/shape/collision_plane.h"
#include "gfx/collision/space/collision_character_math.h"
#include "gfx/collision/space/collision_space.h"
#include "system/mgfx/allocator.h"

namespace mgfx {

using namespace character_math;

namespace {

// Moves a capsule body one step through the proxies around it, turning the motion in m_pending
// into one that slides along what it meets. A step first refreshes a plane list that persists
// between steps, then projects the motion onto those planes, pushes the body out of overlaps,
// sweeps the result and moves by what is left. Proxies come from the space the body was added to
// or, without one, from the obstacle array. Plane depth is negative for overlap and positive for a
// gap still ahead. The proxy's position is updated with m_position, because the queries work on
// the proxy.
constexpr float kCharacterRetry = 0.2f;
constexpr float kCharacterDegrees = 0.017453292f;
constexpr std::int32_t kCharacterTag = 17;

// Bounds that merely touch count as overlapping, so a contact of zero depth still reaches the
// exact test.
bool characterBoundsOverlap(const SCollisionAABB& a, const SCollisionAABB& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Holds the body's spin lock for one per-proxy pass.
class CharacterLockScope {
public:
    explicit CharacterLockScope(CCollisionSpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~CharacterLockScope() { m_lock.unlock(); }
    // A copy would unlock the same lock a second time.
    CharacterLockScope(const CharacterLockScope&) = delete;
    CharacterLockScope& operator=(const CharacterLockScope&) = delete;

private:
    CCollisionSpinLock& m_lock;
};

}  // namespace

// Adds no reference to the proxy although the destructor releases it, so the character takes over
// one held by the caller. The position's w is forced to 1.
CCollisionCharacter::CCollisionCharacter(CCollisionProxy* proxy, IMemoryAllocator* allocator)
    : m_allocator(allocator), m_proxy(proxy) {
    const Vector4 centre = proxy->getPosition();
    m_position = Vector4{centre.x, centre.y, centre.z, 1.0f};
    m_proxy->setPosition(m_position);
    resetCandidates();
}

CCollisionCharacter::~CCollisionCharacter() {
    if (m_planes != nullptr) m_allocator->free(m_planes);
    m_planes = nullptr;
    safeRelease(m_proxy);
}

void CCollisionCharacter::onFinalRelease() {
    // The allocator pointer is copied out first, because the member can't be read once the
    // destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionCharacter();
    allocator->free(this);
}

void CCollisionCharacter::translate(const Vector4& v) {
    m_position = add4(m_position, v);
    m_proxy->setPosition(m_position);
}

void CCollisionCharacter::setPosition(const Vector4& position) {
    m_position = position;
    m_proxy->setPosition(m_position);
}

void CCollisionCharacter::addToSpace(CCollisionSpace* space) {
    if (space == nullptr) return;
    // A space that refused the capsule is not recorded.
    if (space->addProxy(m_proxy) || space->contains(m_proxy)) m_space = space;
}

// A space other than the recorded one is ignored, so the body stays where it is registered.
void CCollisionCharacter::removeFromSpace(CCollisionSpace* space) {
    if (space == nullptr || space != m_space) return;
    space->removeProxy(m_proxy);
    m_space = nullptr;
}

// Keeps the caller's array without copying it, so the array must stay alive and in place while
// steps run. It is consulted when the body is in no space.
void CCollisionCharacter::setObstacles(CCollisionProxy* const* proxies, std::size_t count) {
    m_obstacles = proxies;
    m_obstacleCount = proxies != nullptr ? count : 0;
}

void CCollisionCharacter::contactPass(bool parallel) {
    if (m_space != nullptr) {
        m_space->collectCharacterContacts(this, parallel ? 1u : 0u);
        return;
    }
    for (std::size_t i = 0; i < m_obstacleCount; ++i) collectContacts(m_obstacles[i]);
}

// Returns the fraction of the motion that is free: 1 when nothing is hit, otherwise the smallest
// over the obstacles.
float CCollisionCharacter::sweepPass(bool parallel) {
    float fraction = 1.0f;
    if (m_space != nullptr) {
        m_space->sweepCharacter(fraction, this, parallel ? 1u : 0u);
        return fraction;
    }
    for (std::size_t i = 0; i < m_obstacleCount; ++i) {
        const float t = sweepAgainst(m_obstacles[i]);
        if (t < fraction) fraction = t;
    }
    return fraction;
}

// FLT_MAX lets the first real contact win the depth comparison.
void CCollisionCharacter::resetCandidates() {
    m_newPlane = SCollisionContactPlane{};
    m_newPlane.depth = FLT_MAX;
    m_sweptPlane = SCollisionContactPlane{};
    m_sweptPlane.depth = FLT_MAX;
}

// On a failed allocation the list stays as it was and the plane is not added. The argument must
// not refer into m_planes, since growing frees that array before the plane is copied; the callers
// here pass the candidate members instead.
bool CCollisionCharacter::appendPlane(const SCollisionContactPlane& plane) {
    if (m_planeCount == m_planeCapacity) {
        const std::uint32_t capacity = m_planeCapacity + kPlaneGrowth;
        const S_ALLOCATION_INFO info{kCharacterTag, 0};
        void* memory = m_allocator->allocateAligned(sizeof(SCollisionContactPlane) * capacity,
                                                    alignof(SCollisionContactPlane), &info);
        if (memory == nullptr) return false;
        auto* grown = static_cast<SCollisionContactPlane*>(memory);
        if (m_planeCount != 0) {
            std::memcpy(static_cast<void*>(grown), m_planes,
                        sizeof(SCollisionContactPlane) * m_planeCount);
        }
        if (m_planes != nullptr) m_allocator->free(m_planes);
        m_planes = grown;
        m_planeCapacity = capacity;
    }
    m_planes[m_planeCount++] = plane;
    return true;
}

// ---------------------------------------------------------------- contacts

void CCollisionCharacter::gatherContacts(bool parallel) {
    // Planes from the last step stay in the list but must be met again in this pass to survive the
    // compaction below.
    for (std::uint32_t i = 0; i < m_planeCount; ++i) m_planes[i].seen = 0;
    resetCandidates();

    auto& capsule = m_proxy->description<SCollisionCapsule>();
    const float radius = capsule.radius;
    // The wider radius reports surfaces slightly before the real capsule reaches them. It is
    // written into the proxy's own description, so whatever reads the capsule during the pass sees
    // it, and it has to be restored before the sweep.
    capsule.radius = radius * (1.0f + m_skinWidth);
    contactPass(parallel);
    capsule.radius = radius;

    // The returned fraction is dropped; this sweep is run for the plane ahead that is read from
    // m_sweptPlane below.
    sweepPass(parallel);

    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < m_planeCount; ++i) {
        // Compacts in place and keeps the order; kept never passes i, so no unread plane is
        // overwritten.
        if (m_planes[i].seen != 0) m_planes[kept++] = m_planes[i];
    }
    m_planeCount = kept;
    if (m_newPlane.seen != 0) appendPlane(m_newPlane);
    if (m_sweptPlane.seen != 0) appendPlane(m_sweptPlane);
}

// Turns one proxy into contact records, a unit normal with the signed depth in w, and merges them
// into the plane list. The lock covers the merge because a parallel pass may call this for several
// proxies at once.
void CCollisionCharacter::collectContacts(CCollisionProxy* other) {
    if (other == nullptr || other == m_proxy) return;
    CharacterLockScope hold(m_lock);
    if (isCollisionPairExcluded(*other, *m_proxy)) return;

    const SCollisionCapsule& capsule = m_proxy->description<SCollisionCapsule>();
    Vector4 records[kMeshContactPlanesMax + 1];
    std::uint32_t count = 0;
    if (other->getShapeKind() == kCollisionShapeMesh) {
        const auto& mesh = other->description<SCollisionMeshInstance>();
        const std::uint32_t found = mesh.capsuleContactPlanes(records, capsule);
        for (std::uint32_t i = 0; i < found; ++i) {
            // The normal's length is the instance's scale; the depth is in the mesh's frame.
            const float scale = length3(records[i]);
            if (!(scale > 0.0f)) continue;
            const Vector4 n = unit3(records[i]);
            // Written back into the same array, which works because count never exceeds i. With a
            // normal of length 2, a depth of -0.03 becomes -0.06.
            records[count++] = Vector4{n.x, n.y, n.z, records[i].w * scale};
        }
    } else {
        SCollisionAABB mine;
        SCollisionAABB theirs;
        m_proxy->computeBounds(mine);
        other->computeBounds(theirs);
        if (!characterBoundsOverlap(mine, theirs)) return;
        Vector4 onCapsule{0, 0, 0, 0};
        Vector4 onOther{0, 0, 0, 0};
        if (other->getShapeKind() == kCollisionShapeHeightField) {
            const auto& field = other->description<SCollisionHeightField>();
            if (field.data == nullptr) return;
            SCollisionTriangle triangle;
            field.data->triangleAt(triangle, capsule.centre.x, capsule.centre.z);
            if (!penetrationCapsuleTriangle(onCapsule, onOther, capsule, triangle, nullptr)) return;
            // The normal runs from the capsule's point to the field's. If the capsule's point is
            // the higher one, that would push the body down through the ground, so the pair is
            // taken again from the triangle's plane.
            if (onCapsule.y > onOther.y &&
                !penetrationCapsulePlane(onCapsule, onOther, capsule, triangle.plane))
                return;
        } else if (!findShapePairPenetration(onCapsule, onOther, *m_proxy, *other, nullptr)) {
            return;
        }
        const float e = length3(sub3(onOther, onCapsule));
        // When the two points nearly coincide their difference gives no usable direction, so the
        // normal is taken from the surface point towards the capsule's core instead.
        const Vector4 n = e < m_tolerance
                              ? unit3(sub3(nearestOnCore(capsule, onCapsule), onCapsule))
                              : unit3(sub3(onOther, onCapsule));
        if (length3(n) == 0.0f) return;
        records[0] = Vector4{n.x, n.y, n.z, -e};
        count = 1;
    }

    for (std::uint32_t r = 0; r < count; ++r) {
        const Vector4 normal{records[r].x, records[r].y, records[r].z, 0.0f};
        const float depth = records[r].w;
        bool matched = false;
        for (std::uint32_t i = 0; i < m_planeCount; ++i) {
            SCollisionContactPlane& p = m_planes[i];
            if (dot3(p.normal, normal) <= kSamePlaneCos) continue;
            // The first match in a pass replaces last step's values even if it is shallower; later
            // matches replace them only when deeper.
            if (p.seen == 0 || depth < p.depth) {
                p.depth = depth;
                p.normal = normal;
            }
            p.seen = 1;
            matched = true;
            break;
        }
        // Tracks the deepest record of the whole pass, matched or not, so a pass adds at most one
        // new plane. If an unmatched record has depth -0.02 and a matched one -0.05, the matched
        // one wins, seen becomes 0 and nothing is added.
        if (depth < m_newPlane.depth) {
            m_newPlane.normal = normal;
            m_newPlane.depth = depth;
            m_newPlane.seen = matched ? 0 : 1;
        }
    }
}

// ---------------------------------------------------------------- projection

namespace {

// offset - n (offset . n) with the zero rules; s is offset . n.
Vector4 characterSlide(const Vector4& offset, const SCollisionContactPlane& plane) {
    // The plane's scratch must have been computed for this same offset. Offset (1, -1, 0) on a
    // floor with normal (0, 1, 0) has scratch -1 and gives (1, 0, 0).
    Vector4 p = add4(offset, scale4(plane.normal, -plane.scratch));
    if (length3(p) < kSmallLength) return Vector4{0, 0, 0, 0};
    if (dot3(p, offset) < 0.0f) return Vector4{0, 0, 0, 0};
    return p;
}

}  // namespace

// Returns m_pending with the motion into the two most opposed planes removed. It also sets
// m_onGround, refreshes each plane's scratch and may reorder m_planes, so plane indices do not
// hold across a call.
Vector4 CCollisionCharacter::projectMotion() {
    m_onGround = 0;
    const float ground = std::cos(slopeLimit * kCharacterDegrees);
    for (std::uint32_t i = 0; i < m_planeCount; ++i) {
        SCollisionContactPlane& p = m_planes[i];
        p.mark = 0;
        // With slopeLimit 45 the threshold is about 0.707, so a plane tilted 30 degrees from m_up
        // (0.866) counts as ground.
        if (dot3(p.normal, m_up) > ground) m_onGround = 1;
        p.scratch = dot3(m_pending, p.normal);
    }
    const Vector4 offset = m_pending;
    if (m_planeCount == 0) return offset;
    if (m_planeCount >= 2) {
        // The two most opposed planes to the front, smallest first.
        for (std::uint32_t k = 0; k < 2; ++k) {
            std::uint32_t best = k;
            for (std::uint32_t i = k + 1; i < m_planeCount; ++i) {
                if (m_planes[i].scratch < m_planes[best].scratch) best = i;
            }
            if (best != k) {
                const SCollisionContactPlane t = m_planes[k];
                m_planes[k] = m_planes[best];
                m_planes[best] = t;
            }
        }
    }
    const SCollisionContactPlane& first = m_planes[0];
    // The front plane has the smallest scratch, so if it doesn't oppose the motion, none does.
    if (!(first.scratch < -m_tolerance)) return offset;
    Vector4 p = characterSlide(offset, first);
    if (m_planeCount < 2) return p;
    const SCollisionContactPlane& second = m_planes[1];
    // The second plane matters only if the slide along the first still runs into it. Offset (1,
    // -1, 1) on a floor (0, 1, 0) slides to (1, 0, 1); a wall (-1, 0, 0) still blocks that,
    // leaving (0, 0, 1) along the crease.
    if (second.scratch < -m_tolerance && dot3(p, second.normal) < 0.0f) {
        const Vector4 c{first.normal.y * second.normal.z - first.normal.z * second.normal.y,
                        first.normal.z * second.normal.x - first.normal.x * second.normal.z,
                        first.normal.x * second.normal.y - first.normal.y * second.normal.x, 0.0f};
        // Opposed or equal normals have no crease: the body is wedged.
        if (length3(c) < kSmallLength) return Vector4{0, 0, 0, 0};
        const Vector4 crease = unit3(c);
        p = scale4(crease, dot3(p, crease));
        if (dot3(p, offset) < 0.0f) return Vector4{0, 0, 0, 0};
    }
    return p;
}

// ---------------------------------------------------------------- resolution and step

void CCollisionCharacter::resolveMotion(bool parallel) {
    const Vector4 offset = m_pending;
    const Vector4 d = unit3(offset);
    const float slide = std::cos(parameter * kCharacterDegrees);

    // Must come before the correction loop, which reads the scratch values set here, and before
    // the test of m_onGround.
    Vector4 p = projectMotion();
    // On the ground, a slide turned too far from the wanted direction is dropped. With parameter
    // 60 the limit is 0.5, so a slide 70 degrees off (0.342) becomes no motion.
    if (length3(p) > kSmallLength && m_onGround != 0 && dot3(unit3(p), d) < slide)
        p = Vector4{0, 0, 0, 0};

    Vector4 correction{0, 0, 0, 0};
    const float speed = length3(offset);
    for (std::uint32_t i = 0; i < m_planeCount; ++i) {
        SCollisionContactPlane& plane = m_planes[i];
        if (plane.depth < -m_tolerance) {
            // Leaves a little overlap so the contact is found again next step. With a skin of 0.1,
            // depth -0.05 is pushed by 0.04 and depth -0.3 by 0.28; both formulas give 0.08 at
            // -0.1, so there is no jump.
            const float push = plane.depth < -m_skinWidth ? -plane.depth - 0.2f * m_skinWidth
                                                          : -0.8f * plane.depth;
            correction = add4(correction, scale4(plane.normal, push));
        } else if (plane.depth > 0.0f && plane.scratch < -m_tolerance && speed > 0.0f) {
            // A plane the sweep met ahead: the projection takes away the motion into it, so
            // close the gap along its normal (otherwise the body stops short of it for good).
            const float gap = plane.depth * -plane.scratch / speed;
            correction = add4(correction, scale4(plane.normal, -gap));
            plane.depth = 0.0f;
        }
        plane.scratch = plane.depth;
    }
    // Keeps the position's w unchanged by the addition.
    correction.w = 0.0f;
    m_position = add4(m_position, correction);
    m_proxy->setPosition(m_position);

    m_pending = p;
    // The plane from the gathering sweep is already in the list; clearing it lets this sweep
    // report its own hit.
    m_sweptPlane = SCollisionContactPlane{};
    m_sweptPlane.depth = FLT_MAX;
    float t = sweepPass(parallel);
    // Blocked in the first fifth of the motion, the body gets one more projection with the newly
    // met plane included.
    if (t < kCharacterRetry) {
        if (m_sweptPlane.seen != 0) appendPlane(m_sweptPlane);
        const Vector4 p2 = projectMotion();
        // The blend favours the new slide the earlier the hit came: t of 0.1 takes a tenth of p
        // and nine tenths of p2.
        if (dot3(p2, d) > 0.0f) p = add4(scale4(p, t), scale4(p2, 1.0f - t));
        if (length3(p) > kSmallLength) {
            const Vector4 u = unit3(p);
            const float steep = std::cos((90.0f - parameter) * kCharacterDegrees);
            // Stops a grounded body from being steered up a steep face: with parameter 60, the
            // motion must be over 60 degrees off course and within 30 degrees of m_up to be
            // dropped.
            if (dot3(u, d) < slide && dot3(u, m_up) > steep && m_onGround != 0)
                p = Vector4{0, 0, 0, 0};
        }
        m_pending = p;
        t = sweepPass(parallel);
    }
    // The motion stops at the first obstacle of the last sweep (t is 1 without a hit).
    m_pending = scale4(p, t);
}

// Expects the wanted motion in m_pending and leaves the motion actually made there, so it has to
// be set again before the next step.
void CCollisionCharacter::step(bool parallel) {
    gatherContacts(parallel);
    if (m_planeCount != 0) {
        resolveMotion(parallel);
    } else {
        // No projection runs on this path, so the flag from the last step would otherwise remain.
        // The motion is then applied in full.
        m_onGround = 0;
    }
    m_position = add4(m_position, m_pending);
    m_proxy->setPosition(m_position);
}

}  // namespace mgfx
