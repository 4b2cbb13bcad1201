// Collision proxies: one shape of eight kinds with its description, an orientation, the groups
// it belongs to and ignores, and its place in a space.
//
// Kinds: 0 box, 1 sphere, 2 cylinder, 3 capsule, 4 triangle, 5 convex polyhedron, 6 triangle
// mesh, 7 height field. The description of the kind (collision_shape.h and the mesh, hull and
// height-field headers) is stored in the proxy in world space; kinds 5 to 7 hold one reference
// on their shared data. Behaviour per kind comes from the nine operation tables
// (collision_proxy_ops.h). Proxies are pool elements of the collision world: made by its
// factories with one reference, given back to the pool on the last release.
// Setters take the proxy's spin lock and mark it dirty, which queues it once in its space;
// readers take no lock. Group, mask, class bits and user value change under the lock and do not
// mark it dirty.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionSpace;
class CCollisionWorld;
struct SCollisionRayOptions;

// Compare-exchange of 0 to 1 with a processor pause between tries; release stores 0.
class CCollisionSpinLock {
public:
    void lock();
    bool tryLock();
    void unlock() { m_word.store(0, std::memory_order_release); }
    bool isHeld() const { return m_word.load(std::memory_order_relaxed) != 0; }

private:
    std::atomic<std::uint32_t> m_word{0};
};

class CCollisionProxy : public CResource {
public:
    // Room for the largest description (mesh instance and polyhedron).
    static constexpr std::size_t kMaxDescriptionSize = 112;

    // Initialised pool element of the given kind: count 1, groups, mask and listener words 0,
    // identity orientation, class bits 1, dirty, no space, index -1. The description is left
    // for the factory.
    void initialize(std::int32_t kind);

    // ---- setters (spin lock, then dirty)
    // Stores q and runs the kind's pose update.
    void setOrientation(const Vector4& quaternion);
    void setPosition(const Vector4& point);
    void setSize(const Vector4& size);
    void scale(float factor);
    // ---- group bits and mask (spin lock, not dirty)
    void setGroup(std::uint32_t bits);
    void setMask(std::uint32_t bits);
    // group bits = 1 << (n mod 32); mask |= 1 << (n mod 32).
    void setGroupBit(std::uint32_t n);
    void addMaskBit(std::uint32_t n);
    // Class bits, group bits, mask and user value in one step.
    void setCallbackUser(std::uint16_t classBits, std::uint32_t group, std::uint32_t mask,
                         void* user);
    // Set: queues the proxy in its space when it was clean; then stores flag.
    void setDirty(bool flag);

    // ---- readers (no lock)
    // The kind's centre, w 1.
    Vector4 getPosition() const;
    // The kind's half extents, w 0.
    Vector4 getHalfExtents() const;
    void computeBounds(SCollisionAABB& out) const;
    bool containsPoint(const Vector4& point) const;
    // The kind's ray test: hit point (w 1) and normal.
    bool raycast(Vector4& point, Vector4& normal, const SCollisionRay& ray,
                 const SCollisionRayOptions* options = nullptr) const;
    Vector4 getOrientation() const;
    // Unit scale, the stored orientation and getPosition composed.
    void getWorldMatrix(Matrix4& out) const;
    const void* getDescription() const { return m_description; }
    void* getDescription() { return m_description; }
    template <class T>
    const T& description() const {
        static_assert(sizeof(T) <= kMaxDescriptionSize);
        return *reinterpret_cast<const T*>(m_description);
    }
    template <class T>
    T& description() {
        static_assert(sizeof(T) <= kMaxDescriptionSize);
        return *reinterpret_cast<T*>(m_description);
    }
    std::int32_t getShapeKind() const { return m_kind; }
    std::uint32_t getDescriptionSize() const;
    std::uint32_t getGroup() const { return m_group; }
    std::uint32_t getMask() const { return m_mask; }
    // The lowest set group bit, -1 when there is none.
    std::int32_t getGroupBit() const;
    std::uint16_t getClassBits() const { return m_classBits; }
    // Whether class bit g is set (never from 16 on).
    bool inClass(std::uint32_t g) const { return g < 16 && ((m_classBits >> g) & 1u) != 0; }
    void* getUser() const { return m_user; }
    bool isDirty() const { return m_dirty.load(std::memory_order_acquire) != 0; }
    CCollisionSpace* space() const { return m_space; }
    std::int32_t spaceIndex() const { return m_spaceIndex; }
    // Pair-listener words (owned by the listener table).
    std::uint32_t listenerWord(int i) const { return m_listener[i & 3]; }
    void setListenerWord(int i, std::uint32_t value) { m_listener[i & 3] = value; }

    // The space records itself and the index (null and -1 when removed).
    void setSpace(CCollisionSpace* space, std::int32_t index) {
        m_space = space;
        m_spaceIndex = index;
    }

    // Gives the proxy back to the world's pool.
    void onFinalRelease() override;

private:
    friend class CCollisionWorld;
    CCollisionProxy() = default;
    // Drops the shared data reference of kinds 5 to 7.
    ~CCollisionProxy() override;

    std::uint32_t m_group = 0;
    std::uint32_t m_mask = 0;
    std::uint32_t m_listener[4] = {};
    float m_orientation[4] = {0, 0, 0, 1};
    mutable CCollisionSpinLock m_lock;
    std::uint16_t m_classBits = 1;
    std::uint8_t m_kind = 0;
    std::atomic<std::uint8_t> m_dirty{1};
    CCollisionSpace* m_space = nullptr;
    std::int32_t m_spaceIndex = -1;
    void* m_user = nullptr;
    alignas(16) unsigned char m_description[kMaxDescriptionSize] = {};
};

// True when a's mask meets b's group bits or a's group bits meet b's mask.
bool isCollisionPairExcluded(const CCollisionProxy& a, const CCollisionProxy& b);

}  // namespace mgfx
