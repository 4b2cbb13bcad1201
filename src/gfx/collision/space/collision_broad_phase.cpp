// The broad phase: its block, the moved list, the pass in its three forms and the cell sweeps.
#include "gfx/collision/space/collision_broad_phase.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "gfx/collision/pair/shape_pair_dispatch.h"
#include "gfx/collision/ray/collision_ray.h"
#include "gfx/collision/space/collision_space_desc.h"
#include "gfx/collision/world/collision_bit_array.h"
#include "gfx/collision/world/collision_sort.h"
#include "gfx/collision/world/collision_world.h"
#include "system/mgfx/allocator.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace mgfx {
namespace {

// Used for each allocation made here. The block's parts also start at multiples of 16 bytes, so
// one aligned base keeps all of them aligned.
constexpr std::size_t kBroadPhaseAlignment = 16;
// castRay's margin: an origin this far or farther beyond a grid face counts as outside the grid.
constexpr float kCollisionBroadPhaseTolerance = 0.0011920929f;
constexpr std::uint32_t kBroadPhaseNoHole = 0xFFFFFFFFu;

// Lets a spinning thread ease off between tries in the scratch pool's take(). On targets other
// than x86 it does nothing and the loop just spins.
void broadPhasePause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Inverted bounds, the neutral start for widening: the first finite box replaces both corners.
// They also pass broadPhaseInside against any grid, so a pass in which nothing moved does not
// force a grid rebuild.
SCollisionAABB broadPhaseEmptyBounds() {
    SCollisionAABB b;
    b.max = Vector4{-FLT_MAX, -FLT_MAX, -FLT_MAX, 0.0f};
    b.min = Vector4{FLT_MAX, FLT_MAX, FLT_MAX, 0.0f};
    return b;
}

// Componentwise; a NaN never widens.
void broadPhaseWiden(SCollisionAABB& u, const float* upper, const float* lower) {
    float* mx = u.max.data();
    float* mn = u.min.data();
    for (int a = 0; a < 3; ++a) {
        if (upper[a] > mx[a]) mx[a] = upper[a];
        if (lower[a] < mn[a]) mn[a] = lower[a];
    }
}

void broadPhaseWiden(SCollisionAABB& u, const SCollisionAABB& b) {
    broadPhaseWiden(u, b.max.data(), b.min.data());
}

// inner.upper <= outer.upper and inner.lower >= outer.lower on every axis.
bool broadPhaseInside(const SCollisionAABB& inner, const SCollisionAABB& outer) {
    // The comparisons are negated so that a NaN on either side gives false rather than slipping
    // through.
    for (int a = 0; a < 3; ++a) {
        if (!(inner.max.data()[a] <= outer.max.data()[a])) return false;
        if (!(inner.min.data()[a] >= outer.min.data()[a])) return false;
    }
    return true;
}

// outer.upper > inner.upper and outer.lower < inner.lower on every axis.
bool broadPhaseEncloses(const SCollisionAABB& outer, const SCollisionAABB& inner) {
    // Strict on purpose: update uses this to ask whether removed boxes lay wholly within the grid.
    // A removed box that reached a grid face may have been the one that set it, so equality has to
    // fail.
    for (int a = 0; a < 3; ++a) {
        if (!(outer.max.data()[a] > inner.max.data()[a])) return false;
        if (!(outer.min.data()[a] < inner.min.data()[a])) return false;
    }
    return true;
}

bool broadPhaseRecordMeetsBox(const SCollisionBoxRecord& r, const float* upper,
                              const float* lower) {
    // Strict on both sides, so a box ending at 5 does not meet one starting at 5. An unstored
    // record has FLT_MAX as its lower bound and so meets no finite box.
    for (int a = 0; a < 3; ++a) {
        if (!(r.lower[a] < upper[a] && lower[a] < r.upper[a])) return false;
    }
    return true;
}

// The changed flag is what the sweeps use to tell moved boxes from resting ones. A proxy whose
// bounds cannot be stored gets 0, so it takes part in no pair; endPass clears the flag of the
// others.
bool broadPhaseRefresh(SCollisionBoxRecord& record, const CCollisionProxy& proxy) {
    SCollisionAABB box;
    proxy.computeBounds(box);
    const bool stored = record.store(box);
    record.changed = stored ? 1 : 0;
    return stored;
}

// Rounds up to a multiple of 16: 20 becomes 32, and 32 stays 32.
std::size_t broadPhaseRound16(std::size_t bytes) { return (bytes + 15) / 16 * 16; }

// Offsets of the parts of a block for a capacity.
struct SBroadPhaseLayout {
    std::size_t records;
    std::size_t bits;
    std::size_t bins;
    std::size_t moved;
    std::size_t holes;
    std::size_t scratch;
    std::size_t total;
    std::uint32_t wordStride;
};

// Computes offsets only and touches no memory. reserve uses them to cut up a single allocation, so
// a part added here must also be set, and carried over where needed, in reserve.
SBroadPhaseLayout broadPhaseLayout(std::uint32_t capacity, std::uint32_t sets, bool parallel) {
    SBroadPhaseLayout l{};
    const std::size_t c = capacity;
    std::size_t at = 0;
    l.records = at;
    at += broadPhaseRound16(c * sizeof(SCollisionBoxRecord));
    // Whole words, 16 bytes a set.
    l.wordStride = static_cast<std::uint32_t>((std::uint64_t{capacity} + 31u) / 32u + 3u) / 4u * 4u;
    // The stride is rounded up to four words: a capacity of 100 needs 4 words and gets 4, while
    // 130 needs 5 and gets 8.
    l.bits = at;
    at += std::size_t{sets} * l.wordStride * sizeof(std::uint32_t);
    // Each bin has a row of full capacity. One pass puts an index into a given bin at most once,
    // so fillBin needs no bounds check.
    l.bins = at;
    at += broadPhaseRound16(CCollisionBroadPhase::kBinCount * c * sizeof(SCollisionBinEntry));
    l.moved = at;
    at += broadPhaseRound16(c * sizeof(CCollisionProxy*));
    l.holes = at;
    at += broadPhaseRound16(c * sizeof(std::uint32_t));
    // One row of full capacity per cell, present only for a parallel world. The OpenMP sweeps use
    // it as rows, while the queue sweeps cut the same memory into pool blocks.
    l.scratch = at;
    if (parallel) {
        at += broadPhaseRound16(CCollisionBroadPhase::kCellCount * c * sizeof(SCollisionBinEntry));
    }
    l.total = at;
    return l;
}

// visit(i) for every set bit below n, lowest first; runs of set bits are taken together.
template <class Visitor>
void broadPhaseForEachBit(const std::uint32_t* words, std::uint32_t n, Visitor&& visit) {
    // The word is copied before its bits are visited, and the visitor stops the whole walk by
    // returning false.
    const std::uint32_t count = (n + 31u) / 32u;
    for (std::uint32_t w = 0; w < count; ++w) {
        std::uint32_t bits = words[w];
        // Drops bits at or past n in the last word: with n = 40 the second word keeps its low 8
        // bits. When n is a multiple of 32 the last word is used whole.
        if (w + 1 == count && (n & 31u) != 0) bits &= (1u << (n & 31u)) - 1u;
        while (bits != 0) {
            // For the bits 01110100 the first round finds low = 2 and run = 1 and visits 2; the
            // next finds low = 4 and run = 3 and visits 4, 5 and 6.
            const int low = std::countr_zero(bits);
            const int run = std::countr_one(bits >> low);
            const std::uint32_t base = w * 32u + static_cast<std::uint32_t>(low);
            for (int k = 0; k < run; ++k) {
                if (!visit(base + static_cast<std::uint32_t>(k))) return;
            }
            // A run reaching bit 31 ends the word, so it is handled apart. A full word has run =
            // 32, and shifting a 32-bit value by 32 is undefined.
            bits = low + run >= 32 ? 0u : bits & ~(((1u << run) - 1u) << low);
        }
    }
}

// The eight bin bounds over [lo, hi] from the mean and deviation (empty unless lo < mu < hi).
void broadPhaseBins(float* out, float lo, float hi, float mu, float sigma) {
    // Bins are narrow near the mean, where box centres crowd, and wide at the ends. For lo = 0, hi
    // = 10, mu = 5 and sigma = 2 the bounds are 0, 2.7, 3.66, 4.36, 5, 5.64, 6.34, 7.3 and 10.
    const float a = mu - lo;
    const float b = hi - mu;
    float e[3];
    float f[3];
    if (a > 1.15f * sigma) {
        e[0] = a - 1.15f * sigma;
        e[1] = a - 0.67f * sigma;
        e[2] = a - 0.32f * sigma;
    } else {
        // With a deviation too large for this side, the offsets would fall outside the range, so
        // the side is cut into quarters instead. With lo = 0, mu = 5 and sigma = 5 the inner
        // bounds are 1.25, 2.5 and 3.75. Either way the bounds stay in rising order, which
        // fillBin's early break relies on.
        const float q = a * 0.25f;
        e[0] = q;
        e[1] = 2.0f * q;
        e[2] = 3.0f * q;
    }
    if (b > 1.15f * sigma) {
        f[0] = a + 0.32f * sigma;
        f[1] = a + 0.67f * sigma;
        f[2] = a + 1.15f * sigma;
    } else {
        const float q = b * 0.25f;
        f[0] = a + q;
        f[1] = a + 2.0f * q;
        f[2] = a + 3.0f * q;
    }
    out[0] = lo;
    out[1] = lo + e[0];
    out[2] = lo + e[1];
    out[3] = lo + e[2];
    out[4] = lo + a;
    out[5] = lo + f[0];
    out[6] = lo + f[1];
    out[7] = lo + f[2];
    out[8] = hi;  // the last bin ends exactly at the moved bounds
}

void broadPhaseSubBins(float* out, float lo, float hi, float mu, float sigma) {
    // The same scheme with four parts and one cut on each side of the mean. For lo = 0, hi = 10,
    // mu = 5 and sigma = 2 the bounds are 0, 3.66, 5, 6.34 and 10; a side shorter than 0.67 sigma
    // is halved.
    const float a = mu - lo;
    const float b = hi - mu;
    const float c0 = a > 0.67f * sigma ? a - 0.67f * sigma : a * 0.5f;
    const float r = b > 0.67f * sigma ? 0.67f * sigma : b * 0.5f;
    out[0] = lo;
    out[1] = lo + c0;
    out[2] = lo + a;
    out[3] = lo + a + r;
    out[4] = hi;
}

}  // namespace

