// Collision proxies: setters under the spin lock, readers through the per-kind tables.
#include "gfx/collision/world/collision_proxy.h"

#include <cmath>

#include "gfx/collision/space/collision_space.h"
#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/world/collision_proxy_ops.h"
#include "gfx/collision/world/collision_world.h"

namespace mgfx {
namespace {

// Keeps the state of one collision shape and sends each shape-dependent operation through a
// function table indexed by the proxy's kind. Setters take the spin lock, change the description
// or the filter bits, and, where the shape changed, call setDirty so that the owning space hears
// of it. Readers call their table entry or read a field without taking the lock. The kind set by
// initialize selects both the table entry and the shared data that the destructor releases, so it
// must match what the description holds.
void proxyPause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// A zero or non-finite quaternion is taken as the identity; others are normalised.
Vector4 proxyUnitQuaternion(const Vector4& q) {
    const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Written as !(n > 0) so that zero is caught here too. Finite but huge input also ends as the
    // identity: a component of 1e20 squares past the float range and makes n infinite.
    if (!std::isfinite(n) || !(n > 0.0f)) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    const float inv = 1.0f / std::sqrt(n);
    return Vector4{q.x * inv, q.y * inv, q.z * inv, q.w * inv};
}

}  // namespace

void CCollisionSpinLock::lock() {
    std::uint32_t expected = 0;
    while (!m_word.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                         std::memory_order_relaxed)) {
        // A failed exchange stores the value it saw in expected. Without the reset the next try
        // would swap 1 for 1 and take a lock that someone else holds. The lock is not recursive: a
        // thread that locks twice spins forever.
        expected = 0;
        proxyPause();
    }
}

bool CCollisionSpinLock::tryLock() {
    std::uint32_t expected = 0;
    // The strong form does not fail spuriously, so false means that the lock was held.
    return m_word.compare_exchange_strong(expected, 1, std::memory_order_acquire,
                                          std::memory_order_relaxed);
}

void CCollisionProxy::initialize(std::int32_t kind) {
    m_group = 0;
    m_mask = 0;
    for (std::uint32_t& word : m_listener) word = 0;
    m_orientation[0] = m_orientation[1] = m_orientation[2] = 0.0f;
    m_orientation[3] = 1.0f;
    m_lock.unlock();
    m_classBits = 1;
    m_kind = static_cast<std::uint8_t>(kind & 7);
    // Set directly and not through setDirty, as the proxy is in no space yet and there is no queue
    // to join.
    m_dirty.store(1, std::memory_order_release);
    m_space = nullptr;
    m_spaceIndex = -1;
    m_user = nullptr;
    addRef();
}

// Only these three kinds hold a reference on shared data; the others have nothing to release.
CCollisionProxy::~CCollisionProxy() {
    switch (m_kind) {
        case kCollisionShapeConvex:
            safeRelease(description<SCollisionConvex>().hullData);
            break;
        case kCollisionShapeMesh:
            safeRelease(description<SCollisionMeshInstance>().meshData);
            break;
        case kCollisionShapeHeightField:
            safeRelease(description<SCollisionHeightField>().data);
            break;
        default:
            break;
    }
}

void CCollisionProxy::onFinalRelease() {
    if (CCollisionWorld* world = getCollisionWorld()) {
        world->releaseProxy(this);
    } else {
        this->~CCollisionProxy();
    }
}

void CCollisionProxy::setDirty(bool flag) {
    // Queues only on the change from clean to dirty, so several setters in a row queue the proxy
    // once until the flag is cleared. Outside a space only the flag changes.
    if (flag && m_dirty.load(std::memory_order_acquire) == 0 && m_space != nullptr) {
        m_space->queueProxy(m_spaceIndex);
    }
    m_dirty.store(flag ? 1 : 0, std::memory_order_release);
}

void CCollisionProxy::setOrientation(const Vector4& quaternion) {
    const Vector4 q = proxyUnitQuaternion(quaternion);
    m_lock.lock();
    m_orientation[0] = q.x;
    m_orientation[1] = q.y;
    m_orientation[2] = q.z;
    m_orientation[3] = q.w;
    // The pose entry gets the same unit quaternion that was just stored, which keeps
    // getOrientation and the description in step.
    kCollisionPoseOps[m_kind](m_description, q);
    setDirty(true);
    m_lock.unlock();
}

