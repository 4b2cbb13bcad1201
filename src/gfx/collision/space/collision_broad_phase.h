// The broad phase of a collision space: the pairs of proxies whose boxes overlap strictly and of
// which at least one moved since the last pass, and ray and shape queries over the same grid.
//
// A fixed slab grid over the horizontal plane (x and z; y is only tested exactly) covers the
// grid bounds A: N1 slabs on the longer axis and N2 on the other, each a bit set of the proxies
// reaching into it (bits are set, never cleared, so a set is a superset). Each pass lays 8 x 4
// cells over the moved boxes at quantiles of their centres and sweeps each cell; a pair is
// reported once, in the cell holding the lower end of its overlap on both axes. Pairs go to 32
// lists of pair words (smaller index in the high half), which the space reads in cell order.
// The pass runs serially, as OpenMP regions or as tasks on a queue; all three give the same
// pairs. Everything per proxy lives in one block (tag 17, 16-byte aligned). A proxy's index is
// its place in the space's array, which the proxy records (spaceIndex); moved-list entries whose
// recorded index does not name them are skipped.
//
// Threads: the pass, endPass, reserve, removeIndex, swapIndices and the queries run under the
// owning space's locks; appendMoved may run on any thread (atomic moved count). Inside a pass
// the parallel parts write disjoint data.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_array.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/model/gfx_math.h"
#include "system/mgfx/system.h"

namespace mgfx {

class CCollisionBitArray;
class CCollisionBroadPhase;
class IMemoryAllocator;
struct S_COLLISION_SPACE_DESC;

// Decides whether a query looks at a proxy: nonzero accepts it.
class ICollisionProxyPredicate {
public:
    virtual ~ICollisionProxyPredicate() = default;
    virtual std::uint32_t accept(CCollisionProxy* proxy) = 0;
};

// Filter mode 0 skips proxies whose group bits meet the mask; any other mode keeps only those.
// A mask of 0 filters nothing.
bool passesCollisionGroupFilter(std::uint32_t group, std::uint32_t mask, std::uint8_t mode);

// One proxy's box as the last pass stored it. A box with a value that is not finite or equals
// FLT_MAX is stored as FLT_MAX in all six values and takes part in no pair, no grid and no
// query.
struct SCollisionBoxRecord {
    float upper[3];
    float lower[3];
    std::uint8_t changed;  // set when the pass refreshed the box

    // Copies the box (upper from max, lower from min); false after storing FLT_MAX.
    bool store(const SCollisionAABB& box);
    bool isStored() const;
};

// A proxy's place in one bin: its box, the sort key (lower value on the bin axis), its
// lower-boundary codes on the bin and the cell axis, and its index.
struct SCollisionBinEntry {
    SCollisionBoxRecord box;
    float key;
    std::uint8_t binCode;
    std::uint8_t cellCode;
    std::uint16_t index;
};

// Codes of a box [lower, upper] placed in an interval [lo, hi] it overlaps: +1 when it reaches
// above hi, +9 when it reaches below lo (both strict). 9 or more: also in the interval below.
inline std::uint8_t collisionBoundaryCode(float lower, float upper, float lo, float hi) {
    return static_cast<std::uint8_t>((upper > hi ? 1 : 0) + (lower < lo ? 9 : 0));
}

// The smaller index in the high 16 bits, the larger in the low 16 bits.
inline std::uint32_t makeCollisionPairWord(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t lo = a < b ? a : b;
    const std::uint32_t hi = a < b ? b : a;
    return (lo << 16) | (hi & 0xFFFFu);
}

// A ray through the grid. Inputs: origin, unit direction, predicate, group mask, maximum
// distance, filter mode and the candidate set to use (null: the broad phase's own). Outputs:
// hit point and normal (w 0) and the hit proxy (null when nothing is hit). The triangle record
// is carried for the caller and not written by the per-kind ray tests of this library.
struct SCollisionBpRayQuery {
    Vector4 hitPoint{0, 0, 0, 0};
    Vector4 hitNormal{0, 0, 0, 0};
    Vector4 origin{0, 0, 0, 0};
    Vector4 direction{0, 0, 0, 0};
    std::uint32_t hitTriangle[2] = {0, 0};
    CCollisionProxy* hitProxy = nullptr;
    ICollisionProxyPredicate* predicate = nullptr;
    std::uint32_t groupMask = 0;
    float maxDistance = 1000.0f;
    std::uint8_t filterMode = 1;
    CCollisionBitArray* candidates = nullptr;
};

// The members overlapping a query proxy, written to results while fewer than capacity are.
struct SCollisionBpShapeQuery {
    CCollisionProxy* proxy = nullptr;
    std::uint32_t capacity = 0;
    CCollisionProxy** results = nullptr;
    ICollisionProxyPredicate* predicate = nullptr;
    std::uint32_t groupMask = 0;
    std::uint8_t filterMode = 1;
    CCollisionBitArray* candidates = nullptr;
};

// Sixteen scratch blocks handed to cell tasks under a spin lock. A free block's first word
// names the next free block. take waits, spinning with a pause, while none is free.
class CCollisionScratchPool {
public:
    static constexpr std::uint32_t kBlockCount = 16;