// A zero mask accepts every group. Otherwise mode 0 makes the mask a list of groups to leave out,
// and any other mode a list of groups to let in: group 2 with mask 6 fails in mode 0 and passes in
// mode 1.
bool passesCollisionGroupFilter(std::uint32_t group, std::uint32_t mask, std::uint8_t mode) {
    if (mask == 0) return true;
    const bool meets = (group & mask) != 0;
    return mode == 0 ? !meets : meets;
}

// Writes either all six bounds or the unstored marker, never a mix. FLT_MAX is refused as a
// coordinate because it is that marker, and isStored looks only at upper[0] to find it.
bool SCollisionBoxRecord::store(const SCollisionAABB& box) {
    const float values[6] = {box.max.x, box.max.y, box.max.z, box.min.x, box.min.y, box.min.z};
    for (float v : values) {
        if (!std::isfinite(v) || v == FLT_MAX) {
            for (int a = 0; a < 3; ++a) upper[a] = lower[a] = FLT_MAX;
            return false;
        }
    }
    for (int a = 0; a < 3; ++a) {
        upper[a] = values[a];
        lower[a] = values[3 + a];
    }
    return true;
}

bool SCollisionBoxRecord::isStored() const { return upper[0] != FLT_MAX; }

// ---- scratch pool

void CCollisionScratchPool::reset(void* base, std::size_t blockBytes) {
    // Builds a free list inside the blocks themselves: the first four bytes of each free block
    // hold the index of the next. The last block names kBlockCount, which is no block, but take()
    // checks the count first and never follows it. The memory at base must hold kBlockCount blocks
    // of blockBytes each.
    m_lock.lock();
    m_base = static_cast<unsigned char*>(base);
    m_blockBytes = blockBytes;
    for (std::uint32_t k = 0; k < kBlockCount; ++k) {
        const std::uint32_t next = k + 1;
        std::memcpy(block(k), &next, sizeof(next));
    }
    m_firstFree = 0;
    m_freeCount.store(kBlockCount, std::memory_order_release);
    m_lock.unlock();
}

// Waits until a block is free instead of failing, so each taken block has to come back through
// give(). The count is read under the lock, which keeps it in step with m_firstFree.
void* CCollisionScratchPool::take() {
    for (;;) {
        m_lock.lock();
        if (m_freeCount.load(std::memory_order_relaxed) != 0) {
            unsigned char* taken = block(m_firstFree);
            std::memcpy(&m_firstFree, taken, sizeof(m_firstFree));
            m_freeCount.fetch_sub(1, std::memory_order_acq_rel);
            m_lock.unlock();
            return taken;
        }
        // The lock is dropped before pausing; otherwise no thread could return the block this one
        // is waiting for.
        m_lock.unlock();
        broadPhasePause();
    }
}

// The index is worked out from the address, so the pointer must be exactly the one take()
// returned. The link overwrites the first bytes of the block, so its contents are lost from here
// on.
void CCollisionScratchPool::give(void* taken) {
    auto* bytes = static_cast<unsigned char*>(taken);
    m_lock.lock();
    std::memcpy(bytes, &m_firstFree, sizeof(m_firstFree));
    m_firstFree =
        static_cast<std::uint32_t>(static_cast<std::size_t>(bytes - m_base) / m_blockBytes);
    m_freeCount.fetch_add(1, std::memory_order_acq_rel);
    m_lock.unlock();
}

// ---- tasks

void CCollisionBoundsTask::run() {
    // The task gathers into a local and writes its own result slot once at the end, so tasks
    // running side by side share no bounds.
    SCollisionAABB u = broadPhaseEmptyBounds();
    m_owner->refreshMoved(m_first, m_last, u);
    *m_result = u;
}

void CCollisionSlabTask::run() {
    // A rebuilt grid moves the slab borders, so every record has to be marked again; otherwise
    // only the moved ones are.
    if (m_full) {
        m_owner->rebuildSlabs(m_secondary);
    } else {
        m_owner->updateSlabs(m_secondary);
    }
}

void CCollisionCellTask::run() { m_owner->sweepCellTask(m_cell); }

// ---- set-up and storage

