// The broad phase: pairs against brute force in all three pass forms, the grid, the moved list,
// the cell cap, failures and the ray and shape queries.
#include "gfx/collision/space/collision_broad_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "gfx/collision/space/collision_space_desc.h"
#include "gfx/collision/world/collision_bit_array.h"
#include "testing/collision_world_fixture.h"
#include "testing/task_queue_double.h"

namespace {

using mgfx::CCollisionBroadPhase;
using mgfx::CCollisionProxy;

#if defined(Z64_TSAN)
constexpr bool kBpTestRunOpenMp = false;  // libgomp is not instrumented
#else
// Where this is false the OpenMP cases of the oracle suite skip themselves; the serial form and
// both queue forms still run.
constexpr bool kBpTestRunOpenMp = true;
#endif

// OpenMp is a parallel pass with no queue. Queue and WideQueue both hand update a task queue and
// differ only in the number their test double is built with, 3 against 20.
enum class BpTestForm { Serial, OpenMp, Queue, WideQueue };

// The result serves both in failure messages and as the parameterised tests' name suffix, so a new
// form needs its own case here: the fallback has a character that googletest does not accept in a
// test name.
const char* bpTestFormName(BpTestForm form) {
    switch (form) {
        case BpTestForm::Serial:
            return "Serial";
        case BpTestForm::OpenMp:
            return "OpenMp";
        case BpTestForm::Queue:
            return "Queue";
        case BpTestForm::WideQueue:
            return "WideQueue";
    }
    return "?";
}

// Builds the expected word without makeCollisionPairWord, so the tests do not lean on the code
// under test. Indices 5 and 2 give 0x00020005. The larger index is not masked, so both must stay
// below 65536.
std::uint32_t bpTestWord(std::uint32_t a, std::uint32_t b) {
    return (std::min(a, b) << 16) | std::max(a, b);
}

// Both comparisons are strict on every axis, so a shared face is no overlap: [0, 2] and [2, 4]
// fail on 2 < 2.
bool bpTestStrictOverlap(const mgfx::SCollisionAABB& a, const mgfx::SCollisionAABB& b) {
    for (int k = 0; k < 3; ++k) {
        if (!(a.min.data()[k] < b.max.data()[k] && b.min.data()[k] < a.max.data()[k])) {
            return false;
        }
    }
    return true;
}

// Counts the proxies shown to it and rejects one of them.
class BpTestPredicate : public mgfx::ICollisionProxyPredicate {
public:
    std::uint32_t accept(CCollisionProxy* proxy) override {
        ++calls;
        return proxy == rejected ? 0u : 1u;
    }
    int calls = 0;
    CCollisionProxy* rejected = nullptr;
};

// A broad phase over a proxy array that the fixture keeps as the space would.
class CollisionBroadPhaseTest : public ::testing::Test {
protected:
    // The array and the broad phase are declared after m_world and so are destroyed before it,
    // while the allocator that initBroadPhase took from the world still exists.
    CollisionBroadPhaseTest() : m_world(256, 1, true) {}
    // The broad phase lets go of its block first; then the one reference per member that the
    // fixture keeps is dropped. Proxies taken out by removeAt were released there and are no
    // longer in the array.
    ~CollisionBroadPhaseTest() override {
        m_bp.release();
        for (CCollisionProxy* proxy : m_proxies) proxy->release();
    }

    // May be called again on a broad phase already in use, to start over with empty lists or a
    // smaller capacity. It does not touch m_proxies, so a caller wanting an empty space clears the
    // array itself.
    void initBroadPhase(std::uint32_t capacity = 64) {
        mgfx::S_COLLISION_SPACE_DESC desc;
        m_bp.initialize(m_world->getAllocator(), &m_proxies, desc);
        ASSERT_TRUE(m_bp.reserve(capacity));
    }
    void SetUp() override {
        ASSERT_NE(m_world.world(), nullptr);
        initBroadPhase();
    }

    // Takes a centre and half extents along the world axes. The returned index holds only until a
    // removal: removeAt puts the last member into the gap.
    std::uint32_t addBox(float cx, float cy, float cz, float hx, float hy, float hz) {
        mgfx::SCollisionBox box;
        box.setFromAxes(Vector4{cx, cy, cz, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0},
                        Vector4{0, 0, 1, 0}, Vector4{hx, hy, hz, 0});
        CCollisionProxy* proxy = m_world->createBoxProxy(box);
        EXPECT_NE(proxy, nullptr);
        const std::uint32_t index = m_proxies.size();
        // The recorded index must equal the place in m_proxies before the next pass, because a
        // moved-list entry whose index does not name it is skipped and its pairs would be missing.
        proxy->setSpace(nullptr, static_cast<std::int32_t>(index));
        EXPECT_TRUE(m_proxies.append(proxy));
        // The dirty flag and the moved list are kept in step by hand: brutePairs reads the flag,
        // while the pass works from the list.
        proxy->setDirty(true);
        m_bp.addMoved(proxy);
        return index;
    }
    // A setter marks the proxy dirty; a clean one is queued, as the space's queue does.
    void moveBox(std::uint32_t i, float cx, float cy, float cz) {
        CCollisionProxy* proxy = m_proxies[i];
        // Read before setPosition, which sets the flag itself; read afterwards it would be true
        // each time and the move would never be queued. A proxy that was already dirty has been
        // queued earlier and must not get a second slot.
        const bool wasDirty = proxy->isDirty();
        proxy->setPosition(Vector4{cx, cy, cz, 1});
        if (!wasDirty) m_bp.appendMoved(proxy);
    }
    // The space's removal: records, moved list, slab bits, then the array.
    void removeAt(std::uint32_t i) {
        // Records, slab bits and array entries are each exchanged between i and last, so one index
        // keeps naming the same proxy in all three. removeIndex has to run before swapAt, while
        // m_proxies[i] is still the leaving proxy.
        const std::uint32_t last = m_proxies.size() - 1;
        CCollisionProxy* removed = m_proxies[i];
        m_bp.exchangeRecords(i, last);
        m_bp.removeIndex(i);
        m_bp.swapIndices(i, last);
        m_proxies.swapAt(i, last);
        // Runs before the resize so that i is a valid place even when i is last. In that case this
        // writes to the leaving proxy itself, and the -1 set further down has to come later to
        // win.
        m_proxies[i]->setSpace(nullptr, static_cast<std::int32_t>(i));
        ASSERT_TRUE(m_proxies.resize(last));
        removed->setSpace(nullptr, -1);
        removed->release();
    }