    // All blocks free: block k at base + k * blockBytes, its first word k + 1.
    void reset(void* base, std::size_t blockBytes);
    void* take();
    void give(void* block);
    std::uint32_t freeCount() const { return m_freeCount.load(std::memory_order_acquire); }

private:
    unsigned char* block(std::uint32_t k) const { return m_base + k * m_blockBytes; }

    CCollisionSpinLock m_lock;
    unsigned char* m_base = nullptr;
    std::uint32_t m_firstFree = 0;
    std::atomic<std::uint32_t> m_freeCount{0};
    std::size_t m_blockBytes = 0;
};

// Refreshes the moved-list entries [first, last) and writes the union of the stored boxes.
class CCollisionBoundsTask : public IStandardTask {
public:
    CCollisionBoundsTask(CCollisionBroadPhase* owner, std::uint32_t first, std::uint32_t last,
                         SCollisionAABB* result)
        : m_owner(owner), m_first(first), m_last(last), m_result(result) {}
    void run() override;

private:
    CCollisionBroadPhase* m_owner;
    std::uint32_t m_first;
    std::uint32_t m_last;
    SCollisionAABB* m_result;
};

// Slab maintenance of one axis: a full rebuild or the moved proxies only.
class CCollisionSlabTask : public IStandardTask {
public:
    CCollisionSlabTask(CCollisionBroadPhase* owner, bool secondary, bool full)
        : m_owner(owner), m_secondary(secondary), m_full(full) {}
    void run() override;

private:
    CCollisionBroadPhase* m_owner;
    bool m_secondary;
    bool m_full;
};

// Sweeps one cell with a block of the scratch pool.
class CCollisionCellTask : public IStandardTask {
public:
    void bind(CCollisionBroadPhase* owner, std::uint32_t cell) {
        m_owner = owner;
        m_cell = cell;
    }
    void run() override;

private:
    CCollisionBroadPhase* m_owner = nullptr;
    std::uint32_t m_cell = 0;
};

class CCollisionBroadPhase {
public:
    static constexpr std::int32_t kAllocationTag = 17;
    static constexpr std::uint32_t kCellCount = 32;
    static constexpr std::uint32_t kBinCount = 8;
    static constexpr std::uint32_t kSubBinCount = 4;
    static constexpr std::uint32_t kMaxSlabs = 64;
    static constexpr std::uint32_t kMaxCellPairs = 4096;
    static constexpr std::uint32_t kPairGrowth = 128;
    static constexpr std::uint32_t kMaxBoundsTasks = 12;
    // Pair words hold 16-bit indices.
    static constexpr std::uint32_t kMaxProxies = 65536;

    CCollisionBroadPhase() = default;
    ~CCollisionBroadPhase() { release(); }
    CCollisionBroadPhase(const CCollisionBroadPhase&) = delete;
    CCollisionBroadPhase& operator=(const CCollisionBroadPhase&) = delete;

    // Empty lists and grid; slab counts from the settings (1..64, the second at most the
    // first); the block allocator is the settings' (else allocator); parallel when the world
    // is. The owner then sets the growth and calls reserve.
    void initialize(IMemoryAllocator* allocator, const CCollisionArray<CCollisionProxy*>* proxies,
                    const S_COLLISION_SPACE_DESC& settings);
    void setGrowth(std::uint32_t growth) { m_growth = growth; }
    void setBlockAllocator(IMemoryAllocator* allocator) { m_blockAllocator = allocator; }
    // Set by the space before each pass; only a parallel world's broad phase runs in parallel.
    void setParallel(bool parallel) { m_parallel = parallel; }
    // The threads of the machine take a pass only from this many proxies on (a few proxies cost
    // less than waking them); the task queue's form is not bound by it. Tests lower it to 0.
    void setParallelMinProxies(std::uint32_t count) { m_parallelMinProxies = count; }
    static constexpr std::uint32_t kParallelMinProxies = 256;