void CCollisionBroadPhase::initialize(IMemoryAllocator* allocator,
                                      const CCollisionArray<CCollisionProxy*>* proxies,
                                      const S_COLLISION_SPACE_DESC& settings) {
    // Must come before the slab counts change: they decide how the block is laid out, and an old
    // block read with new counts would give the wrong bit sets.
    release();
    m_passAllocator = allocator;
    m_blockAllocator =
        settings.broadPhaseAllocator != nullptr ? settings.broadPhaseAllocator : allocator;
    m_proxies = proxies;
    m_slabCount[0] = std::clamp<std::uint32_t>(settings.primarySlabs, 1, kMaxSlabs);
    // The secondary axis never gets more slabs than the primary one, which computeGrid puts on the
    // wider side of the grid.
    m_slabCount[1] =
        std::min(std::clamp<std::uint32_t>(settings.secondarySlabs, 1, kMaxSlabs), m_slabCount[0]);
    m_grid = broadPhaseEmptyBounds();
    m_movedBounds = broadPhaseEmptyBounds();
    m_removedBounds = broadPhaseEmptyBounds();
    m_slabWidth[0] = m_slabWidth[1] = 0.0f;
    m_axis[0] = 0;
    m_axis[1] = 2;
    for (std::uint32_t b = 0; b < kBinCount; ++b) {
        m_binLo[b] = FLT_MAX;
        m_binHi[b] = -FLT_MAX;
        m_binCount[b] = 0;
    }
    for (std::uint32_t s = 0; s < kSubBinCount; ++s) {
        m_subLo[s] = FLT_MAX;
        m_subHi[s] = -FLT_MAX;
    }
    const CCollisionWorld* world = getCollisionWorld();
    // Read once here, because reserve uses it to decide whether the block includes the parallel
    // scratch. Without that scratch, update takes the serial path.
    m_worldParallel = world != nullptr && world->isParallel();
    m_parallel = m_worldParallel;
#ifdef _OPENMP
    m_threads = static_cast<std::uint32_t>(std::max(1, omp_get_num_procs()));
#else
    m_threads = 1;
#endif
    m_rebuilds = 0;
}

// Only grows. The new block is filled from the old one before the old one is freed, so a failed
// allocation returns false and leaves the present state usable.
bool CCollisionBroadPhase::reserve(std::uint32_t capacity) {
    if (capacity <= m_capacity) return true;
    IMemoryAllocator* allocator = m_blockAllocator != nullptr  ? m_blockAllocator
                                  : m_passAllocator != nullptr ? m_passAllocator
                                                               : getCollisionAllocator();
    if (allocator == nullptr) return false;
    // The two extra sets are candidate sets: update fills number 0, and queries use number 1 when
    // the caller brings no set of its own.
    const std::uint32_t sets = m_slabCount[0] + m_slabCount[1] + 2;
    const SBroadPhaseLayout l = broadPhaseLayout(capacity, sets, m_worldParallel);
    const S_ALLOCATION_INFO info{kAllocationTag, 0};
    auto* base = static_cast<unsigned char*>(
        allocator->allocateAligned(l.total, kBroadPhaseAlignment, &info));
    if (base == nullptr) return false;

    auto* records = reinterpret_cast<SCollisionBoxRecord*>(base + l.records);
    for (std::uint32_t i = 0; i < capacity; ++i) {
        if (i < m_capacity) {
            records[i] = m_records[i];
        } else {
            // Indices not seen before start as unstored, so they stay out of slabs, bins and
            // queries until their first refresh.
            for (int a = 0; a < 3; ++a) records[i].upper[a] = records[i].lower[a] = FLT_MAX;
            records[i].changed = 0;
        }
    }
    auto* bits = reinterpret_cast<std::uint32_t*>(base + l.bits);
    std::memset(bits, 0, std::size_t{sets} * l.wordStride * sizeof(std::uint32_t));
    if (m_bits != nullptr) {
        // Old and new strides can differ, so the slab sets are copied one at a time. The candidate
        // sets are not copied, since they are built afresh before each use.
        const std::uint32_t words = std::min((m_count + 31u) / 32u, m_wordStride);
        for (std::uint32_t set = 0; set < m_slabCount[0] + m_slabCount[1]; ++set) {
            std::memcpy(bits + std::size_t{set} * l.wordStride, slabWords(set),
                        words * sizeof(std::uint32_t));
        }
    }
    auto* moved = reinterpret_cast<CCollisionProxy**>(base + l.moved);
    auto* holes = reinterpret_cast<std::uint32_t*>(base + l.holes);
    // The clamped count: entries that did not fit were never written. The overflow flag is left
    // set, so the next update collects the dirty members again.
    const std::uint32_t movedKept = movedCount();
    if (movedKept != 0) std::memcpy(moved, m_moved, movedKept * sizeof(CCollisionProxy*));
    if (m_holeCount != 0) std::memcpy(holes, m_holes, m_holeCount * sizeof(std::uint32_t));

    if (m_block != nullptr && m_blockOwner != nullptr) m_blockOwner->free(m_block);
    m_block = base;
    m_blockOwner = allocator;
    m_records = records;
    m_bits = bits;
    m_wordStride = l.wordStride;
    m_bins = reinterpret_cast<SCollisionBinEntry*>(base + l.bins);
    m_moved = moved;
    m_movedCount.store(movedKept, std::memory_order_release);
    m_holes = holes;
    m_parallelScratch =
        m_worldParallel ? reinterpret_cast<SCollisionBinEntry*>(base + l.scratch) : nullptr;
    m_capacity = capacity;
    return true;
}

void CCollisionBroadPhase::release() {
    // Freed through the allocator that supplied it, which may differ from the one a later reserve
    // would choose.
    if (m_block != nullptr && m_blockOwner != nullptr) m_blockOwner->free(m_block);
    m_block = nullptr;
    m_blockOwner = nullptr;
    m_records = nullptr;
    m_bits = nullptr;
    m_wordStride = 0;
    m_bins = nullptr;
    m_moved = nullptr;
    m_holes = nullptr;
    m_parallelScratch = nullptr;
    m_movedCount.store(0, std::memory_order_release);
    m_movedOverflow.store(false, std::memory_order_release);
    m_holeCount = 0;
    m_capacity = 0;
    m_count = 0;
    for (auto& list : m_pairs) list.release();
}

// ---- the moved list

std::uint32_t CCollisionBroadPhase::movedCount() const {
    // The raw counter keeps rising after the list is full, so loops over m_moved must use this
    // clamped value.
    return std::min(m_movedCount.load(std::memory_order_acquire), m_capacity);
}

void CCollisionBroadPhase::addMoved(CCollisionProxy* proxy) {
    // Fills the slot freed last before growing the list. This path changes m_holeCount without a
    // lock, so it needs one caller at a time.
    if (m_holeCount != 0 && m_holes[m_holeCount - 1] != kBroadPhaseNoHole) {
        const std::uint32_t slot = m_holes[--m_holeCount];
        if (slot < movedCount()) {
            m_moved[slot] = proxy;
            return;
        }
    }
    appendMoved(proxy);
}

void CCollisionBroadPhase::appendMoved(CCollisionProxy* proxy) {
    // The atomic increment gives each caller a slot of its own. An entry past the capacity is not
    // stored; the flag makes the next update find it by its dirty mark, so the proxy must be
    // marked dirty.
    const std::uint32_t slot = m_movedCount.fetch_add(1, std::memory_order_acq_rel);
    if (slot < m_capacity) {
        m_moved[slot] = proxy;
    } else {
        m_movedOverflow.store(true, std::memory_order_release);
    }
}

// Must run while the proxy still stands at this index in the member array, since it is looked up
// there.
void CCollisionBroadPhase::removeIndex(std::uint32_t index) {
    if (m_proxies == nullptr || index >= m_proxies->size()) return;
    CCollisionProxy* proxy = (*m_proxies)[index];
    if (proxy == nullptr) return;
    if (proxy->isDirty()) {
        const std::uint32_t count = movedCount();
        for (std::uint32_t slot = 0; slot < count; ++slot) {
            if (m_moved[slot] != proxy) continue;
            // The slot is blanked, not closed up, so the other slots keep their places. Readers of
            // the list skip null entries, and the slot number is kept as a hole for addMoved.
            m_moved[slot] = nullptr;
            if (m_holeCount < m_capacity) m_holes[m_holeCount++] = slot;
            break;
        }
    }
    SCollisionAABB box;
    proxy->computeBounds(box);
    // update compares these gathered bounds with the grid to decide whether the removal may let
    // the grid shrink.
    broadPhaseWiden(m_removedBounds, box);
}