    // Runs one pass in the given form and leaves its pairs sorted in m_lastPairs, also after a
    // failure. Sorting removes the cell and thread order, so the forms compare equal and a pair
    // reported twice shows as two equal neighbours.
    bool pass(BpTestForm form = BpTestForm::Serial) {
        mgfx::IStandardTaskQueue* queue = nullptr;
        if (form == BpTestForm::Queue || form == BpTestForm::WideQueue) {
            // Each queue is created at its first use and then kept, so the passes of one test
            // share it.
            auto& slot = form == BpTestForm::Queue ? m_queue : m_wideQueue;
            if (!slot)
                slot =
                    std::make_unique<z64test::TaskQueueDouble>(form == BpTestForm::Queue ? 3 : 20);
            queue = slot.get();
        }
        m_bp.setParallel(form != BpTestForm::Serial);
        // With the default threshold of 256 proxies these small scenes would not reach the OpenMP
        // form.
        m_bp.setParallelMinProxies(0);
        const bool ok = m_bp.update(queue);
        m_lastPairs.clear();
        for (std::uint32_t c = 0; c < CCollisionBroadPhase::kCellCount; ++c) {
            for (std::uint32_t k = 0; k < m_bp.pairCount(c); ++k)
                m_lastPairs.push_back(m_bp.pairs(c)[k]);
        }
        std::sort(m_lastPairs.begin(), m_lastPairs.end());
        // endPass empties the moved list and cleans the proxies, so it is left out after a
        // failure; the next pass then finds the same work again.
        if (ok) m_bp.endPass(true);
        return ok;
    }

