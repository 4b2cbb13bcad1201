// Collision spaces: creation, membership, callbacks and the pass with its job batches.
#include "gfx/collision/space/collision_space.h"

#include <new>

#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// spaceCreateAligned asks for this alignment on each block, so a type built through it must not
// need a stricter one.
constexpr std::size_t kSpaceBlockAlignment = 128;
constexpr S_ALLOCATION_INFO kSpaceInfo{CCollisionSpace::kAllocationTag, 0};

// The default pair callback: every pair is tested.
class SpaceAcceptEveryPair final : public CollisionCallback {
public:
    // handlePair reads a result of 0 as a rejection, so returning 1 leaves the pair accepted.
    unsigned int invoke() override { return 1; }
};
SpaceAcceptEveryPair g_spaceAcceptEveryPair;

// Holds the membership lock for a scope. A null lock is allowed because clear() also runs from the
// destructor of a space whose initialize() failed before the lock existed.
class SpaceMembershipGuard {
public:
    explicit SpaceMembershipGuard(CDX9CriticalSection* lock) : m_lock(lock) {
        if (m_lock != nullptr) m_lock->enter();
    }
    ~SpaceMembershipGuard() {
        if (m_lock != nullptr) m_lock->leave();
    }
    // A copy would leave the same lock twice.
    SpaceMembershipGuard(const SpaceMembershipGuard&) = delete;
    SpaceMembershipGuard& operator=(const SpaceMembershipGuard&) = delete;

private:
    CDX9CriticalSection* m_lock;
};