void CCollisionBroadPhase::swapIndices(std::uint32_t i, std::uint32_t j) {
    if (i >= m_count || j >= m_count || i == j) return;
    // Exchanges the two membership bits in each slab set; the boxes themselves are exchanged by
    // exchangeRecords, and bits and records must follow the same move. When the bits differ,
    // flipping both is the swap. Candidate sets are left alone because they are rebuilt before
    // use.
    for (std::uint32_t set = 0; set < m_slabCount[0] + m_slabCount[1]; ++set) {
        std::uint32_t* words = slabWords(set);
        const std::uint32_t bi = (words[i >> 5] >> (i & 31u)) & 1u;
        const std::uint32_t bj = (words[j >> 5] >> (j & 31u)) & 1u;
        if (bi == bj) continue;
        words[i >> 5] ^= 1u << (i & 31u);
        words[j >> 5] ^= 1u << (j & 31u);
    }
}

void CCollisionBroadPhase::exchangeRecords(std::uint32_t i, std::uint32_t j) {
    if (i >= m_count || j >= m_count) return;
    std::swap(m_records[i], m_records[j]);
}

void CCollisionBroadPhase::endPass(bool flag) {
    // Without the flag, the moved list, dirty marks and removed bounds all survive, so the next
    // update works through the same changes again.
    if (!flag) return;
    const std::uint32_t count = movedCount();
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        CCollisionProxy* proxy = m_moved[slot];
        if (proxy == nullptr) continue;
        const std::int32_t index = proxy->spaceIndex();
        if (index >= 0 && static_cast<std::uint32_t>(index) < m_capacity) {
            m_records[index].changed = 0;
        }
        // The mark is cleared together with the list. A proxy left dirty but unlisted would be
        // picked up only by paths that scan the members.
        proxy->setDirty(false);
    }
    m_movedCount.store(0, std::memory_order_release);
    m_holeCount = 0;
    m_removedBounds = broadPhaseEmptyBounds();
}

std::int32_t CCollisionBroadPhase::movedIndex(std::uint32_t slot) const {
    // Turns a slot into a member index, or -1 for an entry that no longer holds. The final
    // comparison catches a proxy whose stored index now belongs to another member.
    const CCollisionProxy* proxy = m_moved[slot];
    if (proxy == nullptr) return -1;
    const std::int32_t index = proxy->spaceIndex();
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_count) return -1;
    return (*m_proxies)[static_cast<std::uint32_t>(index)] == proxy ? index : -1;
}

// A full moved list lost entries: every dirty member is taken again.
void CCollisionBroadPhase::collectDirtyMembers() {
    // Needs m_count and the capacity to be current, which is why update calls it after reserve.
    // The capacity is then at least m_count, so every dirty member fits.
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < m_count && count < m_capacity; ++i) {
        CCollisionProxy* proxy = (*m_proxies)[i];
        if (proxy != nullptr && proxy->isDirty()) m_moved[count++] = proxy;
    }
    m_movedCount.store(count, std::memory_order_release);
    m_holeCount = 0;
    m_movedOverflow.store(false, std::memory_order_release);
}

// ---- box refresh

void CCollisionBroadPhase::refreshMoved(std::uint32_t first, std::uint32_t last,
                                        SCollisionAABB& u) {
    for (std::uint32_t slot = first; slot < last; ++slot) {
        // Stale and blank slots are skipped. A box that cannot be stored still marks its record as
        // unstored but does not widen the moved bounds.
        const std::int32_t index = movedIndex(slot);
        if (index < 0) continue;
        SCollisionBoxRecord& record = m_records[index];
        if (broadPhaseRefresh(record, *m_moved[slot]))
            broadPhaseWiden(u, record.upper, record.lower);
    }
}

void CCollisionBroadPhase::refreshDirtyRange(std::uint32_t first, std::uint32_t last,
                                             SCollisionAABB& u) {
    // Scans members by index instead of slots in the moved list. Two threads given separate index
    // ranges therefore never write the same record.
    for (std::uint32_t i = first; i < last; ++i) {
        const CCollisionProxy* proxy = (*m_proxies)[i];
        if (proxy == nullptr || !proxy->isDirty()) continue;
        SCollisionBoxRecord& record = m_records[i];
        if (broadPhaseRefresh(record, *proxy)) broadPhaseWiden(u, record.upper, record.lower);
    }
}

bool CCollisionBroadPhase::refreshBoundsOnQueue(IStandardTaskQueue* queue, SCollisionAABB& u) {
    const std::uint32_t m = movedCount();
    if (m == 0) return true;
    const std::uint32_t t = std::min(m, kMaxBoundsTasks);
    // Rounds up so that the tasks cover the whole list. With 5 entries and a limit of 4 tasks, q
    // is 2 and the ranges are 0-2, 2-4, 4-5 and an empty 5-5; the min calls below keep the last
    // ones within m.
    const std::uint32_t q = (m + kMaxBoundsTasks - 1) / kMaxBoundsTasks;
    IMemoryAllocator* allocator =
        m_passAllocator != nullptr ? m_passAllocator : getCollisionAllocator();
    if (allocator == nullptr) return false;
    const S_ALLOCATION_INFO info{kAllocationTag, 0};
    void* taskBlock =
        allocator->allocateAligned(t * sizeof(CCollisionBoundsTask), kBroadPhaseAlignment, &info);
    void* slotBlock =
        taskBlock == nullptr
            ? nullptr
            : allocator->allocateAligned(t * sizeof(SCollisionAABB), kBroadPhaseAlignment, &info);
    // Either allocation may fail. The first is given back, nothing has been queued yet, and update
    // reports a failed pass.
    if (slotBlock == nullptr) {
        if (taskBlock != nullptr) allocator->free(taskBlock);
        return false;
    }
    auto* tasks = static_cast<CCollisionBoundsTask*>(taskBlock);
    auto* slots = static_cast<SCollisionAABB*>(slotBlock);
    for (std::uint32_t k = 0; k < t; ++k) {
        const std::uint32_t first = std::min(k * q, m);
        const std::uint32_t last = std::min(first + q, m);
        slots[k] = broadPhaseEmptyBounds();
        new (&tasks[k]) CCollisionBoundsTask(this, first, last, &slots[k]);
    }
    queue->begin(t);
    for (std::uint32_t k = 0; k < t; ++k) queue->push(&tasks[k]);
    // The results are read and the tasks destroyed right after this call, so it must not return
    // before all of them have run.
    queue->flush();
    for (std::uint32_t k = 0; k < t; ++k) {
        broadPhaseWiden(u, slots[k]);
        tasks[k].~CCollisionBoundsTask();
    }
    allocator->free(slotBlock);
    allocator->free(taskBlock);
    return true;
}

// ---- grid and cells

float CCollisionBroadPhase::slabLower(int sel, std::uint32_t k) const {
    if (k == 0) return -FLT_MAX;  // the outer slabs reach past A
    // For a grid from 0 to 40 in four slabs the width is 10: slab 0 covers everything below 10,
    // slab 1 runs from 10 to 20, and slab 3 covers everything above 30.
    return m_grid.min.data()[m_axis[sel]] + static_cast<float>(k) * m_slabWidth[sel];
}

float CCollisionBroadPhase::slabUpper(int sel, std::uint32_t k) const {
    if (k + 1 >= m_slabCount[sel]) return FLT_MAX;
    return slabLower(sel, k + 1);
}