    // Room for capacity proxies in a new block; the records, the moved list, the holes and the
    // slab bits of the last pass's proxies move over. False keeps the old block. A capacity at
    // or below the current one changes nothing.
    bool reserve(std::uint32_t capacity);
    // The pass: serial without a parallel flag, on the queue when one is given, else OpenMP.
    // False when the records cannot grow, the space holds more than 65536 proxies, the pass's
    // scratch or tasks cannot be allocated, or a pair list cannot grow; the moved list then
    // stays for the next pass.
    bool update(IStandardTaskQueue* queue);
    // After a pass that answered true: the moved proxies become clean, the moved list, the
    // holes and the removed bounds empty.
    void endPass(bool flag);
    // Into the top hole when there is one, else appended (the space holds its locks).
    void addMoved(CCollisionProxy* proxy);
    // Appended with an atomic increment, holes left alone; any thread. A full list is noted,
    // and the next pass collects the dirty members itself.
    void appendMoved(CCollisionProxy* proxy);
    // Before the space takes member index out: its moved slot becomes a hole and its box
    // widens the removed bounds.
    void removeIndex(std::uint32_t index);
    // Exchanges slab bits i and j when both are below the last pass's proxy count.
    void swapIndices(std::uint32_t i, std::uint32_t j);
    // Exchanges box records i and j when both are below the last pass's proxy count.
    void exchangeRecords(std::uint32_t i, std::uint32_t j);

    // No hit for a direction of zero length or not finite, an origin or maximum distance that
    // is not finite or a maximum distance that is not positive.
    bool castRay(SCollisionBpRayQuery& query);
    std::uint32_t queryShape(SCollisionBpShapeQuery& query);

    std::uint32_t getPairCount() const;
    const std::uint32_t* pairs(std::uint32_t cell) const { return m_pairs[cell].data(); }
    std::uint32_t pairCount(std::uint32_t cell) const { return m_pairs[cell].size(); }
    // Frees the block and the pair lists.
    void release();

    // ---- state, for the space and tests
    std::uint32_t proxyCount() const { return m_count; }
    std::uint32_t capacity() const { return m_capacity; }
    std::uint32_t primarySlabCount() const { return m_slabCount[0]; }
    std::uint32_t secondarySlabCount() const { return m_slabCount[1]; }
    std::uint32_t primaryAxis() const { return m_axis[0]; }
    std::uint32_t secondaryAxis() const { return m_axis[1]; }
    float slabWidth(bool secondary) const { return m_slabWidth[secondary ? 1 : 0]; }
    std::uint32_t threadCount() const { return m_threads; }
    bool isParallel() const { return m_parallel; }
    const SCollisionBoxRecord& record(std::uint32_t i) const { return m_records[i]; }
    std::uint32_t movedCount() const;
    CCollisionProxy* movedAt(std::uint32_t i) const { return m_moved[i]; }
    std::uint32_t holeCount() const { return m_holeCount; }
    const SCollisionAABB& gridBounds() const { return m_grid; }
    const SCollisionAABB& movedBounds() const { return m_movedBounds; }
    const SCollisionAABB& removedBounds() const { return m_removedBounds; }
    // The last pass's bins on the bin axis and sub-bins on the cell axis ([lo, hi]).
    std::uint32_t binAxis() const { return m_binAxis; }
    float binLower(std::uint32_t b) const { return m_binLo[b]; }
    float binUpper(std::uint32_t b) const { return m_binHi[b]; }
    float subBinLower(std::uint32_t s) const { return m_subLo[s]; }
    float subBinUpper(std::uint32_t s) const { return m_subHi[s]; }
    bool slabBit(bool secondary, std::uint32_t slab, std::uint32_t index) const;
    // Passes that rebuilt the grid bounds and the slab sets in full.
    std::uint32_t rebuildCount() const { return m_rebuilds; }

private:
    friend class CCollisionBoundsTask;
    friend class CCollisionSlabTask;
    friend class CCollisionCellTask;