// Scoped hold of a spin lock. It takes a reference, so unlike the membership guard it has no
// unlocked case.
class SpaceSpinGuard {
public:
    explicit SpaceSpinGuard(CCollisionSpinLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~SpaceSpinGuard() { m_lock.unlock(); }
    SpaceSpinGuard(const SpaceSpinGuard&) = delete;
    SpaceSpinGuard& operator=(const SpaceSpinGuard&) = delete;

private:
    CCollisionSpinLock& m_lock;
};

// Yes-or-no test for pairs of kind 0. Only the hit flag is written; the points and the normal of
// the output are not filled by this job.
void spaceOverlapJob(void* record) {
    auto* job = static_cast<SCollisionPairJob*>(record);
    job->output.hit = testShapePairOverlap(*job->input.a, *job->input.b) ? 1u : 0u;
}

// Test for pairs of kind 1, which also yields the two points and a normal. The normal starts at
// zero and is copied whether or not there is a hit, so readers should look at the hit flag first.
void spacePenetrationJob(void* record) {
    auto* job = static_cast<SCollisionPairJob*>(record);
    Vector4 normal{0, 0, 0, 0};
    const bool hit = findShapePairPenetration(job->output.pointA, job->output.pointB, *job->input.a,
                                              *job->input.b, &normal);
    job->output.hit = hit ? 1u : 0u;
    job->output.normal[0] = normal.x;
    job->output.normal[1] = normal.y;
    job->output.normal[2] = normal.z;
}

// Writes the contacts straight into the record's output. No hit flag is set here: dispatchResults
// reads output.touching in its place.
void spaceContactJob(void* record) {
    auto* job = static_cast<SCollisionContactJob*>(record);
    generateShapePairContacts(job->output, *job->input.a, *job->input.b);
}

// Counterpart of spaceCreateAligned: runs the destructor by hand, then returns the block. The
// pointer is passed by reference and nulled, so a second call does nothing and later null checks
// in the space see the object as gone.
template <class T>
void spaceDestroyAligned(T*& object, IMemoryAllocator* allocator) {
    if (object == nullptr) return;
    object->~T();
    if (allocator != nullptr) allocator->free(object);
    object = nullptr;
}

// Returns null both without an allocator and when the allocation fails, so callers need a single
// check.
template <class T>
T* spaceCreateAligned(IMemoryAllocator* allocator) {
    if (allocator == nullptr) return nullptr;
    void* memory = allocator->allocateAligned(sizeof(T), kSpaceBlockAlignment, &kSpaceInfo);
    return memory != nullptr ? new (memory) T() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- life

CCollisionSpace* CCollisionSpace::create(std::uint32_t capacity,
                                         const S_COLLISION_SPACE_DESC* settings) {
    IMemoryAllocator* allocator = getCollisionAllocator();
    if (allocator == nullptr) return nullptr;
    void* memory =
        allocator->allocateAligned(sizeof(CCollisionSpace), alignof(CCollisionSpace), &kSpaceInfo);
    if (memory == nullptr) return nullptr;
    auto* space = new (memory) CCollisionSpace(capacity, settings);
    // Set before initialize() so that the failure path below, which goes through onFinalRelease,
    // can give the block back to the allocator it came from.
    space->m_allocator = allocator;
    if (!space->initialize()) {
        // A half-built space is torn down by the normal destructor, which checks its pointers for
        // null or passes them to helpers that do.
        space->onFinalRelease();
        return nullptr;
    }
    return space;
}

// Fills the gaps in the settings, in an order that matters because each default may draw on the
// one before. With no sizes in the settings and a capacity of 256, capacity, growth, jobCapacity
// and jobGrowth all become 256. The larger capacity wins: settings of 100 with an argument of 64
// stay at 100.
CCollisionSpace::CCollisionSpace(std::uint32_t capacity, const S_COLLISION_SPACE_DESC* settings) {
    if (settings != nullptr) m_settings = *settings;
    S_COLLISION_SPACE_DESC& s = m_settings;
    if (s.capacity < capacity) s.capacity = capacity;
    // A capacity of 0 everywhere would leave the array and the queues unable to grow.
    if (s.capacity == 0) s.capacity = kDefaultCapacity;
    if (s.growth == 0) s.growth = s.capacity;
    if (s.jobCapacity == 0) s.jobCapacity = s.capacity;
    if (s.jobGrowth == 0) s.jobGrowth = s.jobCapacity;
    if (s.broadPhaseAllocator == nullptr) s.broadPhaseAllocator = getCollisionAllocator();
    if (s.jobAllocator == nullptr) s.jobAllocator = getCollisionAllocator();
}

// Builds the parts in order of dependence and stops at the first failure. It does not undo earlier
// steps; create() does that by destroying the space.
bool CCollisionSpace::initialize() {
    if (m_allocator == nullptr) m_allocator = getCollisionAllocator();
    if (m_allocator == nullptr) return false;
    if (!m_proxies.reserve(m_settings.capacity)) return false;
    if (!m_pairJobs.initialize(m_settings.jobAllocator, &m_settings) ||
        !m_pairJobs.setRecordSize(sizeof(SCollisionPairJob)) ||
        !m_contactJobs.initialize(m_settings.jobAllocator, &m_settings) ||
        !m_contactJobs.setRecordSize(sizeof(SCollisionContactJob))) {
        return false;
    }
    // Registers group 0 in the pair list with mode 1, so it is selected when either proxy has
    // class bit 0. A later setCallback for group 0 and kind 0 replaces it.
    if (!setCallback(0, 0, 1, &g_spaceAcceptEveryPair)) return false;
    m_broadPhase = spaceCreateAligned<CCollisionBroadPhase>(m_allocator);
    if (m_broadPhase == nullptr) return false;
    // The broad phase is handed the address of the member array, so the indices it works with are
    // positions in m_proxies, and both must change together.
    m_broadPhase->initialize(m_allocator, &m_proxies, m_settings);
    m_broadPhase->setGrowth(m_settings.growth);
    m_broadPhase->setBlockAllocator(m_settings.broadPhaseAllocator);
    if (!m_broadPhase->reserve(m_settings.capacity)) return false;
    m_membershipLock = createCriticalSection(getSystem());
    if (m_membershipLock == nullptr) return false;
    m_listeners = spaceCreateAligned<CCollisionPairListenerTable>(m_allocator);
    return m_listeners != nullptr;
}

// The order matters. The broad phase goes first and its pointer becomes null, so clear() skips
// endPass. clear() still uses the membership lock and the listener table, so both are destroyed
// after it.
CCollisionSpace::~CCollisionSpace() {
    spaceDestroyAligned(m_broadPhase, m_allocator);
    clear();
    m_proxies.release();
    if (m_membershipLock != nullptr) {
        m_membershipLock->release();
        m_membershipLock = nullptr;
    }
    spaceDestroyAligned(m_listeners, m_allocator);
    if (CCollisionWorld* world = getCollisionWorld()) world->removeSpace(this);
    m_pairCallbacks.release();
    m_narrowCallbacks.release();
    m_pairJobs.release();
    m_contactJobs.release();
}

// Pairs with the placement new in create(). The allocator is copied out first because the members
// can't be read once the destructor has run.
void CCollisionSpace::onFinalRelease() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CCollisionSpace();
    if (allocator != nullptr) allocator->free(this);
}

// ---------------------------------------------------------------- membership

// A member records this space and its index, so the lookup needs no walk.
std::int32_t CCollisionSpace::indexOf(const CCollisionProxy* proxy) const {
    if (proxy == nullptr || proxy->space() != this) return -1;
    const std::int32_t index = proxy->spaceIndex();
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_proxies.size()) return -1;
    // The slot must really hold this proxy; a recorded index that is merely in range is not
    // enough.
    return m_proxies[static_cast<std::uint32_t>(index)] == proxy ? index : -1;
}