void CCollisionBroadPhase::computeGrid() {
    const float* hi = m_grid.max.data();
    const float* lo = m_grid.min.data();
    // Only x and z are ever split; y is left to the exact box tests. The wider one becomes
    // primary, and 2 - p gives the other.
    const std::uint32_t p = (hi[0] - lo[0]) >= (hi[2] - lo[2]) ? 0u : 2u;
    m_axis[0] = p;
    m_axis[1] = 2u - p;
    for (int sel = 0; sel < 2; ++sel) {
        const std::uint32_t a = m_axis[sel];
        // An empty grid gets width 0, which castRay treats as nothing to walk through.
        m_slabWidth[sel] =
            lo[a] <= hi[a] ? (hi[a] - lo[a]) / static_cast<float>(m_slabCount[sel]) : 0.0f;
    }
}

// Places the bins and sub-bins for this pass from the centres of the moved boxes. It reads the
// refreshed records and m_movedBounds, so update must set both first.
void CCollisionBroadPhase::computeCells() {
    float sum[3] = {0, 0, 0};
    float squares[3] = {0, 0, 0};
    std::uint32_t k = 0;
    const std::uint32_t count = movedCount();
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const std::int32_t index = movedIndex(slot);
        if (index < 0 || !m_records[index].isStored()) continue;
        const SCollisionBoxRecord& r = m_records[index];
        for (int a = 0; a < 3; ++a) {
            const float centre = (r.upper[a] + r.lower[a]) * 0.5f;
            sum[a] += centre;
            squares[a] += centre * centre;
        }
        ++k;
    }
    float mean[3] = {0, 0, 0};
    float deviation[3] = {0, 0, 0};
    if (k != 0) {
        for (int a = 0; a < 3; ++a) {
            mean[a] = sum[a] / static_cast<float>(k);
            // For centres 2, 4 and 6 the mean is 4 and the variance 56/3 - 16, about 2.67, giving
            // a deviation of about 1.63. Rounding can push the variance of nearly equal centres
            // below zero, hence the clamp before the square root.
            const float variance = squares[a] / static_cast<float>(k) - mean[a] * mean[a];
            deviation[a] = variance > 0.0f ? std::sqrt(variance) : 0.0f;
        }
    }
    const float* hi = m_movedBounds.max.data();
    const float* lo = m_movedBounds.min.data();
    // Chosen from the moved bounds and not from the grid, so the bin axis need not be the primary
    // slab axis. update maps one onto the other.
    m_binAxis = (hi[0] - lo[0]) >= (hi[2] - lo[2]) ? 0u : 2u;
    m_cellAxis = 2u - m_binAxis;
    const std::uint32_t d1 = m_binAxis;
    const std::uint32_t d2 = m_cellAxis;
    if (lo[d1] < mean[d1] && mean[d1] < hi[d1]) {
        float bounds[kBinCount + 1];
        broadPhaseBins(bounds, lo[d1], hi[d1], mean[d1], deviation[d1]);
        for (std::uint32_t b = 0; b < kBinCount; ++b) {
            m_binLo[b] = bounds[b];
            m_binHi[b] = bounds[b + 1];
        }
    } else {
        // The inverted ranges stand for no bins: fillBin stops at the first one. This is the case
        // when nothing moved, as the moved bounds are then themselves inverted.
        for (std::uint32_t b = 0; b < kBinCount; ++b) {
            m_binLo[b] = FLT_MAX;
            m_binHi[b] = -FLT_MAX;
        }
    }
    if (lo[d2] < mean[d2] && mean[d2] < hi[d2]) {
        float bounds[kSubBinCount + 1];
        broadPhaseSubBins(bounds, lo[d2], hi[d2], mean[d2], deviation[d2]);
        for (std::uint32_t s = 0; s < kSubBinCount; ++s) {
            m_subLo[s] = bounds[s];
            m_subHi[s] = bounds[s + 1];
        }
    } else {
        // Inverted in the same way, so both cell sweeps return at their lo <= hi test.
        for (std::uint32_t s = 0; s < kSubBinCount; ++s) {
            m_subLo[s] = FLT_MAX;
            m_subHi[s] = -FLT_MAX;
        }
    }
}

// ---- slab sets

bool CCollisionBroadPhase::slabBit(bool secondary, std::uint32_t slab, std::uint32_t index) const {
    const int sel = secondary ? 1 : 0;
    if (m_bits == nullptr || slab >= m_slabCount[sel] || index >= m_count) return false;
    const std::uint32_t* words = slabWords(firstSlabSet(secondary) + slab);
    return ((words[index >> 5] >> (index & 31u)) & 1u) != 0;
}

void CCollisionBroadPhase::markSlabs(bool secondary, std::uint32_t index) {
    const SCollisionBoxRecord& r = m_records[index];
    if (!r.isStored()) return;
    const int sel = secondary ? 1 : 0;
    const std::uint32_t axis = m_axis[sel];
    const std::uint32_t first = firstSlabSet(secondary);
    for (std::uint32_t k = 0; k < m_slabCount[sel]; ++k) {
        // A box is marked in each slab it reaches into: with slabs of width 10, one from 8 to 12
        // is marked in slabs 0 and 1. Bits are only added here, so a set can hold more than the
        // boxes now in its slab. Exact tests must follow any use of it.
        if (r.upper[axis] > slabLower(sel, k) && r.lower[axis] < slabUpper(sel, k)) {
            slabWords(first + k)[index >> 5] |= 1u << (index & 31u);
        }
    }
}

void CCollisionBroadPhase::rebuildSlabs(bool secondary) {
    for (std::uint32_t i = 0; i < m_count; ++i) markSlabs(secondary, i);
}

void CCollisionBroadPhase::updateSlabs(bool secondary) {
    const std::uint32_t count = movedCount();
    for (std::uint32_t slot = 0; slot < count; ++slot) {
        const std::int32_t index = movedIndex(slot);
        if (index >= 0) markSlabs(secondary, static_cast<std::uint32_t>(index));
    }
}

// Joins the sets of all slabs the range meets, on either axis, so the result is a superset and not
// an answer. An inverted range meets no slab, not even the unbounded outer ones, and leaves the
// set empty.
void CCollisionBroadPhase::buildCandidates(std::uint32_t* words, const float* loPS,
                                           const float* hiPS) const {
    const std::uint32_t count = (m_count + 31u) / 32u;
    std::memset(words, 0, count * sizeof(std::uint32_t));
    for (int sel = 0; sel < 2; ++sel) {
        const std::uint32_t first = firstSlabSet(sel == 1);
        for (std::uint32_t k = 0; k < m_slabCount[sel]; ++k) {
            if (!(slabLower(sel, k) < hiPS[sel] && loPS[sel] < slabUpper(sel, k))) continue;
            const std::uint32_t* slab = slabWords(first + k);
            for (std::uint32_t w = 0; w < count; ++w) words[w] |= slab[w];
        }
    }
}

// ---- bins and sweeps

void CCollisionBroadPhase::fillBin(std::uint32_t index) {
    const SCollisionBoxRecord& r = m_records[index];
    if (!r.isStored()) return;
    const float up = r.upper[m_binAxis];
    const float low = r.lower[m_binAxis];
    for (std::uint32_t b = 0; b < kBinCount; ++b) {
        // Bins run in rising order, so once one starts at or past the upper bound the later ones
        // do too.
        if (m_binLo[b] >= up) break;
        if (!(m_binHi[b] > low)) continue;
        // A box spanning several bins gets an entry in each. update must have reset m_binCount
        // before the pass, or entries would run on past those of the last one.
        SCollisionBinEntry& e = m_bins[std::size_t{b} * m_capacity + m_binCount[b]++];
        e.box = r;
        // The lower bound is the sort key; the sweeps rely on it to stop early.
        e.key = low;
        e.binCode = collisionBoundaryCode(low, up, m_binLo[b], m_binHi[b]);
        e.cellCode = 0;
        // Indices fit 16 bits because update refuses more than kMaxProxies members.
        e.index = static_cast<std::uint16_t>(index);
    }
}