    std::uint32_t* slabWords(std::uint32_t set) const {
        return m_bits + std::size_t{set} * m_wordStride;
    }
    std::uint32_t* candidateWords(std::uint32_t k) const {
        return slabWords(m_slabCount[0] + m_slabCount[1] + k);
    }
    std::uint32_t firstSlabSet(bool secondary) const { return secondary ? m_slabCount[0] : 0; }
    float slabLower(int axis, std::uint32_t k) const;
    float slabUpper(int axis, std::uint32_t k) const;
    // The index of a moved-list entry in the proxy array, or -1 for a hole or a stale entry.
    std::int32_t movedIndex(std::uint32_t slot) const;
    // Refreshes moved entries [first, last), widening u by the stored records.
    void refreshMoved(std::uint32_t first, std::uint32_t last, SCollisionAABB& u);
    void refreshDirtyRange(std::uint32_t first, std::uint32_t last, SCollisionAABB& u);
    bool refreshBoundsOnQueue(IStandardTaskQueue* queue, SCollisionAABB& u);
    void collectDirtyMembers();
    void computeGrid();
    void computeCells();
    void rebuildSlabs(bool secondary);
    void updateSlabs(bool secondary);
    void markSlabs(bool secondary, std::uint32_t index);
    // Clears the set to n bits and ORs in the slabs meeting (lo, hi) on each grid axis.
    void buildCandidates(std::uint32_t* words, const float* loPS, const float* hiPS) const;
    void fillBinsFromCandidates(const std::uint32_t* words);
    void fillBin(std::uint32_t index);
    void sweepCell(std::uint32_t cell, SCollisionBinEntry* moved, SCollisionBinEntry* rest);
    void sweepCellSingle(std::uint32_t cell, SCollisionBinEntry* list);
    bool pairCandidate(const SCollisionBinEntry& m, const SCollisionBinEntry& x) const;
    void emitPair(std::uint32_t cell, std::uint32_t a, std::uint32_t b);
    void sweepCellTask(std::uint32_t cell);
    CCollisionProxy* proxyAt(std::uint32_t index) const;

    std::uint32_t m_threads = 1;
    IMemoryAllocator* m_passAllocator = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    const CCollisionArray<CCollisionProxy*>* m_proxies = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_capacity = 0;
    void* m_block = nullptr;
    IMemoryAllocator* m_blockOwner = nullptr;  // the allocator m_block came from
    SCollisionBoxRecord* m_records = nullptr;
    std::uint32_t* m_bits = nullptr;
    std::uint32_t m_wordStride = 0;        // words per bit set
    SCollisionBinEntry* m_bins = nullptr;  // kBinCount lists of m_capacity entries
    std::uint32_t m_binCount[kBinCount] = {};
    CCollisionArray<std::uint32_t> m_pairs[kCellCount];
    CCollisionProxy** m_moved = nullptr;
    std::atomic<std::uint32_t> m_movedCount{0};
    std::atomic<bool> m_movedOverflow{false};
    std::uint32_t* m_holes = nullptr;
    std::uint32_t m_holeCount = 0;
    SCollisionBinEntry* m_parallelScratch = nullptr;  // 32 lists of m_capacity entries
    CCollisionScratchPool m_pool;
    SCollisionAABB m_grid{};
    SCollisionAABB m_movedBounds{};
    SCollisionAABB m_removedBounds{};
    float m_slabWidth[2] = {0, 0};
    std::uint32_t m_axis[2] = {0, 2};
    std::uint32_t m_slabCount[2] = {8, 4};
    std::uint32_t m_binAxis = 0;
    std::uint32_t m_cellAxis = 2;
    float m_binLo[kBinCount] = {};
    float m_binHi[kBinCount] = {};
    float m_subLo[kSubBinCount] = {};
    float m_subHi[kSubBinCount] = {};
    bool m_parallel = false;
    std::uint32_t m_parallelMinProxies = kParallelMinProxies;
    bool m_worldParallel = false;
    std::uint32_t m_growth = 0;
    std::uint32_t m_rebuilds = 0;
    std::atomic<bool> m_pairLost{false};
};

}  // namespace mgfx