    // Strictly overlapping pairs with a dirty member, from the proxies' current boxes.
    std::vector<std::uint32_t> brutePairs() const {
        // Must be called before pass, since endPass clears the dirty flags this relies on. The
        // boxes come straight from the proxies and not from the stored records, so a box the pass
        // failed to refresh shows up as a difference.
        std::vector<mgfx::SCollisionAABB> boxes(m_proxies.size());
        for (std::uint32_t i = 0; i < m_proxies.size(); ++i) m_proxies[i]->computeBounds(boxes[i]);
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < m_proxies.size(); ++i) {
            for (std::uint32_t j = i + 1; j < m_proxies.size(); ++j) {
                if (!m_proxies[i]->isDirty() && !m_proxies[j]->isDirty()) continue;
                if (bpTestStrictOverlap(boxes[i], boxes[j])) out.push_back(bpTestWord(i, j));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // The cell whose bin and sub-bin hold the larger lower value of the pair on their axes.
    std::uint32_t expectedCell(std::uint32_t i, std::uint32_t j) const {
        // Reads the records and bins of the last pass, so it has to run before any removal
        // exchanges records or another pass lays new bins.
        const auto& a = m_bp.record(i);
        const auto& b = m_bp.record(j);
        const std::uint32_t d1 = m_bp.binAxis();
        // The two horizontal axes are 0 and 2, so this gives the other one.
        const std::uint32_t d2 = 2 - d1;
        // Two overlapping intervals begin to overlap at the larger of their lower ends: [0, 4] and
        // [3, 6] start at 3.
        const float l1 = std::max(a.lower[d1], b.lower[d1]);
        const float l2 = std::max(a.lower[d2], b.lower[d2]);
        // 99 stays when no interval holds the value. The result is then at least 99, beyond the 32
        // cells, so the comparison in the caller fails.
        std::uint32_t bin = 99;
        std::uint32_t sub = 99;
        for (std::uint32_t k = 0; k < 8; ++k) {
            // Half open, so a value on an inner edge belongs to the upper bin alone and an empty
            // bin, with equal ends, takes nothing. The last bin loses nothing by it: the overlap
            // is strict, so its lower end lies below the moved box's upper end.
            if (m_bp.binLower(k) <= l1 && l1 < m_bp.binUpper(k)) bin = k;
        }
        for (std::uint32_t k = 0; k < 4; ++k) {
            if (m_bp.subBinLower(k) <= l2 && l2 < m_bp.subBinUpper(k)) sub = k;
        }
        // Cells are numbered bin by bin with four sub-bins each: bin 2, sub-bin 3 is cell 11.
        return bin * 4 + sub;
    }

    z64test::ScopedCollisionWorld m_world;
    mgfx::CCollisionArray<CCollisionProxy*> m_proxies;
    CCollisionBroadPhase m_bp;
    std::unique_ptr<z64test::TaskQueueDouble> m_queue;
    std::unique_ptr<z64test::TaskQueueDouble> m_wideQueue;
    std::vector<std::uint32_t> m_lastPairs;
};

// ---- settings and records

TEST(CollisionBroadPhaseSettings, SlabCountsAreClamped) {
    struct Case {
        std::uint32_t primary, secondary, wantPrimary, wantSecondary;
    };
    // The order of the two limits shows in {0, 7}: the first count is raised to 1, and the second
    // is then cut to that 1, not to the 0 that was asked for.
    const Case cases[] = {
        {100, 50, 64, 50}, {4, 8, 4, 4}, {0, 0, 1, 1}, {0, 7, 1, 1}, {8, 0, 8, 1}};
    for (const Case& c : cases) {
        mgfx::S_COLLISION_SPACE_DESC desc;
        desc.primarySlabs = c.primary;
        desc.secondarySlabs = c.secondary;
        CCollisionBroadPhase bp;
        // Null is enough for the allocator and the array here, as no reserve or pass follows.
        bp.initialize(nullptr, nullptr, desc);
        EXPECT_EQ(bp.primarySlabCount(), c.wantPrimary) << c.primary << "," << c.secondary;
        EXPECT_EQ(bp.secondarySlabCount(), c.wantSecondary) << c.primary << "," << c.secondary;
    }
}

TEST(CollisionBroadPhaseRecord, StoreRejectsValuesThatAreNotFinite) {
    // FLT_MAX is finite but listed because it is the mark of a box that is not stored.
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY, FLT_MAX};
    // Slots 0 to 2 put the value in max and 3 to 5 in min, so one bad value in any place must void
    // the whole box.
    for (int slot = 0; slot < 6; ++slot) {
        for (float value : bad) {
            mgfx::SCollisionAABB box{Vector4{1, 2, 3, 0}, Vector4{0, 1, 2, 0}};
            (slot < 3 ? box.max : box.min).data()[slot % 3] = value;
            mgfx::SCollisionBoxRecord r{};
            EXPECT_FALSE(r.store(box)) << slot;
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(r.upper[a], FLT_MAX);
                EXPECT_EQ(r.lower[a], FLT_MAX);
            }
        }
    }
    mgfx::SCollisionBoxRecord r{};
    // -FLT_MAX is finite and differs from the mark, so a box reaching that far down is still
    // stored.
    EXPECT_TRUE(r.store(mgfx::SCollisionAABB{Vector4{1, 2, 3, 0}, Vector4{-FLT_MAX, 1, 2, 0}}));
    EXPECT_EQ(r.upper[2], 3.0f);
    EXPECT_EQ(r.lower[0], -FLT_MAX);
}

TEST_F(CollisionBroadPhaseTest, BoxThatIsNotFiniteIsLeftOutAndHidesNoPair) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1, 0, 0, 1, 1, 1);
    const std::uint32_t bad = addBox(0, 0, 0, 1, 1, 1);
    // No queueing is needed: addBox has already put this proxy on the moved list. Its old place
    // equals box 0, so using the old box would add the pairs 0-2 and 1-2.
    m_proxies[bad]->setPosition(Vector4{NAN, 0, 0, 1});
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.record(bad).upper[0], FLT_MAX);
    EXPECT_EQ(m_bp.record(bad).lower[1], FLT_MAX);
    EXPECT_EQ(m_bp.record(bad).changed, 0);
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(0, 1)});
    // The upper end of box 1, centre 1 plus half extent 1; the box that is not finite adds nothing
    // to the grid bounds.
    EXPECT_EQ(m_bp.gridBounds().max.x, 2.0f);
}

// ---- pairs

TEST_F(CollisionBroadPhaseTest, OnlyPairsWithAMovedMemberAreReported) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1.5f, 0, 0, 1, 1, 1);
    addBox(10, 0, 0, 1, 1, 1);
    addBox(10.5f, 0.5f, 0, 1, 1, 1);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, (std::vector<std::uint32_t>{bpTestWord(0, 1), bpTestWord(2, 3)}));
    // The boxes still overlap, but none is dirty after the first endPass, so the second pass has
    // nothing to report.
    ASSERT_TRUE(pass());
    EXPECT_TRUE(m_lastPairs.empty());
    EXPECT_EQ(m_bp.movedCount(), 0u);
    EXPECT_FALSE(m_proxies[0]->isDirty());

    moveBox(3, 10.5f, 0.25f, 0);  // still overlapping 2; 0 and 1 stay unmoved
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(2, 3)});
    moveBox(0, 0.25f, 0, 0);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(0, 1)});
}

