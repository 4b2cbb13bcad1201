// A collision space: a set of proxies tested against each other each pass, with its broad phase,
// two narrow-phase job queues, a pair-listener table and the user callbacks that choose and
// receive the tested pairs; rays, height probes and character sweeps go through it.
//
// The space holds one reference on each member and numbers them by their place in its array
// (the proxy records space and index); removing a member moves the last one into its place. A
// pass is runPass (broad phase, pair filter and callbacks, the job batches) then
// dispatchResults (listeners and narrow-phase callbacks for every touching pair). A pair's job
// has A = the member with the larger index, B the smaller.
//
// Threads: membership, update and the passes run on the owner's thread and never at the same
// time as each other (the membership lock covers add, remove, contains, clear, forEachProxy and
// update; the pass lock covers runPass, dispatchResults and setCallback). queueProxy may run on
// any thread. Pair callbacks run on the pass's thread, narrow-phase callbacks on the
// dispatching thread; only the jobs and the broad phase's inner work use workers.
//
// Filters: a ray or height probe with filter mode 0 skips proxies whose group bits meet its mask,
// any other mode keeps only those; a mask of 0 filters nothing. A space holds at most 65536
// members (the pair words hold 16-bit indices).
#pragma once

#include <cstdint>

#include "gfx/collision/collision_callback.h"
#include "gfx/collision/pair/shape_pair_dispatch.h"
#include "gfx/collision/space/collision_broad_phase.h"
#include "gfx/collision/space/collision_pair_listener.h"
#include "gfx/collision/space/collision_space_desc.h"
#include "gfx/collision/space/parallel_task_runner.h"
#include "gfx/collision/world/collision_array.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CCollisionCharacter;
class CDX9CriticalSection;
class IMemoryAllocator;
class IStandardTaskQueue;
struct SCollisionRay;

// A candidate pair: the two proxies, a user word and the test kind (-1 undecided, 0 overlap
// test, 1 penetration test, 3 no test by force, any other value no test). Pair callbacks get a
// pointer to one as their argument 0 (user 0; its test kind means nothing there).
struct CCollisionBpPair {
    CCollisionProxy* a = nullptr;
    CCollisionProxy* b = nullptr;
    std::uint32_t user = 0;
    std::int32_t testKind = -1;
};
// What a narrow-phase callback gets: the tested pair (argument 0) and, for the first queue, the
// result (argument 1): the deepest points on a and b, the hit word (nonzero when the shapes
// touch) and the separating normal. An overlap test writes only the hit word.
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
// A job record of the first queue (overlap and penetration tests) and of the second (contacts;
// argument 1 of its callbacks points at the contact output).
struct SCollisionPairJob {
    S_CE_BNP_INPUT input;
    S_CE_BNP_OUTPUT output;
};
struct SCollisionContactJob {
    S_CE_BNP_INPUT input;
    SShapePairContactOutput output;
};

// The callback object a space calls; its arguments are stored first (gp::callFunctionoid).
using CollisionCallback = gp::LazyFunctionoid<unsigned int>;

// A registered callback: the object (null: off), its mode (0 both proxies in the group, 1
// either, 2 exactly one, other: never), the group number and its bit 1 << (group mod 32),
// which is tested against the proxies' 16 class bits.
struct SCollisionCallbackEntry {
    CollisionCallback* callback = nullptr;
    std::uint32_t mode = 0;
    std::uint32_t group = 0;
    std::uint32_t groupBit = 0;
};

class CCollisionSpace : public CResource {
public:
    static constexpr std::int32_t kAllocationTag = 17;
    static constexpr std::uint32_t kDefaultCapacity = 32;
    static constexpr std::uint32_t kMaxMembers = CCollisionBroadPhase::kMaxProxies;
    static constexpr std::uint32_t kCallbackGrowth = 4;

    // From the world's allocator, settings filled in and initialised; null on any failure. The
    // count is 0: CCollisionWorld::createSpace takes the references.
    static CCollisionSpace* create(std::uint32_t capacity, const S_COLLISION_SPACE_DESC* settings);

    // The settings as create fills them in: the given ones (else the defaults), the capacity
    // raised to the argument, the zero defaults resolved; the capacity and every growth at
    // least 1. initialize must follow.
    CCollisionSpace(std::uint32_t capacity, const S_COLLISION_SPACE_DESC* settings);
    ~CCollisionSpace() override;
    // Array, job queues, the default pair callback (group 0, mode 1, accepts every pair),
    // broad phase, membership lock and listener table; false at the first failure.
    bool initialize();
    // Destroys the space and gives its memory back to the allocator it came from.
    void onFinalRelease() override;

    // ---- membership
    // False for null, a member, a full space (65536 members) or an array that cannot grow.
    bool addProxy(CCollisionProxy* proxy);
    // Nothing for a proxy that is not a member.
    void removeProxy(CCollisionProxy* proxy);
    bool contains(const CCollisionProxy* proxy) const;
    // Every member leaves; the listeners go, the job queues free their storage.
    void clear();
    // The character body's capsule joins or leaves as an ordinary member.
    bool addCharacter(CCollisionCharacter* character);
    void removeCharacter(CCollisionCharacter* character);
    // The visitor's accept with each member in array order until one answers 0.
    void forEachProxy(ICollisionProxyPredicate& visitor);
    void setAllDirty(bool flag);
    // A member marked itself dirty (any thread): onto the moved list.
    void queueProxy(std::int32_t index);
    std::uint32_t proxyCount() const { return m_proxies.size(); }
    // Null past the count.
    CCollisionProxy* proxyAt(std::uint32_t index) const;

