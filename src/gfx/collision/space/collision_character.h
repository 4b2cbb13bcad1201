// Character bodies: an upright capsule proxy that walks through a collision space along the
// planes it touches, under a slope limit and a slide-angle limit, pushed out of penetration and
// stopped at the first obstacle of its sweep.
//
// A body keeps its contact planes from step to step. Each step refreshes them (contact pass with
// the capsule widened by the skin width, then a sweep pass), projects the pending offset on the
// planes, pushes out of penetration (and closes up to a plane the sweep met ahead), sweeps the
// projected motion and moves the capsule there; the pending offset then holds the motion made. The
// passes run over the members of the space the body was added to, or, in no space, over the
// obstacle list given by setObstacles. Made by CCollisionWorld::createCharacter with one reference;
// releasing the last one releases the capsule. The step runs on one thread; the space may run the
// per-proxy passes (collectContacts, sweepAgainst) from worker threads: they take the body's spin
// lock. No other thread may read the capsule's description during a step (its radius changes and
// comes back).
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/collision/world/collision_proxy.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionSpace;
class IMemoryAllocator;

// A plane the body touches: unit normal from the obstacle towards the body; depth, negative by
// the penetration (for a plane found by the sweep: the distance travelled before the hit);
// scratch for the projection and the push-out; the projection mark; seen, set when a pass of
// the current step reported the plane (for the candidates: valid).
struct SCollisionContactPlane {
    Vector4 normal{0, 0, 0, 0};
    float depth = 0.0f;
    float scratch = 0.0f;
    std::uint8_t mark = 0;
    std::uint8_t seen = 0;
};

class CCollisionCharacter : public CResource {
public:
    static constexpr float kContactTolerance = 0.0011920929f;
    static constexpr float kSkinWidth = 0.005f;
    static constexpr std::uint32_t kSweepRounds = 5;
    static constexpr std::uint32_t kPlaneGrowth = 64;

    // The capsule; the body holds one reference on it.
    CCollisionProxy* proxy() const { return m_proxy; }
    CCollisionSpace* space() const { return m_space; }

    // ---- forwarded to the capsule
    void setGroup(std::uint32_t group) { m_proxy->setGroup(group); }
    void setMask(std::uint32_t mask) { m_proxy->setMask(mask); }
    void setGroupBit(std::uint32_t n) { m_proxy->setGroupBit(n); }
    void addMaskBit(std::uint32_t n) { m_proxy->addMaskBit(n); }
    std::uint32_t getGroup() const { return m_proxy->getGroup(); }
    std::int32_t getGroupBit() const { return m_proxy->getGroupBit(); }
    std::uint32_t getMask() const { return m_proxy->getMask(); }
    Vector4 getHalfExtents() const { return m_proxy->getHalfExtents(); }
    void setSize(const Vector4& size) { m_proxy->setSize(size); }

    // ---- position and motion
    // position += v (four components), then the capsule follows.
    void translate(const Vector4& v);
    void setPosition(const Vector4& position);
    const Vector4& getPosition() const { return m_position; }
    // The motion the next step tries; after a step, the motion it made.
    Vector4& pendingOffset() { return m_pending; }
    const Vector4& pendingOffset() const { return m_pending; }
    bool onGround() const { return m_onGround != 0; }

    // Refreshes the planes, resolves the pending offset against them and moves there. parallel
    // is handed to the space's passes and does not change the result.
    void step(bool parallel);

    // ---- membership: records the space and adds or removes the capsule
    void addToSpace(CCollisionSpace* space);
    // Only when space is the recorded one.
    void removeFromSpace(CCollisionSpace* space);
    // The proxies the passes visit while the body is in no space (not owned; null for none).
    void setObstacles(CCollisionProxy* const* proxies, std::size_t count);

    // ---- the step's parts
    // The contact pass and the sweep pass, then unseen planes go and the candidates come in.
    void gatherContacts(bool parallel);
    // The contact pass against one proxy.
    void collectContacts(CCollisionProxy* other);
    // Time of impact of the pending offset against one proxy (1: no hit); records the hit plane.
    float sweepAgainst(CCollisionProxy* other);
    // The pending offset slid along the (at most two most opposed) planes; sets on-ground.
    Vector4 projectMotion();
    // Projection, slide limit, push-out and sweeps; leaves the motion to make in the pending
    // offset.
    void resolveMotion(bool parallel);

    // ---- the plane list
    std::uint32_t planeCount() const { return m_planeCount; }
    std::uint32_t planeCapacity() const { return m_planeCapacity; }
    const SCollisionContactPlane& plane(std::uint32_t i) const { return m_planes[i]; }
    // False (and nothing added) when the list cannot grow.
    bool appendPlane(const SCollisionContactPlane& plane);

    // Slide-angle limit (degrees): a slide that turns further from the wanted direction on
    // ground is refused.
    float parameter = 90.0f;
    // A plane whose normal is within this many degrees of up is ground.
    float slopeLimit = 90.0f;

    void onFinalRelease() override;

private:
    friend class CCollisionWorld;
    CCollisionCharacter(CCollisionProxy* proxy, IMemoryAllocator* allocator);
    ~CCollisionCharacter() override;

    void contactPass(bool parallel);
    float sweepPass(bool parallel);
    // Hit bookkeeping of sweepAgainst.
    void recordSweepHit(const Vector4& normal, float t);
    // Writes the capsule's centre without marking it dirty (sweep probing).
    void placeCapsule(const Vector4& centre);
    void resetCandidates();

    Vector4 m_pending{0, 0, 0, 0};
    IMemoryAllocator* m_allocator;
    Vector4 m_position{0, 0, 0, 1};
    Vector4 m_up{0, 1, 0, 0};
    std::uint8_t m_onGround = 0;
    std::uint32_t m_sweepRounds = kSweepRounds;
    CCollisionProxy* m_proxy;
    CCollisionSpace* m_space = nullptr;
    float m_tolerance = kContactTolerance;
    float m_skinWidth = kSkinWidth;
    CCollisionSpinLock m_lock;
    SCollisionContactPlane* m_planes = nullptr;
    std::uint32_t m_planeCount = 0;
    std::uint32_t m_planeCapacity = 0;
    SCollisionContactPlane m_newPlane;
    SCollisionContactPlane m_sweptPlane;
    CCollisionProxy* const* m_obstacles = nullptr;
    std::size_t m_obstacleCount = 0;
};

}  // namespace mgfx