TEST_F(CollisionBroadPhaseTest, TouchingBoxesAreNeverPaired) {
    // Second box of each case against a unit box at the origin.
    struct Case {
        float x, y, z;
        bool pairs;
    };
    const Case cases[] = {{2, 0, 0, false},     {0, 2, 0, false},     {0, 0, 2, false},
                          {-2, 0.5f, 0, false}, {0, -2, 0.5f, false}, {0.5f, 0, -2, false},
                          {1.99f, 0, 0, true},  {0, 1.99f, 0, true},  {0, 0, -1.99f, true}};
    for (const Case& c : cases) {
        // The members of the previous case are released and dropped, then the broad phase starts
        // over, so records and slab bits of one case cannot reach the next. The first round finds
        // the array empty.
        for (CCollisionProxy* proxy : m_proxies) proxy->release();
        ASSERT_TRUE(m_proxies.resize(0));
        initBroadPhase();
        addBox(0, 0, 0, 1, 1, 1);
        addBox(c.x, c.y, c.z, 1, 1, 1);
        ASSERT_TRUE(pass());
        // The cases at 1.99 overlap by 0.01 on one axis, which shows that the zero results come
        // from the strict comparison and not from a pair being missed near the face.
        EXPECT_EQ(m_lastPairs.size(), c.pairs ? 1u : 0u) << c.x << " " << c.y << " " << c.z;
    }
}

TEST_F(CollisionBroadPhaseTest, OneMovedProxyGetsDegenerateBinsAndItsPairsOnce) {
    for (int i = 0; i < 6; ++i)
        addBox(static_cast<float>(3 * i), 0, static_cast<float>(i % 2), 1, 1, 1);
    // Cleans the first six boxes, whose x ranges lie 1 apart, so the box added next is the only
    // moved one and the moved bounds are exactly its own box.
    ASSERT_TRUE(pass());
    const std::uint32_t mover = addBox(7.5f, 0, 0.5f, 1.5f, 1, 1);  // meets boxes at x 6 and 9
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs,
              (std::vector<std::uint32_t>{bpTestWord(2, mover), bpTestWord(3, mover)}));

    EXPECT_EQ(m_bp.binAxis(), 0u);
    const float lo = m_bp.movedBounds().min.x;
    const float hi = m_bp.movedBounds().max.x;
    // Quantiles of a single centre all fall on that centre. The mover spans x 6 to 9, so bin 0 is
    // 6 to 7.5, bins 1 to 6 are empty at 7.5 and bin 7 is 7.5 to 9. The overlap with box 2 starts
    // at 6 and the one with box 3 at 8, so the two pairs come from the two outer bins.
    const float mu = (lo + hi) * 0.5f;
    EXPECT_EQ(m_bp.binLower(0), lo);
    EXPECT_EQ(m_bp.binUpper(7), hi);
    for (std::uint32_t b = 1; b < 8; ++b) EXPECT_FLOAT_EQ(m_bp.binLower(b), mu) << b;
    for (std::uint32_t b = 1; b < 7; ++b) EXPECT_EQ(m_bp.binLower(b), m_bp.binUpper(b)) << b;
    const float lo2 = m_bp.movedBounds().min.z;
    // The same on z, where the mover spans -0.5 to 1.5 and the inner edges fall on 0.5.
    const float mu2 = (lo2 + m_bp.movedBounds().max.z) * 0.5f;
    EXPECT_EQ(m_bp.subBinLower(0), lo2);
    for (std::uint32_t s = 1; s < 4; ++s) EXPECT_FLOAT_EQ(m_bp.subBinLower(s), mu2) << s;
    EXPECT_EQ(m_bp.subBinUpper(3), m_bp.movedBounds().max.z);
}

TEST_F(CollisionBroadPhaseTest, FullCellKeeps4096Pairs) {
    // 101 * 100 / 2 gives 5050. Each overlap starts at the lower corner of the moved bounds, hence
    // bin 0 and sub-bin 0. The count is also above the 64 proxies reserved.
    for (int i = 0; i < 101; ++i) addBox(0, 0, 0, 1, 1, 1);  // 5050 pairs, all in cell 0
    ASSERT_TRUE(pass());
    // 954 pairs are left out, yet the pass answers true: reaching the cap is not treated as a
    // failure, unlike a list that cannot get memory.
    EXPECT_EQ(m_bp.pairCount(0), CCollisionBroadPhase::kMaxCellPairs);
    EXPECT_EQ(m_bp.getPairCount(), CCollisionBroadPhase::kMaxCellPairs);
    EXPECT_TRUE(std::adjacent_find(m_lastPairs.begin(), m_lastPairs.end()) == m_lastPairs.end());
}

// Random boxes on a half-unit lattice (many exact touches) moving, leaving A, joining and
// leaving: every pass reports exactly the brute-force pairs, each once, in the cell holding the
// lower end of the overlap.
class CollisionBroadPhaseOracle : public CollisionBroadPhaseTest,
                                  public ::testing::WithParamInterface<BpTestForm> {};