CCollisionProxy* CCollisionSpace::proxyAt(std::uint32_t index) const {
    return index < m_proxies.size() ? m_proxies[index] : nullptr;
}

// Adds a proxy at the end and takes a reference that removeProxy or clear() gives back. Returns
// false for null, for an existing member, at kMaxMembers or when the array can't grow. Room is
// reserved before anything is changed, so those failures leave the membership as it was.
bool CCollisionSpace::addProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr || m_broadPhase == nullptr) return false;
    SpaceMembershipGuard guard(m_membershipLock);
    if (indexOf(proxy) >= 0) return false;
    const std::uint32_t count = m_proxies.size();
    if (count >= kMaxMembers) return false;
    if (count == m_proxies.capacity()) {
        // The sum is formed in 64 bits so that a large growth can't wrap round before it is
        // limited to kMaxMembers.
        const std::uint64_t wanted = std::uint64_t{count} + m_settings.growth;
        const auto grown = static_cast<std::uint32_t>(wanted < kMaxMembers ? wanted : kMaxMembers);
        if (!m_proxies.reserve(grown)) return false;
        // A failed reservation is made up for by the next pass.
        static_cast<void>(m_broadPhase->reserve(grown));
    }
    SpaceSpinGuard members(m_memberLock);
    m_proxies.append(proxy);
    proxy->addRef();
    // Marked before it records the space, so that the mark does not queue it a second time.
    proxy->setSpace(nullptr, -1);
    proxy->setDirty(true);
    // count was read before the append, so it is the index of the new last slot.
    proxy->setSpace(this, static_cast<std::int32_t>(count));
    m_broadPhase->addMoved(proxy);
    m_changed = true;
    return true;
}

// Removes by moving the last member into the gap, so the indices stay dense but the order of
// members is not kept. With five members, removing index 1 moves member 4 to index 1 and shrinks
// the array to four.
void CCollisionSpace::removeProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr || m_broadPhase == nullptr) return;
    SpaceMembershipGuard guard(m_membershipLock);
    const std::int32_t found = indexOf(proxy);
    if (found < 0) return;
    const auto i = static_cast<std::uint32_t>(found);
    {
        SpaceSpinGuard members(m_memberLock);
        const std::uint32_t last = m_proxies.size() - 1;
        // The broad phase must follow the same exchange as m_proxies; otherwise its indices would
        // name the wrong members.
        m_broadPhase->exchangeRecords(i, last);
        m_broadPhase->removeIndex(i);
        m_broadPhase->swapIndices(i, last);
        m_proxies.swapAt(i, last);
        // Records the new index of the member that moved. When the removed proxy is itself the
        // last one, this line touches that proxy, which is why its space is reset only afterwards.
        m_proxies[i]->setSpace(this, static_cast<std::int32_t>(i));
        m_proxies.resize(last);
        proxy->setSpace(nullptr, -1);
        m_changed = true;
    }
    // Each set bit of the word stands for a listener slot that holds the proxy: a word of 5 means
    // slots 0 and 2.
    for (std::uint32_t slot = 0; slot < CCollisionPairListenerTable::kSlotCount; ++slot) {
        if ((proxy->listenerWord(CCollisionPairListenerTable::kWordListeners) >> slot) & 1u) {
            m_listeners->removeMember(slot, proxy);
        }
    }
    // Released last, since this may drop the final reference and the loop above still reads the
    // proxy.
    proxy->release();
}

bool CCollisionSpace::contains(const CCollisionProxy* proxy) const {
    SpaceMembershipGuard guard(m_membershipLock);
    return proxy != nullptr && indexOf(proxy) >= 0;
}