void CCollisionBroadPhase::fillBinsFromCandidates(const std::uint32_t* words) {
    broadPhaseForEachBit(words, m_count, [this](std::uint32_t i) {
        fillBin(i);
        return true;
    });
}

// The tests after the key order: code sums, strict overlap on all three axes.
bool CCollisionBroadPhase::pairCandidate(const SCollisionBinEntry& m,
                                         const SCollisionBinEntry& x) const {
    if (m.binCode + x.binCode >= 18 || m.cellCode + x.cellCode >= 18) return false;
    const std::uint32_t d1 = m_binAxis;
    const std::uint32_t d2 = m_cellAxis;
    return x.box.lower[d2] < m.box.upper[d2] && m.box.lower[d2] < x.box.upper[d2] &&
           x.box.lower[1] < m.box.upper[1] && m.box.lower[1] < x.box.upper[1] &&
           x.box.lower[d1] < m.box.upper[d1] && m.box.lower[d1] < x.box.upper[d1];
}

void CCollisionBroadPhase::emitPair(std::uint32_t cell, std::uint32_t a, std::uint32_t b) {
    CCollisionArray<std::uint32_t>& list = m_pairs[cell];
    // A cell that has reached kMaxCellPairs takes no more, and this does not set m_pairLost. Only
    // a failed growth does, which makes update return false. Each cell writes a list of its own,
    // so cells swept side by side need no lock here.
    if (list.size() >= kMaxCellPairs) return;
    if (list.isFull() && !list.reserve(list.capacity() + kPairGrowth)) {
        m_pairLost.store(true, std::memory_order_relaxed);
        return;
    }
    list.append(makeCollisionPairWord(a, b));
}

// Sweeps one cell, numbered bin * kSubBinCount + sub-bin: with four sub-bins, cell 13 is bin 3,
// sub-bin 1. Entries are split into moved and resting ones, so two resting boxes are never
// compared. Each of the two lists must have room for every entry of the bin.
void CCollisionBroadPhase::sweepCell(std::uint32_t cell, SCollisionBinEntry* moved,
                                     SCollisionBinEntry* rest) {
    const std::uint32_t s = cell % kSubBinCount;
    const float lo = m_subLo[s];
    const float hi = m_subHi[s];
    if (!(lo <= hi)) return;
    const std::uint32_t bin = cell / kSubBinCount;
    const SCollisionBinEntry* entries = m_bins + std::size_t{bin} * m_capacity;
    const std::uint32_t d2 = m_cellAxis;
    std::uint32_t nm = 0;
    std::uint32_t nr = 0;
    for (std::uint32_t i = 0; i < m_binCount[bin]; ++i) {
        const SCollisionBinEntry& e = entries[i];
        if (!(lo < e.box.upper[d2] && e.box.lower[d2] < hi)) continue;
        SCollisionBinEntry& placed = e.box.changed != 0 ? moved[nm++] : rest[nr++];
        placed = e;
        placed.cellCode = collisionBoundaryCode(e.box.lower[d2], e.box.upper[d2], lo, hi);
    }
    sortByFloatKey(moved, moved + nm);
    sortByFloatKey(rest, rest + nr);
    const std::uint32_t d1 = m_binAxis;
    for (std::uint32_t i = 0; i < nm; ++i) {
        const SCollisionBinEntry& m = moved[i];
        const float up = m.box.upper[d1];
        // Starts after i because earlier moved boxes have already been compared with this one. The
        // keys are sorted, so the first box starting at or past the upper bound ends the scan.
        for (std::uint32_t j = i + 1; j < nm && moved[j].key < up; ++j) {
            if (pairCandidate(m, moved[j])) emitPair(cell, m.index, moved[j].index);
        }
        // Starts from 0, since a resting box that begins before this one can still reach into it.
        // For a moved box from 4 to 7, resting boxes 1-5 and 6-9 are tested, and one starting at 8
        // ends the loop.
        for (std::uint32_t j = 0; j < nr && rest[j].key < up; ++j) {
            if (pairCandidate(m, rest[j])) emitPair(cell, m.index, rest[j].index);
        }
    }
}

// The same cell sweep with a single list, for the OpenMP path, where each cell has just one row of
// scratch. Looking only forward is enough: of two overlapping boxes, the one sorted first finds
// the other.
void CCollisionBroadPhase::sweepCellSingle(std::uint32_t cell, SCollisionBinEntry* list) {
    const std::uint32_t s = cell % kSubBinCount;
    const float lo = m_subLo[s];
    const float hi = m_subHi[s];
    if (!(lo <= hi)) return;
    const std::uint32_t bin = cell / kSubBinCount;
    const SCollisionBinEntry* entries = m_bins + std::size_t{bin} * m_capacity;
    const std::uint32_t d2 = m_cellAxis;
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < m_binCount[bin]; ++i) {
        const SCollisionBinEntry& e = entries[i];
        if (!(lo < e.box.upper[d2] && e.box.lower[d2] < hi)) continue;
        list[n] = e;
        list[n].cellCode = collisionBoundaryCode(e.box.lower[d2], e.box.upper[d2], lo, hi);
        ++n;
    }
    sortByFloatKey(list, list + n);
    const std::uint32_t d1 = m_binAxis;
    for (std::uint32_t i = 0; i < n; ++i) {
        const SCollisionBinEntry& a = list[i];
        const float up = a.box.upper[d1];
        for (std::uint32_t j = i + 1; j < n && list[j].key < up; ++j) {
            const SCollisionBinEntry& b = list[j];
            // Two unchanged boxes are skipped here, which sweepCell achieves by keeping them in a
            // separate list.
            if ((a.box.changed | b.box.changed) == 0) continue;
            if (pairCandidate(a, b)) emitPair(cell, a.index, b.index);
        }
    }
}

void CCollisionBroadPhase::sweepCellTask(std::uint32_t cell) {
    auto* block = static_cast<SCollisionBinEntry*>(m_pool.take());
    // A pool block holds two lists of full capacity, so the resting list can begin at m_count.
    sweepCell(cell, block, block + m_count);
    m_pool.give(block);
}

// ---- the pass