TEST_P(CollisionBroadPhaseOracle, MatchesBruteForceOverManyPasses) {
    const BpTestForm form = GetParam();
    if (form == BpTestForm::OpenMp && !kBpTestRunOpenMp) GTEST_SKIP();
    // A fixed seed for each form, so a failing round can be run again. The draws inside one
    // argument list have no fixed order in C++, so another compiler may build other boxes from the
    // same seed.
    std::mt19937 random(1234u + static_cast<unsigned>(form));
    // lattice(80) yields 0 to 39.5 in steps of 0.5. Such values are exact in a float, so boxes
    // that should touch do so without rounding.
    const auto lattice = [&](int steps) { return 0.5f * static_cast<float>(random() % steps); };
    const auto randomBox = [&]() {
        addBox(lattice(80), lattice(12), lattice(40), 0.5f + lattice(4), 0.5f + lattice(4),
               0.5f + lattice(4));
    };
    // Almost twice the capacity reserved in SetUp, so the first round also covers growth.
    for (int i = 0; i < 120; ++i) randomBox();
    bool sawStraddle = false;
    std::uint32_t rebuildsBefore = m_bp.rebuildCount();
    // libgomp's idle workers spin between regions, which costs much more on a busy machine:
    // the OpenMP form runs the sparse and the dense rounds shorter.
    const int sparseRounds = form == BpTestForm::OpenMp ? 4 : 16;
    const int rounds = form == BpTestForm::OpenMp ? 12 : 46;
    for (int round = 0; round < rounds; ++round) {
        // Taken first, because pass cleans the proxies and would leave nothing to expect.
        const std::vector<std::uint32_t> expected = brutePairs();
        ASSERT_TRUE(pass(form)) << round;
        ASSERT_EQ(m_lastPairs, expected) << bpTestFormName(form) << " round " << round;
        for (std::uint32_t c = 0; c < CCollisionBroadPhase::kCellCount; ++c) {
            for (std::uint32_t k = 0; k < m_bp.pairCount(c); ++k) {
                const std::uint32_t word = m_bp.pairs(c)[k];
                const std::uint32_t i = word >> 16;
                const std::uint32_t j = word & 0xFFFFu;
                ASSERT_LT(i, j);
                ASSERT_EQ(c, expectedCell(i, j)) << i << "," << j;
                const std::uint32_t d1 = m_bp.binAxis();
                for (std::uint32_t b = 1; b < 8; ++b) {
                    const float edge = m_bp.binLower(b);
                    // Both boxes crossing the same inner edge puts both into the bins on either
                    // side, where the pair is met twice. This is the case that the rule of
                    // reporting in one cell exists for, and the flag proves that the random scenes
                    // contain it.
                    if (m_bp.record(i).lower[d1] < edge && edge < m_bp.record(i).upper[d1] &&
                        m_bp.record(j).lower[d1] < edge && edge < m_bp.record(j).upper[d1]) {
                        sawStraddle = true;
                    }
                }
            }
        }
        if (round < sparseRounds) {
            // Sparse rounds first, while the slab sets are exact: two boxes jump inside A, so
            // the moved cells are small and the unmoved partners come only through the slabs.
            for (int k = 0; k < 2; ++k) {
                // Both draws may name the same proxy; the second move then finds it dirty and does
                // not queue it again.
                moveBox(static_cast<std::uint32_t>(random() % m_proxies.size()), 4 + lattice(64),
                        1 + lattice(8), 4 + lattice(24));
            }
            continue;
        }
        // Next round: a third of the boxes move; now and then one leaves A, one goes, one joins.
        for (std::uint32_t i = 0; i < m_proxies.size(); ++i) {
            if (random() % 3 != 0) continue;
            // Other boxes end at x 41.5 at most, so an offset of 90 puts this one far outside
            // them. It happens only if the draw above also picked box 5 in that round.
            const float far = round % 7 == 3 && i == 5 ? 90.0f : 0.0f;
            moveBox(i, lattice(80) + far, lattice(12), lattice(40));
        }
        // Removal comes after the moves, so the proxy taken out or the last one put in its place
        // may still be dirty and on the moved list.
        if (round % 4 == 1) removeAt(static_cast<std::uint32_t>(random() % m_proxies.size()));
        if (round % 4 == 2) randomBox();
    }
    EXPECT_TRUE(sawStraddle);
    // The first pass accounts for one rebuild, so this asks for at least one more during the later
    // rounds.
    EXPECT_GT(m_bp.rebuildCount(), rebuildsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(CollisionBroadPhaseForms, CollisionBroadPhaseOracle,
                         ::testing::Values(BpTestForm::Serial, BpTestForm::OpenMp,
                                           BpTestForm::Queue, BpTestForm::WideQueue),
                         [](const ::testing::TestParamInfo<BpTestForm>& param) {
                             // googletest wants these suffixes unique and made of letters, digits
                             // or underscores.
                             return std::string(bpTestFormName(param.param));
                         });

// ---- grid bounds, slabs and the moved list

TEST_F(CollisionBroadPhaseTest, LeavingAOrRemovingAnEdgeBoxRebuildsGridAndSlabs) {
    addBox(2, 1, 2, 2, 1, 2);      // x 0..4, touches A's lower x
    addBox(30, 1, 2, 2, 1, 2);     // x 28..32, touches A's upper x
    addBox(16, 1, 2, 2, 0.5f, 1);  // strictly inside A
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.rebuildCount(), 1u);
    // A spans x 0 to 32, shared among 8 slabs.
    EXPECT_EQ(m_bp.slabWidth(false), 4.0f);

    // The box now covers x 15 to 19 and still touches no face of A, so updating its own slab bits
    // is enough.
    moveBox(2, 17, 1, 2);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.rebuildCount(), 1u);

    moveBox(2, 44, 1, 2);  // x 42..46: outside A
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.rebuildCount(), 2u);
    EXPECT_EQ(m_bp.gridBounds().max.x, 46.0f);
    EXPECT_EQ(m_bp.gridBounds().min.x, 0.0f);
    const float w = m_bp.slabWidth(false);
    EXPECT_EQ(w, 46.0f / 8.0f);
    // Every slab the stored boxes reach has their bits, in the new geometry.
    for (std::uint32_t i = 0; i < 3; ++i) {
        for (std::uint32_t k = 0; k < 8; ++k) {
            const float lo = static_cast<float>(k) * w;
            // Tested in one direction only. Bits are not cleared between rebuilds, so a set bit in
            // a slab the box does not reach would be no error, while a missing one could lose a
            // pair.
            if (m_bp.record(i).upper[0] > lo && m_bp.record(i).lower[0] < lo + w) {
                EXPECT_TRUE(m_bp.slabBit(false, k, i)) << i << " slab " << k;
            }
        }
    }

    removeAt(2);  // touched A's upper x
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.rebuildCount(), 3u);
    // Without box 2 the bounds shrink back to the upper end of box 1.
    EXPECT_EQ(m_bp.gridBounds().max.x, 32.0f);

    addBox(16, 1, 2, 2, 0.5f, 1);
    ASSERT_TRUE(pass());
    // Counted after the box is back in, so only the removal below is judged.
    const std::uint32_t rebuilds = m_bp.rebuildCount();
    removeAt(2);  // strictly inside A
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_bp.rebuildCount(), rebuilds);
}