    // ---- listeners: the table's membership operations for the owner
    CCollisionPairListenerTable& listeners() { return *m_listeners; }
    bool enterListener(std::uint32_t slot, CCollisionProxy* proxy, bool throughMaskB, bool modeAll,
                       bool exclusive);
    bool leaveListener(std::uint32_t slot, CCollisionProxy* proxy);

    // ---- callbacks
    // Kind 0: the pair callbacks, 1: the narrow-phase callbacks. One entry per kind and group
    // (matched by the low 16 bits): a second call overwrites it; a null callback turns it off.
    // False for another kind or when the entries cannot grow.
    bool setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                     CollisionCallback* callback);
    // The entry of group and kind; a null callback when there is none.
    SCollisionCallbackEntry callback(std::uint32_t group, std::uint32_t kind) const;
    // A pair callback's choice for the current pair: taken when the current test kind is -1, or
    // is 0 and the record asks for 1, or the record asks for 3.
    // Callbacks outside a pass may call it from several threads: it takes a lock of its own.
    void setPairTest(const CCollisionBpPair& pair);
    CCollisionBpPair currentPair() const;

    // ---- passes
    // The broad-phase pass alone (parallel when the world is and allowParallel); the moved list
    // stays for the next runPass.
    bool update(bool allowParallel, IStandardTaskQueue* queue);
    // The pass: broad phase, filter, callbacks, jobs. False when the broad phase failed (the
    // moved list stays) or a job could not be queued.
    bool runPass(bool parallelFirst, bool parallelSecond, bool parallelBroadPhase, bool clearQueues,
                 IStandardTaskQueue* queue);
    // Listeners and narrow-phase callbacks for every touching job of the last run, in queue
    // order (first queue, then second). Every run form returns after its jobs, so nothing is
    // waited for; jobs queued after the run wait for the next one.
    bool dispatchResults();
    // The current pair's test on the first queue: false for a test kind other than 0 or 1 or
    // when the queue cannot grow.
    bool queuePairJob(const CCollisionBpPair& pair);
    bool queueContactJob(const CCollisionBpPair& pair);

    // ---- queries
    // Through the broad phase's grid as the last pass left it (virtual so that a test space
    // can script answers; the height probe casts through it).
    virtual bool castRay(SCollisionBpRayQuery& query);
    // No filter: the hit proxy, or null; point and normal written only on a hit.
    CCollisionProxy* castRay(Vector4& point, Vector4& normal, const SCollisionRay& ray,
                             float maxDistance);
    // The y of the first hit straight down from (x, top, z) over top - bottom, or 3.4028235e38
    // on no hit or when top - bottom is not positive (then nothing is cast).
    float probeHeight(float x, float z, std::uint32_t mask, float bottom, float top,
                      std::uint8_t filterMode = 0);
    // fraction := 1, then the smallest time of impact of the character's pending offset
    // against any member.
    void sweepCharacter(float& fraction, CCollisionCharacter* character, std::uint32_t parameter);
    void collectCharacterContacts(CCollisionCharacter* character, std::uint32_t parameter);

    // ---- state
    bool changed() const { return m_changed; }
    const S_COLLISION_SPACE_DESC& settings() const { return m_settings; }
    std::uint32_t capacity() const { return m_proxies.capacity(); }
    CCollisionBroadPhase& broadPhase() { return *m_broadPhase; }
    const CParallelTaskRunner& pairJobs() const { return m_pairJobs; }
    const CParallelTaskRunner& contactJobs() const { return m_contactJobs; }
    std::uint32_t callbackCount(std::uint32_t kind) const {
        return kind == 0 ? m_pairCallbacks.size() : m_narrowCallbacks.size();
    }

private:
    std::int32_t indexOf(const CCollisionProxy* proxy) const;
    bool selects(const SCollisionCallbackEntry& entry, const CCollisionProxy& a,
                 const CCollisionProxy& b) const;
    void handlePair(std::uint32_t word, bool& ok);
    void dispatchJob(const S_CE_BNP_INPUT& input, const void* output, std::uint32_t hit);

    IMemoryAllocator* m_allocator = nullptr;
    CCollisionBroadPhase* m_broadPhase = nullptr;
    CDX9CriticalSection* m_membershipLock = nullptr;
    CCollisionArray<CCollisionProxy*> m_proxies;
    CCollisionSpinLock m_passLock;
    CCollisionPairListenerTable* m_listeners = nullptr;
    CParallelTaskRunner m_pairJobs;
    CParallelTaskRunner m_contactJobs;
    CCollisionArray<SCollisionCallbackEntry> m_pairCallbacks;
    CCollisionArray<SCollisionCallbackEntry> m_narrowCallbacks;
    S_COLLISION_SPACE_DESC m_settings;
    CCollisionBpPair m_current;
    mutable CCollisionSpinLock m_currentLock;
    CCollisionSpinLock m_memberLock;
    bool m_changed = true;
};

}  // namespace mgfx