// Drops every member and its reference, and releases the job queues, whose records hold pointers
// to proxies. The listener table is emptied before the references go.
void CCollisionSpace::clear() {
    SpaceMembershipGuard guard(m_membershipLock);
    if (m_listeners != nullptr) m_listeners->clear();
    // The moved list still names the members: empty it while they are alive.
    if (m_broadPhase != nullptr) m_broadPhase->endPass(true);
    const std::uint32_t count = m_proxies.size();
    for (std::uint32_t i = 0; i < count; ++i) {
        CCollisionProxy* proxy = m_proxies[i];
        proxy->setSpace(nullptr, -1);
        proxy->release();
    }
    m_proxies.resize(0);
    m_changed = true;
    m_pairJobs.release();
    m_contactJobs.release();
}

// addToSpace gives no result that is used here, so success is found by looking the proxy up again.
// A character whose proxy is already a member is refused.
bool CCollisionSpace::addCharacter(CCollisionCharacter* character) {
    if (character == nullptr || character->proxy() == nullptr) return false;
    if (contains(character->proxy())) return false;
    character->addToSpace(this);
    return contains(character->proxy());
}

void CCollisionSpace::removeCharacter(CCollisionCharacter* character) {
    if (character == nullptr) return;
    character->removeFromSpace(this);
}

// The visitor ends the walk by returning 0. It runs with the membership lock held.
void CCollisionSpace::forEachProxy(ICollisionProxyPredicate& visitor) {
    SpaceMembershipGuard guard(m_membershipLock);
    for (std::uint32_t i = 0; i < m_proxies.size(); ++i) {
        if (visitor.accept(m_proxies[i]) == 0) break;
    }
}

void CCollisionSpace::setAllDirty(bool flag) {
    for (std::uint32_t i = 0; i < m_proxies.size(); ++i) m_proxies[i]->setDirty(flag);
}

// A negative index, such as the -1 given to a proxy outside a space, is ignored, as is one past
// the end.
void CCollisionSpace::queueProxy(std::int32_t index) {
    if (index < 0 || m_broadPhase == nullptr) return;
    CCollisionProxy* proxy = proxyAt(static_cast<std::uint32_t>(index));
    if (proxy != nullptr) m_broadPhase->appendMoved(proxy);
}

bool CCollisionSpace::enterListener(std::uint32_t slot, CCollisionProxy* proxy, bool throughMaskB,
                                    bool modeAll, bool exclusive) {
    return m_listeners->enterProxy(slot, proxy, throughMaskB, modeAll, exclusive);
}

bool CCollisionSpace::leaveListener(std::uint32_t slot, CCollisionProxy* proxy) {
    return m_listeners->removeMember(slot, proxy);
}

// ---------------------------------------------------------------- callbacks

bool CCollisionSpace::setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                                  CollisionCallback* callback) {
    if (kind > 1) return false;
    SpaceSpinGuard guard(m_passLock);
    CCollisionArray<SCollisionCallbackEntry>& entries =
        kind == 0 ? m_pairCallbacks : m_narrowCallbacks;
    const SCollisionCallbackEntry entry{callback, mode, group, 1u << (group % 32)};
    for (SCollisionCallbackEntry& e : entries) {
        if ((e.group & 0xFFFFu) == (group & 0xFFFFu)) {
            e = entry;
            return true;
        }
    }
    if (entries.size() == entries.capacity() && !entries.reserve(entries.size() + kCallbackGrowth))
        return false;
    return entries.append(entry);
}

// An unknown group yields a default-constructed entry, not an error. Unlike setCallback, any kind
// other than 0 reads the narrow list.
SCollisionCallbackEntry CCollisionSpace::callback(std::uint32_t group, std::uint32_t kind) const {
    const CCollisionArray<SCollisionCallbackEntry>& entries =
        kind == 0 ? m_pairCallbacks : m_narrowCallbacks;
    for (const SCollisionCallbackEntry& e : entries) {
        if ((e.group & 0xFFFFu) == (group & 0xFFFFu)) return e;
    }
    return SCollisionCallbackEntry{};
}

// Merges requests for the current pair. Anything replaces the undecided -1, kind 1 replaces 0, and
// 3 replaces whatever is there. Requests of 0, 1 and 0 in turn therefore leave 1. The whole pair
// is copied, so its user value also reaches the job.
void CCollisionSpace::setPairTest(const CCollisionBpPair& pair) {
    SpaceSpinGuard guard(m_currentLock);
    const std::int32_t now = m_current.testKind;
    if (now == -1 || (now == 0 && pair.testKind == 1) || pair.testKind == 3) m_current = pair;
}