TEST_F(CollisionBroadPhaseTest, AddMovedReusesHolesAndRemovalWidensRemovedBounds) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(5, 0, 0, 1, 2, 1);
    addBox(9, 0, 0, 1, 1, 1);
    CCollisionProxy* third = m_proxies[2];
    removeAt(1);
    EXPECT_EQ(m_bp.movedCount(), 3u);
    // The slot is emptied in place and not closed up, so movedCount still includes it and the
    // entry behind it stays in slot 2, although that proxy's index has changed from 2 to 1.
    EXPECT_EQ(m_bp.movedAt(1), nullptr);
    EXPECT_EQ(m_bp.holeCount(), 1u);
    EXPECT_EQ(m_bp.removedBounds().max.y, 2.0f);
    EXPECT_EQ(m_bp.removedBounds().min.x, 4.0f);
    EXPECT_EQ(m_bp.movedAt(2), third);

    const std::uint32_t joined = addBox(0.5f, 0, 0, 1, 1, 1);
    // The new proxy takes the freed slot 1 and the list does not get longer.
    EXPECT_EQ(m_bp.movedAt(1), m_proxies[joined]);
    EXPECT_EQ(m_bp.holeCount(), 0u);
    EXPECT_EQ(m_bp.movedCount(), 3u);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(0, joined)});
    // Empty bounds are stored inverted, with max at -FLT_MAX, so the first box that widens them
    // sets them outright.
    EXPECT_EQ(m_bp.removedBounds().max.y, -FLT_MAX);

    removeAt(0);  // clean: no hole, but the removed bounds grow
    EXPECT_EQ(m_bp.holeCount(), 0u);
    EXPECT_EQ(m_bp.removedBounds().min.x, -1.0f);
}

TEST_F(CollisionBroadPhaseTest, FullMovedListFallsBackToTheDirtyMembers) {
    initBroadPhase(2);
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1, 0, 0, 1, 1, 1);
    addBox(0.5f, 0.5f, 0, 1, 1, 1);  // the list holds two
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs,
              (std::vector<std::uint32_t>{bpTestWord(0, 1), bpTestWord(0, 2), bpTestWord(1, 2)}));
    // The third proxy had no slot in the list, so endPass must clean the members that the pass
    // collected itself.
    EXPECT_FALSE(m_proxies[2]->isDirty());
}

// ---- failures

TEST_F(CollisionBroadPhaseTest, SerialScratchFailureFailsThePassAndKeepsTheMovedList) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1, 0, 0, 1, 1, 1);
    ASSERT_TRUE(pass());
    moveBox(0, 0.5f, 0, 0);
    m_world.failNextAllocation();
    EXPECT_FALSE(pass());
    // The earlier pass had reported the pair 0-1; a failed pass must not leave such old pairs to
    // be read.
    EXPECT_EQ(m_bp.getPairCount(), 0u);
    EXPECT_EQ(m_bp.movedCount(), 1u);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(0, 1)});
}

TEST_F(CollisionBroadPhaseTest, PairListThatCannotGrowFailsThePass) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1, 0, 0, 1, 1, 1);
    // The pass asks for its scratch, then for the first pair list's storage.
    m_world.allocator().failAt(m_world.allocator().requests() + 1);
    // A list without memory fails the whole pass, so the owner does not take a partial set of
    // pairs for a complete one.
    EXPECT_FALSE(pass());
    EXPECT_EQ(m_bp.movedCount(), 2u);
    ASSERT_TRUE(pass());
    EXPECT_EQ(m_lastPairs, std::vector<std::uint32_t>{bpTestWord(0, 1)});
}

TEST_F(CollisionBroadPhaseTest, BoundsTaskFailureFailsBeforeAnyBoxIsRefreshed) {
    addBox(0, 0, 0, 1, 1, 1);
    addBox(1, 0, 0, 1, 1, 1);
    ASSERT_TRUE(pass(BpTestForm::Queue));
    moveBox(0, 5, 0, 0);
    m_world.failNextAllocation();
    EXPECT_FALSE(pass(BpTestForm::Queue));
    // Still the upper end from the first pass. The failure comes before the first record is
    // written, so the records keep one consistent state; the retry below stores 5 + 1.
    EXPECT_EQ(m_bp.record(0).upper[0], 1.0f);
    EXPECT_EQ(m_bp.movedCount(), 1u);
    ASSERT_TRUE(pass(BpTestForm::Queue));
    EXPECT_EQ(m_bp.record(0).upper[0], 6.0f);
}