void CCollisionProxy::setPosition(const Vector4& point) {
    m_lock.lock();
    kCollisionSetPositionOps[m_kind](m_description, point);
    setDirty(true);
    m_lock.unlock();
}

void CCollisionProxy::setSize(const Vector4& size) {
    m_lock.lock();
    kCollisionSetSizeOps[m_kind](m_description, size);
    setDirty(true);
    m_lock.unlock();
}

void CCollisionProxy::scale(float factor) {
    m_lock.lock();
    kCollisionScaleOps[m_kind](m_description, Vector4{factor, factor, factor, 0.0f});
    setDirty(true);
    m_lock.unlock();
}

// Replaces all group bits. The shape is unchanged, so the proxy is not marked dirty.
void CCollisionProxy::setGroup(std::uint32_t bits) {
    m_lock.lock();
    m_group = bits;
    m_lock.unlock();
}

void CCollisionProxy::setMask(std::uint32_t bits) {
    m_lock.lock();
    m_mask = bits;
    m_lock.unlock();
}

// Leaves exactly one bit set, and n wraps at 32: 33 sets bit 1. setGroup takes the lock, so the
// caller must not hold it.
void CCollisionProxy::setGroupBit(std::uint32_t n) { setGroup(1u << (n % 32)); }

void CCollisionProxy::addMaskBit(std::uint32_t n) {
    m_lock.lock();
    m_mask |= 1u << (n % 32);
    m_lock.unlock();
}

void CCollisionProxy::setCallbackUser(std::uint16_t classBits, std::uint32_t group,
                                      std::uint32_t mask, void* user) {
    // One hold of the lock covers all four fields, so another setter cannot land between them.
    m_lock.lock();
    m_classBits = classBits;
    m_group = group;
    m_mask = mask;
    m_user = user;
    m_lock.unlock();
}

Vector4 CCollisionProxy::getPosition() const { return kCollisionCentreOps[m_kind](m_description); }

Vector4 CCollisionProxy::getHalfExtents() const {
    Vector4 h = kCollisionHalfExtentsOps[m_kind](m_description);
    h.w = 0.0f;
    return h;
}

void CCollisionProxy::computeBounds(SCollisionAABB& out) const {
    kCollisionBoundsOps[m_kind](m_description, out);
}

bool CCollisionProxy::containsPoint(const Vector4& point) const {
    return kCollisionContainsOps[m_kind](m_description, point);
}

bool CCollisionProxy::raycast(Vector4& point, Vector4& normal, const SCollisionRay& ray,
                              const SCollisionRayOptions* options) const {
    return kCollisionRayOps[m_kind](m_description, point, normal, ray, options);
}

Vector4 CCollisionProxy::getOrientation() const {
    return Vector4{m_orientation[0], m_orientation[1], m_orientation[2], m_orientation[3]};
}

void CCollisionProxy::getWorldMatrix(Matrix4& out) const {
    // The scale is fixed at 1, so the matrix carries rotation and position but not the size of the
    // shape.
    const float unit[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    const Vector4 p = getPosition();
    const float t[4] = {p.x, p.y, p.z, 1.0f};
    composeScaleRotationTranslation(out.m, unit, m_orientation, t);
}

std::uint32_t CCollisionProxy::getDescriptionSize() const {
    return kCollisionDescriptionSizes[m_kind];
}

// Returns the lowest set bit: group 12 (binary 1100) gives 2, and an empty group gives -1.
std::int32_t CCollisionProxy::getGroupBit() const {
    const std::uint32_t bits = m_group;
    for (std::int32_t n = 0; n < 32; ++n) {
        if ((bits >> n) & 1u) return n;
    }
    return -1;
}

// A mask names the groups to leave out, not those to collide with: mask 4 against group 4 excludes
// the pair. One side is enough, and the zero masks of a new proxy exclude nothing.
bool isCollisionPairExcluded(const CCollisionProxy& a, const CCollisionProxy& b) {
    return (a.getMask() & b.getGroup()) != 0 || (a.getGroup() & b.getMask()) != 0;
}

}  // namespace mgfx