CCollisionBpPair CCollisionSpace::currentPair() const {
    SpaceSpinGuard guard(m_currentLock);
    return m_current;
}

// Decides whether an entry applies, from its class bit in both proxies: mode 0 needs both, mode 1
// at least one, mode 2 exactly one. With groupBit 4 and class bits 6 and 1, only the first proxy
// matches, so modes 1 and 2 select the pair and mode 0 doesn't. Other modes and a null callback
// select nothing.
bool CCollisionSpace::selects(const SCollisionCallbackEntry& entry, const CCollisionProxy& a,
                              const CCollisionProxy& b) const {
    if (entry.callback == nullptr) return false;
    const bool inA = (a.getClassBits() & entry.groupBit) != 0;
    const bool inB = (b.getClassBits() & entry.groupBit) != 0;
    switch (entry.mode) {
        case 0:
            return inA && inB;
        case 1:
            return inA || inB;
        case 2:
            return inA != inB;
        default:
            return false;
    }
}

// ---------------------------------------------------------------- passes

bool CCollisionSpace::update(bool allowParallel, IStandardTaskQueue* queue) {
    if (m_broadPhase == nullptr) return false;
    SpaceMembershipGuard guard(m_membershipLock);
    const CCollisionWorld* world = getCollisionWorld();
    m_broadPhase->setParallel(world != nullptr && world->isParallel() && allowParallel);
    const bool ok = m_broadPhase->update(queue);
    m_changed = false;
    return ok;
}

// Accepts kinds 0 and 1 only, the two that have a pair job. The shape kinds of both proxies go
// along in the descriptor.
bool CCollisionSpace::queuePairJob(const CCollisionBpPair& pair) {
    if ((pair.testKind != 0 && pair.testKind != 1) || pair.a == nullptr || pair.b == nullptr)
        return false;
    SCollisionPairJob job;
    job.input = S_CE_BNP_INPUT{pair.a, pair.b, pair.user, pair.testKind};
    const SParallelJobDesc desc{&job,
                                pair.testKind == 0 ? &spaceOverlapJob : &spacePenetrationJob,
                                static_cast<std::uint32_t>(pair.a->getShapeKind()),
                                static_cast<std::uint32_t>(pair.b->getShapeKind()),
                                m_settings.jobCapacity,
                                m_settings.jobGrowth};
    return m_pairJobs.push(desc, 1.0f);
}

// Unlike queuePairJob, this takes any testKind and passes it on in the input without acting on it.
bool CCollisionSpace::queueContactJob(const CCollisionBpPair& pair) {
    if (pair.a == nullptr || pair.b == nullptr) return false;
    SCollisionContactJob job;
    job.input = S_CE_BNP_INPUT{pair.a, pair.b, pair.user, pair.testKind};
    const SParallelJobDesc desc{&job,
                                &spaceContactJob,
                                static_cast<std::uint32_t>(pair.a->getShapeKind()),
                                static_cast<std::uint32_t>(pair.b->getShapeKind()),
                                m_settings.jobCapacity,
                                m_settings.jobGrowth};
    return m_contactJobs.push(desc, 1.0f);
}

// Takes one candidate from the broad phase through exclusion, the pair callbacks and the choice of
// a test. The word packs two member indices: 0x00050002 gives a = member 2 and b = member 5.
void CCollisionSpace::handlePair(std::uint32_t word, bool& ok) {
    CCollisionProxy* a = proxyAt(word & 0xFFFFu);
    CCollisionProxy* b = proxyAt(word >> 16);
    if (a == nullptr || b == nullptr) return;
    {
        // Resets the shared pair to undecided before the callbacks run. The lock is held only for
        // this block because setPairTest and currentPair take the same one.
        SpaceSpinGuard current(m_currentLock);
        m_current.a = a;
        m_current.b = b;
        m_current.testKind = -1;
    }
    if (isCollisionPairExcluded(*a, *b)) return;
    bool accept = true;
    for (const SCollisionCallbackEntry& entry : m_pairCallbacks) {
        if (!selects(entry, *a, *b)) continue;
        CCollisionBpPair shown{a, b, 0, -1};
        // One 0 is enough to reject, but the loop goes on, so later callbacks still see the pair.
        if (gp::callFunctionoid(*entry.callback, &shown) == 0) accept = false;
    }
    // Picks up what setPairTest may have stored meanwhile. A stored kind outweighs a rejection;
    // only a pair that is both rejected and undecided is dropped. An accepted pair with no kind
    // gets 1, the penetration test.
    CCollisionBpPair pair = currentPair();
    if (m_pairCallbacks.empty() || accept) {
        if (pair.testKind == -1) pair.testKind = 1;
    } else if (pair.testKind == -1) {
        return;
    }
    {
        SpaceSpinGuard current(m_currentLock);
        m_current.testKind = pair.testKind;
    }
    // Queueing stands on the left of && so that it still happens after an earlier failure. Other
    // kinds, such as 3, queue no pair job here.
    if (pair.testKind == 0 || pair.testKind == 1) ok = queuePairJob(pair) && ok;
}

