// A collision space of the least collision library: the proxies and character bodies a scene
// collides, and the queries over them (segment, height below a point, a character's sweep).
//
// The broad phase is a plain list: a proxy takes part in queries once it is added and has its
// broad-phase entry; character bodies take part while added. The space holds one reference on
// each member and numbers them in its proxies: proxies 0 .. proxyCount - 1 in the order they
// were added, then the character bodies' capsules; removing a member closes the gap and the
// members behind it take their new numbers. A member whose setter marks it dirty is queued
// once (queueProxy). Queries read the members' current descriptions, so they are always up to
// date; a pass (update, or detect with finishPass) empties the queue, clears the members' dirty
// marks and counts itself, and tests no pairs (the pair callbacks are kept for the collision
// subsystem; tests call them with records). Membership and query operations are virtual so that
// tests can put a recording space in its place (CCollisionWorld::setSpaceFactory). A space
// leaves the world's list when it goes. One thread at a time, except reportPair and
// queueProxy, which may be called from any thread.
//
// Filters: a ray query with filter mode 0 skips proxies whose group bits meet its mask, any
// other mode keeps only those; a mask of 0 filters nothing. The sweep skips pairs that the
// exclusion masks exclude (either side's mask meets the other's group bits).
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/collision/collision_callback.h"
#include "gfx/collision/space/collision_space_desc.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionCharacter;
class IMemoryAllocator;

struct SCollisionRayQuery {
    Vector4 hitPoint{0, 0, 0, 0};   // out (w 0)
    Vector4 hitNormal{0, 0, 0, 0};  // out: unit normal facing the segment (w 0)
    Vector4 start{0, 0, 0, 0};
    Vector4 end{0, 0, 0, 0};
    // Widens spheres and capsules (and character capsules); other shapes take radius 0.
    float radius = 0.0f;
    std::uint32_t mask = 0;
    std::uint8_t filterMode = 1;
    CCollisionProxy* hitProxy = nullptr;  // out: null when nothing was hit
    float hitFraction = 1.0f;             // out: along start..end
};

// A pair of the broad phase: the two proxies, a user word and the test kind (-1 undecided, 0
// overlap test, 1 penetration test, 3 no test by force, any other value no test). Pair
// callbacks get it as their argument 0.
struct CCollisionBpPair {
    CCollisionProxy* a = nullptr;
    CCollisionProxy* b = nullptr;
    std::uint32_t user = 0;
    std::int32_t testKind = -1;
};
// What the narrow phase hands its callbacks: the tested pair (argument 0) and the result
// (argument 1): the deepest points on a and b, the hit word (nonzero when the shapes touch) and
// the separating normal.
struct S_CE_BNP_INPUT {
    CCollisionProxy* a = nullptr;
    CCollisionProxy* b = nullptr;
    std::uint32_t user = 0;
    std::int32_t testKind = -1;
};
struct S_CE_BNP_OUTPUT {
    Vector4 pointA{0, 0, 0, 0};
    Vector4 pointB{0, 0, 0, 0};
    std::uint32_t hit = 0;
    float normal[3] = {0, 0, 0};
};

// The callback object a space calls; callers store its arguments first (gp::callFunctionoid).
using CollisionCallback = gp::LazyFunctionoid<unsigned int>;

// A registered callback: the object (null: off), its mode (0 both proxies in the group, 1
// either, 2 exactly one, other: never), the group number and its bit.
struct SCollisionCallbackEntry {
    CollisionCallback* callback = nullptr;
    std::uint32_t mode = 0;
    std::uint32_t group = 0;
    std::uint32_t groupBit = 0;
};

class CCollisionSpace : public CResource {
public:
    CCollisionSpace() = default;
    ~CCollisionSpace() override;

    // Kind 0: the pair callbacks, 1: the narrow-phase callbacks. One entry per kind and group
    // (groups match by their low 16 bits): a second call overwrites it; a null callback turns it
    // off. False for another kind.
    virtual bool setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                             CollisionCallback* callback);
    // The entry of group and kind; a null callback when there is none.
    SCollisionCallbackEntry callback(std::uint32_t group, std::uint32_t kind) const;
    // A pair callback's choice of test for the pair being worked on: the record is kept when the
    // pending test kind is -1, or is 0 and the record asks for 1, or the record asks for 3.
    void reportPair(const CCollisionBpPair& pair);
    // The pair being worked on (test kind -1 until a report).
    CCollisionBpPair pendingPair() const;

    virtual void update(std::uint32_t flag, void* extra);
    virtual void detect(bool parallel0, bool parallel1, bool parallel2, std::uint32_t flag,
                        void* extra);
    virtual void finishPass();
    std::uint32_t passCount() const { return m_passes; }

    // A proxy already in the space is not added again; removing an absent one does nothing.
    virtual void addProxy(CCollisionProxy* proxy);
    virtual void insertBroadPhase(CCollisionProxy* proxy);
    virtual void removeBroadPhase(CCollisionProxy* proxy);
    virtual void removeProxy(CCollisionProxy* proxy);
    virtual void addCharacter(CCollisionCharacter* character);
    virtual void removeCharacter(CCollisionCharacter* character);
    virtual bool contains(const CCollisionProxy* proxy) const;
    // A member's setter marked it dirty: index is its number in the space (queued once until
    // the next pass; an index of no member is ignored). Any thread.
    virtual void queueProxy(std::int32_t index);
    std::size_t queuedCount() const;
    bool isQueued(const CCollisionProxy* proxy) const;
    bool containsCharacter(const CCollisionCharacter* character) const;
    // Removes every proxy and character.
    virtual void clear();
    std::size_t proxyCount() const { return m_proxies.size(); }
    std::size_t characterCount() const { return m_characters.size(); }

    // The first hit along start..end (fourth components ignored); false with no hit proxy.
    virtual bool castRay(SCollisionRayQuery& query);
    // The height of the first surface below (x, top, z) down to bottom, skipping proxies whose
    // group bits meet mask; 3.4028235e38 on no hit or when top - bottom is not positive.
    virtual float heightQuery(float x, float z, std::uint32_t mask, float bottom, float top);
    // fraction := the smallest fraction of motion at which the character's capsule meets a
    // member, starting from 1. Members it already touches at the start do not count; a height
    // field counts when the capsule's lowest point goes below its surface; cylinders count as
    // their enclosing capsule.
    virtual void sweepFraction(float& fraction, CCollisionCharacter* character,
                               const Vector4& motion);

    void onFinalRelease() override;

private:
    struct Entry {
        CCollisionProxy* proxy;
        bool broadPhase;
    };
    struct Callback {
        std::uint32_t kind;
        SCollisionCallbackEntry entry;
    };
    Entry* find(const CCollisionProxy* proxy);
    // The member numbered index, or null.
    CCollisionProxy* memberAt(std::int32_t index) const;
    // Gives the members from number first on their numbers.
    void renumber(std::size_t first);
    void unqueue(const CCollisionProxy* proxy);
    void runPass();
    float sweepAgainst(const CCollisionProxy& body, const CCollisionProxy& other,
                       const Vector4& motion) const;

    std::vector<Entry> m_proxies;
    std::vector<CCollisionCharacter*> m_characters;
    std::vector<Callback> m_callbacks;
    std::vector<const CCollisionProxy*> m_queued;
    mutable CCollisionSpinLock m_queueLock;
    std::uint32_t m_passes = 0;
    bool m_passOpen = false;
    mutable CCollisionSpinLock m_pendingLock;
    CCollisionBpPair m_pending;
};

}  // namespace mgfx