bool CCollisionBroadPhase::update(IStandardTaskQueue* queue) {
    // Emptied before any early return, so a pass that fails at set-up does not leave the last
    // pass's pairs behind.
    for (auto& list : m_pairs) list.resize(0);
    const std::uint32_t n = m_proxies != nullptr ? m_proxies->size() : 0;
    if (n > kMaxProxies) return false;
    if (m_capacity < n) {
        // No more room than the 16-bit indices can name.
        const std::uint64_t wanted = std::uint64_t{n} + m_growth;
        if (!reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, kMaxProxies)))) {
            return false;
        }
    }
    m_count = n;
    if (n == 0) return true;
    if (m_movedOverflow.load(std::memory_order_acquire)) collectDirtyMembers();
    m_pairLost.store(false, std::memory_order_relaxed);

    const bool onQueue = m_parallel && m_parallelScratch != nullptr && queue != nullptr;
    // Selects one of three forms: serial, on the given queue, or with OpenMP threads. A queue is
    // used for any number of members, while the last form needs at least m_parallelMinProxies.
    const bool parallel =
        m_parallel && m_parallelScratch != nullptr && (onQueue || n >= m_parallelMinProxies);
    SCollisionAABB u = broadPhaseEmptyBounds();
    if (!parallel) {
        refreshMoved(0, movedCount(), u);
    } else if (onQueue) {
        if (!refreshBoundsOnQueue(queue, u)) return false;
    } else {
        SCollisionAABB halves[2] = {broadPhaseEmptyBounds(), broadPhaseEmptyBounds()};
        const std::uint32_t half = n / 2;
#ifdef _OPENMP
        // Two halves: no more threads than that.
        omp_set_num_threads(static_cast<int>(std::min<std::uint32_t>(m_threads, 2)));
#pragma omp parallel for schedule(static)
#endif
        for (int h = 0; h < 2; ++h) {
            // With 7 members the halves are 0-3 and 3-7, so the odd one goes to the second half.
            refreshDirtyRange(h == 0 ? 0 : half, h == 0 ? half : n, halves[h]);
        }
        broadPhaseWiden(u, halves[0]);
        broadPhaseWiden(u, halves[1]);
    }

    // The grid is kept while the moved boxes lie within it and the removed ones lay strictly
    // inside. On a first pass the grid is empty, the strict test fails, and the grid is built.
    const bool rebuilt =
        !(broadPhaseInside(u, m_grid) && broadPhaseEncloses(m_grid, m_removedBounds));
    if (rebuilt) {
        m_grid = broadPhaseEmptyBounds();
        // Takes in resting boxes as well as moved ones, so it has to follow the refresh of the
        // records.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (m_records[i].isStored())
                broadPhaseWiden(m_grid, m_records[i].upper, m_records[i].lower);
        }
        ++m_rebuilds;
    }
    m_movedBounds = u;
    computeGrid();
    computeCells();
    for (std::uint32_t& count : m_binCount) count = 0;

    // Candidate range of the bins: (lo, hi) on the primary and the secondary grid axis.
    const bool binOnPrimary = m_binAxis == m_axis[0];
    const float binRange[2] = {m_binLo[0], m_binHi[kBinCount - 1]};
    const float cellRange[2] = {m_subLo[0], m_subHi[kSubBinCount - 1]};
    const float loPS[2] = {binOnPrimary ? binRange[0] : cellRange[0],
                           binOnPrimary ? cellRange[0] : binRange[0]};
    const float hiPS[2] = {binOnPrimary ? binRange[1] : cellRange[1],
                           binOnPrimary ? cellRange[1] : binRange[1]};

    if (!parallel) {
        if (rebuilt) {
            rebuildSlabs(false);
            rebuildSlabs(true);
        } else {
            updateSlabs(false);
            updateSlabs(true);
        }
        // Reads the slab bits, so the marking above must be complete. In this path a box missing
        // from the set would never reach a bin.
        buildCandidates(candidateWords(0), loPS, hiPS);
        fillBinsFromCandidates(candidateWords(0));
        IMemoryAllocator* allocator =
            m_passAllocator != nullptr ? m_passAllocator : getCollisionAllocator();
        const S_ALLOCATION_INFO info{kAllocationTag, 0};
        void* scratch = allocator == nullptr ? nullptr
                                             : allocator->allocateAligned(
                                                   2 * std::size_t{n} * sizeof(SCollisionBinEntry),
                                                   kBroadPhaseAlignment, &info);
        // Without the scratch no cell is swept: the pass fails and is retried.
        if (scratch == nullptr) return false;
        auto* lists = static_cast<SCollisionBinEntry*>(scratch);
        for (std::uint32_t c = 0; c < kCellCount; ++c) sweepCell(c, lists, lists + n);
        allocator->free(scratch);
    } else if (onQueue) {
        CCollisionSlabTask primary(this, false, rebuilt);
        CCollisionSlabTask secondary(this, true, rebuilt);
        queue->begin(2);
        queue->push(&primary);
        queue->push(&secondary);
        queue->flush();
        // Runs on the calling thread between two batches: the slab tasks have to be finished, and
        // the cell tasks only read the bins. The two slab tasks can run together because they
        // write separate bit sets.
        buildCandidates(candidateWords(0), loPS, hiPS);
        fillBinsFromCandidates(candidateWords(0));
        m_pool.reset(m_parallelScratch, 2 * std::size_t{m_capacity} * sizeof(SCollisionBinEntry));
        // The tasks live on this stack frame, so the flush below must see them all finished before
        // the block ends.
        CCollisionCellTask cells[kCellCount];
        for (std::uint32_t c = 0; c < kCellCount; ++c) cells[c].bind(this, c);
        queue->begin(kCellCount);
        for (CCollisionCellTask& cell : cells) queue->push(&cell);
        queue->flush();
    } else {
        // Bins are filled straight from the records, without a candidate set. The slabs therefore
        // play no part in this sweep and can be brought up to date afterwards, for queries and
        // later passes.
        for (std::uint32_t i = 0; i < n; ++i) fillBin(i);
        SCollisionBinEntry* scratch = m_parallelScratch;
        const std::size_t stride = m_capacity;
#ifdef _OPENMP
        omp_set_num_threads(static_cast<int>(m_threads));
#pragma omp parallel for schedule(static)
#endif
        for (int c = 0; c < static_cast<int>(kCellCount); ++c) {
            // Each cell has its own row of m_capacity entries, so threads never share scratch.
            sweepCellSingle(static_cast<std::uint32_t>(c),
                            scratch + stride * static_cast<std::size_t>(c));
        }
#ifdef _OPENMP
        omp_set_num_threads(static_cast<int>(std::min<std::uint32_t>(m_threads, 2)));
#pragma omp parallel for schedule(static)
#endif
        for (int k = 0; k < 2; ++k) rebuildSlabs(k == 1);
    }
    return !m_pairLost.load(std::memory_order_relaxed);
}

// ---- queries

CCollisionProxy* CCollisionBroadPhase::proxyAt(std::uint32_t index) const {
    // Checks the current size of the member array, which may differ from the m_count of the last
    // pass. Queries skip a null result.
    return m_proxies != nullptr && index < m_proxies->size() ? (*m_proxies)[index] : nullptr;
}