// A full pass: broad phase, pair callbacks, then the queued jobs. Results stay in the records
// until dispatchResults reads them. Returns false if the broad phase or the queueing of any pair
// failed, though the jobs already queued are run even then.
bool CCollisionSpace::runPass(bool parallelFirst, bool parallelSecond, bool parallelBroadPhase,
                              bool clearQueues, IStandardTaskQueue* queue) {
    if (m_broadPhase == nullptr) return false;
    const CCollisionWorld* world = getCollisionWorld();
    // Without a world in parallel mode, all three requests for parallel work are overridden.
    if (world == nullptr || !world->isParallel()) {
        parallelFirst = parallelSecond = parallelBroadPhase = false;
    }
    SpaceSpinGuard guard(m_passLock);
    m_broadPhase->setParallel(parallelBroadPhase);
    const bool found = m_broadPhase->update(queue);
    m_changed = false;
    // With clearQueues false, jobs queued before this call stay in the queues.
    if (clearQueues) {
        m_pairJobs.clear();
        m_contactJobs.clear();
    }
    bool ok = found;
    if (found) {
        m_broadPhase->endPass(true);
        for (std::uint32_t cell = 0; cell < CCollisionBroadPhase::kCellCount; ++cell) {
            const std::uint32_t* words = m_broadPhase->pairs(cell);
            const std::uint32_t n = m_broadPhase->pairCount(cell);
            for (std::uint32_t k = 0; k < n; ++k) handlePair(words[k], ok);
        }
    }
    // Contact jobs run before pair jobs, so the flags are listed in reverse: parallelSecond
    // belongs to the contacts and parallelFirst to the pairs.
    CParallelTaskRunner* runners[2] = {&m_contactJobs, &m_pairJobs};
    const bool parallel[2] = {parallelSecond, parallelFirst};
    for (int r = 0; r < 2; ++r) {
        if (!parallel[r]) {
            runners[r]->runSerial();
        } else if (queue != nullptr) {
            // The caller's task queue is used only when parallel work was asked for; a serial
            // runner ignores it.
            runners[r]->runOnQueue(queue);
        } else {
            runners[r]->runParallel();
        }
        runners[r]->resetCursor();
    }
    return ok;
}

// Listeners come first: if onPair returns true, the narrow callbacks are not called for this
// result. Their return values are ignored, and output points to a pair or a contact output,
// depending on the queue the record came from.
void CCollisionSpace::dispatchJob(const S_CE_BNP_INPUT& input, const void* output,
                                  std::uint32_t hit) {
    if (hit == 0) return;
    if (m_listeners->listenerCount() != 0 && m_listeners->onPair(input.a, input.b, output)) return;
    for (const SCollisionCallbackEntry& entry : m_narrowCallbacks) {
        if (!selects(entry, *input.a, *input.b)) continue;
        static_cast<void>(gp::callFunctionoid(*entry.callback, &input, output));
    }
}

// Hands out the results, pair jobs before contact jobs, within one listener frame. It holds the
// same lock as runPass, so it can't read records while a pass is filling them. The cursors are
// rewound but the queues are not cleared, so the records remain afterwards.
bool CCollisionSpace::dispatchResults() {
    SpaceSpinGuard guard(m_passLock);
    m_listeners->beginFrame();
    m_pairJobs.resetCursor();
    while (void* record = m_pairJobs.next()) {
        const auto* job = static_cast<const SCollisionPairJob*>(record);
        dispatchJob(job->input, &job->output, job->output.hit);
    }
    m_contactJobs.resetCursor();
    while (void* record = m_contactJobs.next()) {
        const auto* job = static_cast<const SCollisionContactJob*>(record);
        dispatchJob(job->input, &job->output, job->output.touching);
    }
    m_listeners->endFrame();
    return true;
}

}  // namespace mgfx