TEST(CollisionBroadPhasePool, TakeWaitsForABlockWhenThePoolIsEmpty) {
    constexpr std::size_t kBytes = 64;
    std::vector<unsigned char> storage(kBytes * mgfx::CCollisionScratchPool::kBlockCount);
    mgfx::CCollisionScratchPool pool;
    pool.reset(storage.data(), kBytes);
    std::vector<void*> taken;
    for (std::uint32_t k = 0; k < mgfx::CCollisionScratchPool::kBlockCount; ++k)
        taken.push_back(pool.take());
    // A sorted copy, since the order in which blocks were taken is needed again further down.
    // Sixteen distinct addresses starting at the base mean that no block was handed out twice.
    std::vector<void*> sorted = taken;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    EXPECT_EQ(sorted.front(), storage.data());
    EXPECT_EQ(pool.freeCount(), 0u);

    std::atomic<bool> done{false};
    void* late = nullptr;
    std::thread waiter([&] {
        late = pool.take();
        done.store(true);
    });
    // True whether or not the waiter has started yet, so this check does not depend on timing.
    EXPECT_FALSE(done.load());  // nothing to take until a block comes back
    pool.give(taken[5]);
    // The join also orders the threads, which makes it valid to read the plain pointer late
    // afterwards.
    waiter.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(late, taken[5]);
}

// ---- queries

class CollisionBroadPhaseQuery : public CollisionBroadPhaseTest {
protected:
    void SetUp() override {
        // The base SetUp creates the world check and the broad phase; the boxes can only be added
        // after it.
        CollisionBroadPhaseTest::SetUp();
        addBox(10, 0, 0, 1, 1, 1);
        addBox(20, 0, 0, 1, 1, 1);
        addBox(30, 0, 0, 1, 1, 1);
        // Queries work on the stored records and slab sets, which exist only after a pass. The
        // boxes cover x 9 to 11, 19 to 21 and 29 to 31, and A covers x 9 to 31 with y and z from
        // -1 to 1.
        ASSERT_TRUE(pass());
    }
    // Casts along x only, so dx has to be 1 or -1 to keep the direction at unit length. The query
    // is rebuilt each time and kept in the member, where the caller reads the hit.
    bool cast(float ox, float oy, float oz, float dx, float maxDistance = 1000.0f) {
        query = mgfx::SCollisionBpRayQuery{};
        query.origin = Vector4{ox, oy, oz, 0};
        query.direction = Vector4{dx, 0, 0, 0};
        query.maxDistance = maxDistance;
        query.predicate = &predicate;
        return m_bp.castRay(query);
    }
    mgfx::SCollisionBpRayQuery query;
    BpTestPredicate predicate;
};

TEST_F(CollisionBroadPhaseQuery, RayHitsTheNearestBoxFromOutsideAndInside) {
    ASSERT_TRUE(cast(0, 0, 0, 1));
    EXPECT_EQ(query.hitProxy, m_proxies[0]);
    EXPECT_FLOAT_EQ(query.hitPoint.x, 9.0f);
    EXPECT_EQ(query.hitPoint.w, 0.0f);
    EXPECT_FLOAT_EQ(query.hitNormal.x, -1.0f);
    ASSERT_TRUE(cast(40, 0, 0, -1));
    EXPECT_EQ(query.hitProxy, m_proxies[2]);
    EXPECT_FLOAT_EQ(query.hitPoint.x, 31.0f);
    ASSERT_TRUE(cast(15, 0, 0, 1));
    EXPECT_EQ(query.hitProxy, m_proxies[1]);
    EXPECT_FLOAT_EQ(query.hitPoint.x, 19.0f);
    // Rejecting the nearest box must not end the search: the ray goes on to box 2.
    predicate.rejected = m_proxies[1];
    ASSERT_TRUE(cast(15, 0, 0, 1));
    EXPECT_EQ(query.hitProxy, m_proxies[2]);
}

TEST_F(CollisionBroadPhaseQuery, RayIsCutAtTheMaximumDistance) {
    struct Case {
        float ox, maxDistance;
        bool hits;
    };
    // Box 0's face at x 9 from outside A, box 1's face at 19 from inside.
    const Case cases[] = {{0, 8.5f, false},   {0, 9.5f, true},   {-30, 38.5f, false},
                          {-30, 39.5f, true}, {15, 3.5f, false}, {15, 4.5f, true}};
    for (const Case& c : cases) {
        // Each limit lies 0.5 to one side of the true distance: 9 from x 0, 39 from x -30 and 4
        // from x 15. The casts from -30 show that the distance counts from the origin and not from
        // where the ray enters A.
        EXPECT_EQ(cast(c.ox, 0, 0, 1, c.maxDistance), c.hits) << c.ox << " " << c.maxDistance;
        EXPECT_EQ(query.hitProxy != nullptr, c.hits);
    }
}