// Walks the ray through the grid in steps about one primary slab wide and returns the nearest hit
// of the first step that has one. Distances are taken as multiples of the direction, which is only
// checked for being non-zero, so they are true lengths only for a unit direction. hitPoint and
// hitNormal are written only on a hit.
bool CCollisionBroadPhase::castRay(SCollisionBpRayQuery& query) {
    query.hitProxy = nullptr;
    const float* o = query.origin.data();
    const float* d = query.direction.data();
    for (int a = 0; a < 3; ++a) {
        if (!std::isfinite(o[a]) || !std::isfinite(d[a])) return false;
    }
    const float lengthSq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const float maxDistance = query.maxDistance;
    if (!(lengthSq > 0.0f) || !std::isfinite(maxDistance) || !(maxDistance > 0.0f)) return false;
    if (m_count == 0 || m_records == nullptr || !(m_grid.min.x <= m_grid.max.x)) return false;
    const float wp = m_slabWidth[0];
    if (!(wp > 0.0f) || !std::isfinite(wp)) return false;

    SCollisionRay ray;
    ray.origin = Vector4{o[0], o[1], o[2], 0.0f};
    ray.direction = Vector4{d[0], d[1], d[2], 0.0f};
    SCollisionSlabHit clip;
    if (!intersectRayAABB(clip, m_grid, ray)) return false;

    const float* gridLo = m_grid.min.data();
    const float* gridHi = m_grid.max.data();
    bool outside = false;
    for (int a = 0; a < 3; ++a) {
        if (o[a] <= gridLo[a] - kCollisionBroadPhaseTolerance ||
            o[a] >= gridHi[a] + kCollisionBroadPhaseTolerance) {
            outside = true;
        }
    }
    // From outside the walk starts one unit before the entry point; back is that start's
    // signed distance along the ray, and the walk ends where the ray leaves A.
    const double back = outside ? static_cast<double>(clip.t) - 1.0 : 0.0;
    if (back > maxDistance) return false;
    double exit = maxDistance;
    for (int a = 0; a < 3; ++a) {
        if (d[a] > 0.0f) exit = std::min(exit, (double{gridHi[a]} - o[a]) / d[a]);
        if (d[a] < 0.0f) exit = std::min(exit, (double{gridLo[a]} - o[a]) / d[a]);
    }
    const double length = exit - back;
    if (!(length > 0.0)) return false;
    // Hits count up to the maximum distance from the origin.
    const double reach = double{maxDistance} - back;
    const double reachSq = reach * reach;
    // When the start lies behind the origin, hits nearer to the start than the origin is must not
    // count. For back = -0.6 the limit is 0.36.
    const double behindSq = back < 0.0 ? back * back : 0.0;
    constexpr double kMaxSteps = 1048576.0;
    double step = wp;
    // A long ray over thin slabs gets longer steps instead of more of them, which bounds the loop
    // and keeps the count within 32 bits. Usually the step is one slab: a length of 25 with slabs
    // of 10 takes 3 steps.
    if (length / step > kMaxSteps) step = length / kMaxSteps;
    const auto count = static_cast<std::uint32_t>(std::ceil(length / step));

    // This set is shared by all queries that bring none of their own, so queries running at the
    // same time must each supply candidates.
    std::uint32_t* words = candidateWords(1);
    if (query.candidates != nullptr) {
        if (!query.candidates->resize(m_count)) return false;
        words = query.candidates->words();
    }
    Vector4 start{0, 0, 0, 1.0f};
    for (int a = 0; a < 3; ++a) {
        start.data()[a] = static_cast<float>(double{o[a]} + double{d[a]} * back);
    }
    SCollisionRay walk;
    walk.origin = start;
    walk.direction = ray.direction;
    const std::uint32_t p = m_axis[0];
    const std::uint32_t s = m_axis[1];
    for (std::uint32_t k = 0; k < count; ++k) {
        const double s0 = step * k;
        const double s1 = step * (k + 1);
        float upper[3];
        float lower[3];
        for (int a = 0; a < 3; ++a) {
            const auto e0 = static_cast<float>(double{start.data()[a]} + double{d[a]} * s0);
            const auto e1 = static_cast<float>(double{start.data()[a]} + double{d[a]} * s1);
            lower[a] = std::min(e0, e1);
            upper[a] = std::max(e0, e1);
            // A ray parallel to an axis gives a segment without thickness there. At exactly 10, on
            // the border of slabs 0-10 and 10-20, the strict tests would find neither; a little
            // width puts it in the second.
            if (upper[a] == lower[a]) upper[a] = lower[a] + static_cast<float>(step) * 0.001f;
        }
        // Hits beyond the end of this step are refused for now, as another box in a later step
        // could be nearer. A proxy turned down this way is tested again when a later segment meets
        // its box.
        const double limit = std::min(s1 * s1, reachSq);
        const float loPS[2] = {lower[p], lower[s]};
        const float hiPS[2] = {upper[p], upper[s]};
        buildCandidates(words, loPS, hiPS);
        double best = limit;
        CCollisionProxy* hit = nullptr;
        Vector4 hitPoint{0, 0, 0, 0};
        Vector4 hitNormal{0, 0, 0, 0};
        SCollisionRayOptions options;
        options.maxLength = static_cast<float>(std::sqrt(limit));
        broadPhaseForEachBit(words, m_count, [&](std::uint32_t i) {
            if (!broadPhaseRecordMeetsBox(m_records[i], upper, lower)) return true;
            CCollisionProxy* proxy = proxyAt(i);
            if (proxy == nullptr) return true;
            if (!passesCollisionGroupFilter(proxy->getGroup(), query.groupMask, query.filterMode)) {
                return true;
            }
            if (query.predicate != nullptr && query.predicate->accept(proxy) == 0) return true;
            Vector4 point{0, 0, 0, 0};
            Vector4 normal{0, 0, 0, 0};
            // The ray always begins at the start of the walk and not at this segment, so the
            // distances below compare directly with limit.
            if (!proxy->raycast(point, normal, walk, &options)) return true;
            const double dx = double{point.x} - start.x;
            const double dy = double{point.y} - start.y;
            const double dz = double{point.z} - start.z;
            const double distSq = dx * dx + dy * dy + dz * dz;
            // The first hit may lie exactly at the limit; later ones must be strictly nearer, so
            // of two equal hits the one with the lower index stays.
            if (distSq <= limit && distSq >= behindSq && (hit == nullptr || distSq < best)) {
                best = distSq;
                hit = proxy;
                hitPoint = Vector4{point.x, point.y, point.z, 0.0f};
                hitNormal = Vector4{normal.x, normal.y, normal.z, 0.0f};
            }
            return true;
        });
        if (hit != nullptr) {
            query.hitPoint = hitPoint;
            query.hitNormal = hitNormal;
            query.hitProxy = hit;
            return true;
        }
    }
    return false;
}

// Narrows down from slabs to stored boxes, then group filter, predicate and finally the exact
// shape test, with the cheap checks first. The stored boxes date from the last refresh. No step
// leaves out query.proxy itself, should it be a member.
std::uint32_t CCollisionBroadPhase::queryShape(SCollisionBpShapeQuery& query) {
    if (query.proxy == nullptr || query.results == nullptr || query.capacity == 0) return 0;
    if (m_count == 0 || m_records == nullptr) return 0;
    SCollisionAABB box;
    query.proxy->computeBounds(box);
    // Bounds that miss the grid on any axis, y included, end the query early. An empty grid fails
    // here too for finite bounds.
    for (int a = 0; a < 3; ++a) {
        if (!(box.min.data()[a] <= m_grid.max.data()[a] &&
              m_grid.min.data()[a] <= box.max.data()[a])) {
            return 0;
        }
    }
    std::uint32_t* words = candidateWords(1);
    if (query.candidates != nullptr) {
        if (!query.candidates->resize(m_count)) return 0;
        words = query.candidates->words();
    }
    const std::uint32_t p = m_axis[0];
    const std::uint32_t s = m_axis[1];
    const float loPS[2] = {box.min.data()[p], box.min.data()[s]};
    const float hiPS[2] = {box.max.data()[p], box.max.data()[s]};
    buildCandidates(words, loPS, hiPS);
    std::uint32_t stored = 0;
    broadPhaseForEachBit(words, m_count, [&](std::uint32_t i) {
        if (!broadPhaseRecordMeetsBox(m_records[i], box.max.data(), box.min.data())) return true;
        CCollisionProxy* proxy = proxyAt(i);
        if (proxy == nullptr) return true;
        if (!passesCollisionGroupFilter(proxy->getGroup(), query.groupMask, query.filterMode)) {
            return true;
        }
        if (query.predicate != nullptr && query.predicate->accept(proxy) == 0) return true;
        if (!testShapePairOverlap(*query.proxy, *proxy)) return true;
        query.results[stored++] = proxy;
        // Returning false ends the walk once the result array is full, so the hits kept are those
        // with the lowest indices.
        return stored < query.capacity;
    });
    return stored;
}

// Adds up the lists without a lock, so the figure is settled only between passes.
std::uint32_t CCollisionBroadPhase::getPairCount() const {
    std::uint32_t total = 0;
    for (const auto& list : m_pairs) total += list.size();
    return total;
}

}  // namespace mgfx