TEST_F(CollisionBroadPhaseQuery, RayMissingAOrUnusableTestsNoProxy) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vector4 origin, direction;
        float maxDistance;
    };
    // From the third row on, each case spoils one input of a ray that would otherwise hit box 0 at
    // x 9, so a miss can only come from that input.
    const Case cases[] = {
        {{0, 5, 0, 0}, {1, 0, 0, 0}, 1000},    // passes above A
        {{0, 0, 0, 0}, {-1, 0, 0, 0}, 1000},   // points away
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 1000},    // no direction
        {{0, 0, 0, 0}, {nan, 0, 0, 0}, 1000},  // direction not finite
        {{0, 0, 0, 0}, {INFINITY, 0, 0, 0}, 1000},
        {{nan, 0, 0, 0}, {1, 0, 0, 0}, 1000},  // origin not finite
        {{0, -INFINITY, 0, 0}, {1, 0, 0, 0}, 1000},
        {{0, 0, 0, 0}, {1, 0, 0, 0}, nan},  // maximum distance not finite
        {{0, 0, 0, 0}, {1, 0, 0, 0}, INFINITY},
        {{0, 0, 0, 0}, {1, 0, 0, 0}, 0},  // zero-length segment
    };
    for (const Case& c : cases) {
        query = mgfx::SCollisionBpRayQuery{};
        query.origin = c.origin;
        query.direction = c.direction;
        query.maxDistance = c.maxDistance;
        query.predicate = &predicate;
        // Preset to a real proxy, so the null expected below shows that castRay clears the output
        // even when it gives up early.
        query.hitProxy = m_proxies[0];
        EXPECT_FALSE(m_bp.castRay(query));
        EXPECT_EQ(query.hitProxy, nullptr);
    }
    EXPECT_EQ(predicate.calls, 0);
}

TEST_F(CollisionBroadPhaseQuery, GroupFilterSkipsOrKeepsTheMaskedGroups) {
    // No pass follows, so the filter has to see the group as it is when the query runs.
    m_proxies[0]->setGroup(2);
    struct Case {
        std::uint32_t mask;
        std::uint8_t mode;
        float ox, dx;
        int hit;  // -1: none
    };
    const Case cases[] = {{0, 0, 0, 1, 0},   {2, 0, 0, 1, 1},  {2, 1, 0, 1, 0},
                          {2, 1, 15, 1, -1}, {4, 1, 0, 1, -1}, {4, 0, 0, 1, 0}};
    // With mask 2, mode 0 passes over box 0 and hits box 1, while mode 1 accepts box 0 alone and
    // finds nothing from x 15, where that box lies behind. No predicate is set, which a query
    // allows.
    for (const Case& c : cases) {
        query = mgfx::SCollisionBpRayQuery{};
        query.origin = Vector4{c.ox, 0, 0, 0};
        query.direction = Vector4{c.dx, 0, 0, 0};
        query.groupMask = c.mask;
        query.filterMode = c.mode;
        const bool hit = m_bp.castRay(query);
        EXPECT_EQ(hit, c.hit >= 0) << c.mask << " mode " << int{c.mode} << " from " << c.ox;
        if (hit) {
            EXPECT_EQ(query.hitProxy, m_proxies[static_cast<std::uint32_t>(c.hit)]);
        }
    }
}

TEST_F(CollisionBroadPhaseQuery, RayUsesTheGivenCandidateSet) {
    mgfx::CCollisionBitArray candidates;
    ASSERT_TRUE(cast(0, 0, 0, 1));
    query.candidates = &candidates;
    // Cleared so that the check below cannot pass on the result of the first cast.
    query.hitProxy = nullptr;
    ASSERT_TRUE(m_bp.castRay(query));
    EXPECT_EQ(query.hitProxy, m_proxies[0]);
    // The set started empty; the cast sized it to one bit for each proxy.
    EXPECT_EQ(candidates.bitCount(), 3u);
}

TEST_F(CollisionBroadPhaseQuery, ShapeQueryCollectsOverlappingMembers) {
    CCollisionProxy* sphere =
        m_world->createSphereProxy(mgfx::SCollisionSphere{Vector4{15, 0, 0, 0}, 6});
    ASSERT_NE(sphere, nullptr);
    CCollisionProxy* found[4] = {};
    mgfx::SCollisionBpShapeQuery shape;
    shape.proxy = sphere;
    shape.capacity = 4;
    shape.results = found;
    // The sphere reaches from x 9 to 21, so it meets boxes 0 and 1 but not box 2, which starts at
    // 29.
    ASSERT_EQ(m_bp.queryShape(shape), 2u);
    EXPECT_EQ(found[0], m_proxies[0]);
    EXPECT_EQ(found[1], m_proxies[1]);
    shape.capacity = 1;
    // The result is the number written, not the number of members that overlap.
    EXPECT_EQ(m_bp.queryShape(shape), 1u);
    m_proxies[0]->setGroup(2);
    shape.capacity = 4;
    shape.groupMask = 2;
    shape.filterMode = 0;
    ASSERT_EQ(m_bp.queryShape(shape), 1u);
    EXPECT_EQ(found[0], m_proxies[1]);
    // The sphere's own box spans x 10.5 to 13.5 and y and z 0.7 to 3.7, which overlaps the record
    // of box 0. The nearest corner (11, 1, 1) is at squared distance 1 + 1.44 + 1.44 = 3.88, above
    // 1.5 squared = 2.25, so only the exact shape test can turn it down.
    sphere->setSize(Vector4{1.5f, 1.5f, 1.5f, 0});
    sphere->setPosition(Vector4{12, 2.2f, 2.2f, 1});  // meets box 0's record, not the box
    shape.groupMask = 0;
    EXPECT_EQ(m_bp.queryShape(shape), 0u);
    // The sphere was never put into m_proxies, so the fixture's destructor does not release it.
    sphere->release();
}

}  // namespace
