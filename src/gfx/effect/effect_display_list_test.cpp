// The effect display list: its block and stream, the depth key and buckets, a full list, the
// far-to-near order, the open count, the frame states and their waits, what begin copies,
// collecting an object, registration from several threads and destruction.
#include "gfx/effect/effect_display_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_duplicator.h"
#include "gfx/effect/effect_system.h"
#include "gfx/scene/scene_context.h"
#include "system/mgfx/streams.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_draw_record_writer.h"
#include "testing/failing_allocator.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace {

using Frame = CDX9EffectDisplayList::S_FRAME;

// Sleep(0) calls of spin waits, counted while a ScopedSpinCounter lives.
std::atomic<int> g_listSpins{0};
// Installed as the win32 sleep hook, so a Sleep made by a spin wait lands here instead. It adds
// one to the counter another thread is polling and then yields, which gives the thread that must
// end the wait a chance to run.
void countListSpin(win32::DWORD) {
    g_listSpins.fetch_add(1);
    std::this_thread::yield();
}
// Lives for the length of a test or of one loop pass. The counter and the hook are process-wide,
// so two of these must not overlap: the inner one's destructor would remove the hook while the
// outer one still relies on it.
struct ScopedSpinCounter {
    ScopedSpinCounter() {
        // Cleared before the hook goes in, so that a spin counted by an earlier scope cannot
        // satisfy awaitSpin in this one.
        g_listSpins = 0;
        win32::setSleepHook(&countListSpin);
    }
    ~ScopedSpinCounter() { win32::setSleepHook(nullptr); }
    // Returns once some thread has spun, or once 'instead' is set (the wait did not happen).
    static void awaitSpin(const std::atomic<bool>& instead) {
        while (g_listSpins.load() == 0 && !instead.load()) std::this_thread::yield();
    }
};

// The draw step seam, with what it saw.
struct SeenDrawStep {
    // 99 is not one of the frame states, which run from 0 to 3, so a comparison after a step that
    // did not run fails instead of matching by chance. The vertex count starts at 99 for the same
    // use.
    std::uint32_t state = 99;
    std::uint32_t vertexCount = 99;
    bool answer = true;
    std::atomic<bool> entered{false};
    bool holdUntilSpin = false;  // return only once another thread spins (or 'released')
    // Ends the hold when the awaited spin does not come. The test sets it before joining, so a
    // begin that failed to wait shows up as a failed expectation and not as a hang.
    std::atomic<bool> released{false};
};
// The seam takes a plain function pointer, which cannot carry a capture, so the step finds its
// observer through this global. ScopedDrawStep sets and clears it.
SeenDrawStep* g_seenStep = nullptr;
// Runs inside draw, on whichever thread called it. The observations are written before 'entered'
// is set, so a thread that has seen 'entered' may read them. The answer is passed back through
// draw to its caller.
bool seeDrawStep(CDX9EffectDisplayList&, const Frame& frame) {
    g_seenStep->state = frame.state.load();
    g_seenStep->vertexCount = frame.vertexCount;
    g_seenStep->entered = true;
    // Keeps the frame in its drawing state until another thread is known to be waiting for it.
    // Without the hold the draw could finish before that thread reached begin, and there would be
    // no wait to observe.
    if (g_seenStep->holdUntilSpin) ScopedSpinCounter::awaitSpin(g_seenStep->released);
    return g_seenStep->answer;
}
struct ScopedDrawStep {
    explicit ScopedDrawStep(SeenDrawStep& seen) {
        // The observer is in place before the step can be called, and the destructor goes the
        // other way round: first the seam is restored, then the pointer is cleared. Either order
        // reversed would let seeDrawStep run with a null pointer.
        g_seenStep = &seen;
        setEffectDisplayListDrawStepForTests(&seeDrawStep);
    }
    ~ScopedDrawStep() {
        setEffectDisplayListDrawStepForTests(nullptr);
        g_seenStep = nullptr;
    }
};

// A camera at the origin looking down -z with the given planes, its matrices computed.
S_CAMERA listCamera(float nearPlane, float farPlane) {
    CCamera camera;
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    const float up[4] = {0, 1, 0, 0};
    camera.setup(eye, target, up, 0.0f, 0.8f, nearPlane, farPlane, 1.0f, 1.0f);
    return camera;
}

// Base of the list tests: the device comes from DeviceTest, the memory from a counting heap that
// can be told to fail. Lists from make stay in 'lists' and are released in TearDown, which then
// expects the heap to be empty. Whatever else a test takes from this heap it must release itself
// before it ends.
class EffectDisplayListTest : public testing::DeviceTest {
protected:
    void TearDown() override {
        // An answer of 0 means the fixture held the last reference, so a test that adds a
        // reference to a list must give it back. A test that releases a list itself must call
        // forget first, or the list would be released twice.
        for (CDX9EffectDisplayList* list : lists) EXPECT_EQ(list->release(), 0);
        lists.clear();
        EXPECT_EQ(heap.live(), 0);
        // The base goes last because the lists still need the device while they are destroyed:
        // they hold references to a vertex stream made from it and clear their own binding in its
        // slot 0.
        DeviceTest::TearDown();
    }
    // A list the fixture releases at the end.
    CDX9EffectDisplayList* make(std::uint32_t maxItems = 64, std::uint32_t bucketCount = 4096,
                                std::uint32_t frames = 2, std::uint32_t vertexCapacity = 256) {
        // Mind the order: make takes maxItems before bucketCount, createEffectDisplayList takes
        // bucketCount before maxItems. Both are plain 32-bit counts, so the compiler would not
        // notice a swap.
        CDX9EffectDisplayList* list = createEffectDisplayList(device, bucketCount, maxItems,
                                                              vertexCapacity, frames, &heap, 0);
        // EXPECT and not ASSERT, because a fatal assertion can stand only in a function that
        // returns void. A null list is therefore returned, and the tests check for it before using
        // it.
        EXPECT_NE(list, nullptr);
        if (list != nullptr) lists.push_back(list);
        return list;
    }
    // Takes a list out of the fixture's care.
    void forget(CDX9EffectDisplayList* list) { std::erase(lists, list); }
    // Opens the list with a camera of the planes (far 2^16: keys are 1 - k / 16 at depth 2^-k).
    static void open(CDX9EffectDisplayList* list, float nearPlane = 1.0f,
                     float farPlane = 65536.0f) {
        // Opened with a count of 1, so a single end closes and links the list. A failure here
        // leaves this helper only; the calling test carries on.
        ASSERT_TRUE(list->begin(1, listCamera(nearPlane, farPlane), nullptr, nullptr));
    }
    // Walks the chain that the last closing end made, head first, and returns the record pointers
    // in that order. Tests compare addresses, so the records themselves are not read.
    static std::vector<const std::uint8_t*> linkedRecords(const CDX9EffectDisplayList* list) {
        std::vector<const std::uint8_t*> out;
        for (const auto* item = list->linkedItems(); item != nullptr; item = item->next)
            out.push_back(item->record);
        return out;
    }

    z64test::FailingAllocator heap;
    std::vector<CDX9EffectDisplayList*> lists;
    std::uint8_t records[16] = {};  // draw objects by address
};

// The expected values follow the piecewise linear formula and not the true logarithm: 3 is 0.75 x
// 2^2, which gives 1.5 + 2 - 2 = 1.5, where log2(3) is about 1.585. The formula's results here are
// exact in binary, so they are compared with EXPECT_EQ and no tolerance.
TEST(EffectLog2, PiecewiseLinearBaseTwo) {
    struct Case {
        float x;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 0.0f},
        {2.0f, 1.0f},
        {1024.0f, 10.0f},
        {0.5f, -1.0f},
        {1.0f / 32.0f, -5.0f},
        {0.75f, -0.5f},                     // 0.75 x 2^0: 1.5 + 0 - 2
        {3.0f, 1.5f},                       // 0.75 x 2^2
        {6.0f, 2.5f},                       // 0.75 x 2^3
        {std::ldexp(1.0f, -149), -149.0f},  // the smallest subnormal: 0.5 x 2^-148
        {0.0f, -128.0f},
        {-0.0f, -128.0f},
        {-4.0f, -128.0f},
        {-std::numeric_limits<float>::infinity(), -128.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(effectLog2(c.x), c.expected);
    }
    // Checked apart from the table because NaN compares unequal to itself. It also fails the test
    // x <= 0, so it has to come out as NaN and not as -128.
    EXPECT_TRUE(std::isnan(effectLog2(std::numeric_limits<float>::quiet_NaN())));
}

// ---- Creation ---------------------------------------------------------------------------------

TEST_F(EffectDisplayListTest, OneBlockOfAlignedSectionsAndOneStreamSharedByTheFrames) {
    // The four counts differ from one another, so two arguments stored in each other's place would
    // show up in the getters below.
    constexpr std::uint32_t kItems = 10, kBuckets = 100, kFrames = 3, kVertices = 7;
    CDX9EffectDisplayList* list = make(kItems, kBuckets, kFrames, kVertices);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRefCount(), 1);
    // One live block although a vertex stream exists too: the stream's memory does not come from
    // this heap. The next check puts the whole of the used size under tag 9.
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(heap.getTagUsedSize(9), heap.getUsedSize());
    EXPECT_EQ(list->maxItems(), kItems);
    EXPECT_EQ(list->bucketCount(), kBuckets);
    EXPECT_EQ(list->frameCount(), kFrames);
    EXPECT_EQ(list->vertexCapacity(), kVertices);
    EXPECT_EQ(list->stencilUse, 0u);
    EXPECT_EQ(list->stencilMask, 255u);
    EXPECT_EQ(list->optionFirstItemKeys, 1);
    EXPECT_EQ(list->optionFrameBlend, 0);
    EXPECT_EQ(list->openCount(), 0u);

    const auto* begin = reinterpret_cast<const std::uint8_t*>(list);
    const std::uint8_t* end = begin + heap.getBlockSize(list);
    const auto aligned = [](const void* p) {
        return reinterpret_cast<std::uintptr_t>(p) % 16 == 0;
    };
    CDX9VertexStream* stream = list->frame(0).vertexBuffer;
    ASSERT_NE(stream, nullptr);
    // The frames share one stream and each holds a reference, so three frames make a count of 3
    // and creation leaves none over. The stream has room for one frame's vertices, 7 x 32 = 224
    // bytes, not for three times that.
    EXPECT_EQ(stream->getRefCount(), static_cast<std::int32_t>(kFrames));
    EXPECT_EQ(stream->m_size, kVertices * 32u);
    EXPECT_TRUE(stream->isDynamic());
    const Frame& first = list->frame(0);
    const Frame& last = list->frame(kFrames - 1);
    // Frames, then the command arrays, the texture tables and the vertex areas, in order.
    EXPECT_GT(reinterpret_cast<const std::uint8_t*>(&first), begin);
    EXPECT_TRUE(aligned(&first) && aligned(first.commands) && aligned(first.textures) &&
                aligned(first.vertexArea));
    // The sections are compared by address. GT demands a gap, so something else lies between the
    // frames and the commands and between the texture tables and the vertex areas; GE lets the
    // texture tables start right where the last command array ends.
    EXPECT_GT(reinterpret_cast<const std::uint8_t*>(first.commands),
              reinterpret_cast<const std::uint8_t*>(&last + 1));
    EXPECT_GE(reinterpret_cast<const std::uint8_t*>(first.textures),
              reinterpret_cast<const std::uint8_t*>(last.commands + kItems));
    EXPECT_GT(first.vertexArea, reinterpret_cast<const std::uint8_t*>(last.textures + kItems));
    EXPECT_LE(last.vertexArea + kVertices * 32, end);
    // Each per-frame array is cut from one run at a fixed stride. For frame 2 the commands start
    // 20 entries in, the textures 20 entries in, and the vertex area 2 x 7 x 32 = 448 bytes in.
    for (std::uint32_t i = 0; i < kFrames; ++i) {
        SCOPED_TRACE(i);
        const Frame& f = list->frame(i);
        EXPECT_EQ(f.vertexBuffer, stream);
        EXPECT_EQ(f.state.load(), CDX9EffectDisplayList::FRAME_FREE);
        EXPECT_EQ(f.maxItems, kItems);
        EXPECT_EQ(f.commands, first.commands + kItems * i);
        EXPECT_EQ(f.textures, first.textures + kItems * i);
        EXPECT_EQ(f.vertexArea, first.vertexArea + kVertices * 32 * i);
    }
    for (std::uint32_t b = 0; b < kBuckets; ++b) EXPECT_EQ(list->bucketHead(b), nullptr);
}

TEST_F(EffectDisplayListTest, CreationRefusesZerosAndKeepsNothingWhenItFails) {
    struct Case {
        const char* name;
        bool device;
        std::uint32_t buckets, items, vertices, frames;
        bool allocator;
    };
    // Each row breaks one condition and keeps the others valid. 0x08000000 vertices are 2^27, and
    // times 32 bytes that is 2^32, one more than 32 bits can hold. In the last row items times
    // frames alone comes close to 2^64 array entries.
    const Case zeros[] = {
        {"no device", false, 16, 4, 16, 2, true},
        {"no buckets", true, 0, 4, 16, 2, true},
        {"no items", true, 16, 0, 16, 2, true},
        {"no frames", true, 16, 4, 16, 0, true},
        {"no allocator", true, 16, 4, 16, 2, false},
        {"stream past 32 bits", true, 16, 4, 0x08000000u, 2, true},
        {"block past the address space", true, 16, 0xFFFFFFFFu, 16, 0xFFFFFFFFu, true},
    };
    for (const Case& c : zeros) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(createEffectDisplayList(c.device ? device : nullptr, c.buckets, c.items,
                                          c.vertices, c.frames, c.allocator ? &heap : nullptr, 0),
                  nullptr);
        // The heap is new for this test, so a request count of 0 shows that the arguments and
        // sizes are refused before the allocator is asked. The loop has to stay ahead of the
        // failure cases below, which do make requests.
        EXPECT_EQ(heap.requests(), 0);
    }

    // The first request fails, which covers the block itself; -1 afterwards turns the failure off
    // so that the next case gets past the allocation.
    heap.failAt(0);
    EXPECT_EQ(createEffectDisplayList(device, 16, 4, 16, 2, &heap, 0), nullptr);
    EXPECT_EQ(heap.live(), 0);
    heap.failAt(-1);

    // The log is cleared so that the single CreateVertexBuffer call counted below belongs to this
    // creation. With the buffer refused, the block must go back to the heap before null is
    // returned.
    clearLog();
    factory->script().failNext(d3d9::Op::CreateBuffer);
    EXPECT_EQ(createEffectDisplayList(device, 16, 4, 16, 2, &heap, 0), nullptr);
    EXPECT_EQ(calls("CreateVertexBuffer").size(), 1u);  // it was asked for, and refused
    EXPECT_EQ(heap.live(), 0);
}

// ---- Keys, buckets and the full list ----------------------------------------------------------

TEST_F(EffectDisplayListTest, DepthKeysAndBuckets) {
    CDX9EffectDisplayList* list = make();
    ASSERT_NE(list, nullptr);
    // Near 1, far 1024: depth 1/32 has key 1 - 5/10.
    ASSERT_TRUE(list->begin(1, listCamera(1.0f, 1024.0f), nullptr, nullptr));
    // far / near is 1024 and L(1024) = 10, so the scale is 1/10. Depth 1/32 has L = -5, its key is
    // 1 - 0.5 = 0.5, and with 4096 buckets it falls in 0.5 x 4096 = 2048. The scale is compared
    // loosely because 0.1 has no exact binary form.
    EXPECT_FLOAT_EQ(list->depthScale(), 0.1f);
    list->registerDraw(&records[0], 1.0f / 32.0f, nullptr);
    ASSERT_NE(list->bucketHead(2048), nullptr);
    EXPECT_EQ(list->bucketHead(2048)->key, 0.5f);
    EXPECT_EQ(list->bucketHead(2048)->record, &records[0]);
    EXPECT_EQ(list->highestBucket(), 2048u);
    // Closed before the loop opens it again, since begin refuses an open list. The null batcher
    // links the items but reads no record, so plain addresses can stand in for draw records
    // throughout these tests.
    list->end(nullptr);

    // Far 2^16 (scale exactly 1/16): depth 2^-k has key 1 - k/16, bucket 4096 - 256 k.
    struct Case {
        float depth;
        float key;
        std::uint32_t bucket;
    };
    // The last row is the top of the range: 1 - 2^-10 gives L = 2 x (1 - 2^-10) - 2 = -2^-9, and a
    // sixteenth of that is -2^-13. The key times 4096 is 4095.5, which is cut to 4095. The row
    // before it shows that key 0, the near plane itself, is still kept.
    const Case kept[] = {
        {0.5f, 15.0f / 16.0f, 3840},
        {0.75f, 1.0f - 0.5f / 16.0f, 3968},  // L = -0.5
        {1.0f / 256.0f, 0.5f, 2048},
        {std::ldexp(1.0f, -16), 0.0f, 0},                                    // the near plane
        {1.0f - std::ldexp(1.0f, -10), 1.0f - std::ldexp(1.0f, -13), 4095},  // L = -2^-9
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.depth);
        // The list is opened and closed here repeatedly with no draw in between. That works
        // because begin does not wait for a frame that is merely built; it takes it over, and the
        // undrawn contents are lost.
        open(list);
        list->registerDraw(&records[1], c.depth, &records[2]);
        EXPECT_EQ(list->itemCount(), 1u);
        const auto* item = list->bucketHead(c.bucket);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->key, c.key);
        EXPECT_EQ(item->value, &records[2]);
        EXPECT_EQ(list->highestBucket(), c.bucket);
        list->end(nullptr);
    }

    // 2^-17 lies inside (0, 1) but its key is 1 - 17/16 = -1/16, so it falls to the key test. The
    // others fall to the depth test, which has to be written so that NaN, for which comparisons
    // are false, is dropped as well.
    const float dropped[] = {1.0f,
                             1.5f,
                             0.0f,
                             -0.25f,
                             std::ldexp(1.0f, -17),  // nearer than the near plane
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    open(list);
    for (const float depth : dropped) list->registerDraw(&records[1], depth, nullptr);
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(list->refusedCount(), 0u);
    list->end(nullptr);
    EXPECT_EQ(list->linkedItems(), nullptr);
    // The peak still stems from the frames above with one draw each. Draws dropped for their depth
    // count neither as items nor as refusals, so this last frame adds nothing to it.
    EXPECT_EQ(list->peakRequests(), 1u);
}

// Follows one full list through a chain of registrations, each acting on the state the last one
// left. A larger bucket number means farther away, so when space runs out it is the highest bucket
// that gives up an item.
TEST_F(EffectDisplayListTest, AFullListDisplacesItsFarthestDrawsForNearerOnes) {
    // 16 buckets, far 2^16: depth 2^-k lands in bucket 16 - k.
    CDX9EffectDisplayList* list = make(3, 16);
    ASSERT_NE(list, nullptr);
    // With scale 1/16 and 16 buckets the key of the returned depth is exactly b / 16: for b = 12
    // the depth is 2^-4, the key 1 - 4/16 = 0.75 and the bucket 0.75 x 16 = 12. The cast keeps the
    // subtraction signed, since ldexp needs a negative exponent.
    const auto inBucket = [](std::uint32_t b) { return std::ldexp(1.0f, -(16 - int(b))); };
    std::uint8_t* const a = &records[0];
    std::uint8_t* const b = &records[1];
    std::uint8_t* const c = &records[2];
    open(list);
    // a goes in before b, and new items are put at the head, so b heads bucket 12 and is the first
    // to be displaced later.
    list->registerDraw(a, inBucket(12), nullptr);
    list->registerDraw(b, inBucket(12), nullptr);
    list->registerDraw(c, inBucket(8), nullptr);
    EXPECT_EQ(list->itemCount(), 3u);
    EXPECT_EQ(list->highestBucket(), 12u);

    struct Step {
        std::uint8_t* record;
        std::uint32_t bucket;
        bool kept;
        std::uint32_t highestAfter;
    };
    const Step steps[] = {
        {&records[3], 14, false, 12},  // farther than every draw: dropped
        {&records[4], 12, false, 12},  // in the highest bucket: dropped
        {&records[5], 4, true, 12},    // takes b (the head of 12); a is left there
        {&records[6], 2, true, 8},     // takes a; 12 is empty, c's bucket is the highest
        {&records[7], 6, true, 6},     // takes c; nothing above 6 is left
        {&records[8], 6, false, 6},
    };
    // Rises by one in every step, kept or not: either the new draw is turned away or an older one
    // loses its place for it. The item count stays at 3 throughout, as a displaced item is reused
    // for the newcomer.
    std::uint32_t refused = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.bucket);
        list->registerDraw(s.record, inBucket(s.bucket), nullptr);
        EXPECT_EQ(list->refusedCount(), ++refused);
        EXPECT_EQ(list->itemCount(), 3u);
        EXPECT_EQ(list->highestBucket(), s.highestAfter);
        EXPECT_EQ(
            list->bucketHead(s.bucket) != nullptr && list->bucketHead(s.bucket)->record == s.record,
            s.kept);
    }
    EXPECT_EQ(list->bucketHead(12), nullptr);
    EXPECT_EQ(list->bucketHead(8), nullptr);
    list->end(nullptr);
    EXPECT_EQ(linkedRecords(list),
              (std::vector<const std::uint8_t*>{&records[7], &records[5], &records[6]}));
    // Requests are the kept items plus the refusals: 3 in the list and 6 refused make 9. That is
    // the list size at which nothing would have been refused.
    EXPECT_EQ(list->peakRequests(), 9u);

    // A quieter frame keeps the peak; a busier one raises it.
    open(list);
    list->registerDraw(a, inBucket(3), nullptr);
    list->end(nullptr);
    EXPECT_EQ(list->peakRequests(), 9u);
    EXPECT_EQ(list->refusedCount(), 0u);  // cleared by begin
    open(list);
    // Ten draws spread over buckets 1 to 3 of a list with three places: 3 kept and 7 refused are
    // 10 requests, one above the old peak.
    for (int i = 0; i < 10; ++i) list->registerDraw(a, inBucket(1 + i % 3), nullptr);
    list->end(nullptr);
    EXPECT_EQ(list->peakRequests(), 10u);
    EXPECT_EQ(list->peakVertices(), 0u);  // nothing was built
}

TEST_F(EffectDisplayListTest, LinkedFarToNearWithEachBucketInReverseRegistration) {
    CDX9EffectDisplayList* list = make(64, 16);
    ASSERT_NE(list, nullptr);
    const auto inBucket = [](std::uint32_t b) { return std::ldexp(1.0f, -(16 - int(b))); };
    open(list);
    struct Draw {
        std::uint32_t record, bucket;
    };
    // Bucket 9 receives records 1 and then 4, bucket 3 receives 0, 2 and 6. As each goes in at the
    // head they come out as 4, 1 and 6, 2, 0, with bucket 15 ahead of them and bucket 0 behind.
    // Within a bucket the order is that of registration reversed; the keys are not compared.
    const Draw draws[] = {{0, 3}, {1, 9}, {2, 3}, {3, 0}, {4, 9}, {5, 15}, {6, 3}};
    for (const Draw& d : draws) list->registerDraw(&records[d.record], inBucket(d.bucket), nullptr);
    EXPECT_EQ(list->highestBucket(), 15u);
    list->end(nullptr);
    EXPECT_EQ(linkedRecords(list),
              (std::vector<const std::uint8_t*>{&records[5], &records[4], &records[1], &records[6],
                                                &records[2], &records[0], &records[3]}));
    // The next begin starts with empty buckets.
    open(list);
    for (std::uint32_t bucket = 0; bucket < 16; ++bucket)
        EXPECT_EQ(list->bucketHead(bucket), nullptr);
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(list->highestBucket(), 0u);
    list->end(nullptr);
    EXPECT_EQ(list->linkedItems(), nullptr);
}

// ---- Opening and closing, frame states ---------------------------------------------------------

TEST_F(EffectDisplayListTest, OpenCountGuardsBeginAndEnd) {
    CDX9EffectDisplayList* list = make();
    ASSERT_NE(list, nullptr);
    const S_CAMERA camera = listCamera(1.0f, 65536.0f);
    // An opening count of 0 is refused before the frame is advanced, as the unchanged frame index
    // shows.
    EXPECT_FALSE(list->begin(0, camera, nullptr, nullptr));
    EXPECT_EQ(list->currentFrame(), 0u);
    // The open count is unsigned, so an end on a closed list must leave it at 0; counting down
    // would wrap it to a huge value and the list would look open.
    EXPECT_EQ(list->end(nullptr), 0u);  // never opened: stays closed
    EXPECT_EQ(list->openCount(), 0u);

    // Two openings, so two ends are needed. The first only counts down: the frame stays in the
    // building state, nothing is linked, and draws are still taken, which is why record 1 turns up
    // in the list after the second end.
    ASSERT_TRUE(list->begin(2, camera, nullptr, nullptr));
    const std::uint32_t current = list->currentFrame();
    list->registerDraw(&records[0], 0.5f, nullptr);
    EXPECT_FALSE(list->begin(1, camera, nullptr, nullptr));  // open: nothing changes
    EXPECT_EQ(list->currentFrame(), current);
    EXPECT_EQ(list->itemCount(), 1u);
    EXPECT_EQ(list->end(nullptr), 0u);
    EXPECT_EQ(list->openCount(), 1u);
    EXPECT_EQ(list->frame(current).state.load(), CDX9EffectDisplayList::FRAME_BUILDING);
    EXPECT_EQ(list->linkedItems(), nullptr);  // not linked yet
    list->registerDraw(&records[1], 0.5f, nullptr);
    EXPECT_EQ(list->end(nullptr), 0u);
    EXPECT_EQ(list->openCount(), 0u);
    EXPECT_EQ(list->frame(current).state.load(), CDX9EffectDisplayList::FRAME_BUILT);
    EXPECT_EQ(linkedRecords(list), (std::vector<const std::uint8_t*>{&records[1], &records[0]}));

    // Closed: draws are dropped uncounted and a further end changes nothing.
    list->registerDraw(&records[2], 0.5f, nullptr);
    // Both draws from the open phase are still there, because closing does not clear the items;
    // the next begin does.
    EXPECT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->refusedCount(), 0u);
    EXPECT_EQ(list->end(nullptr), 0u);
    EXPECT_EQ(list->openCount(), 0u);
    EXPECT_TRUE(list->begin(1, camera, nullptr, nullptr));
    list->end(nullptr);
}

TEST_F(EffectDisplayListTest, FrameStatesCycleThroughBeginEndAndDraw) {
    CDX9EffectDisplayList* list = make(8, 16, 2);
    ASSERT_NE(list, nullptr);
    SeenDrawStep seen;
    // Must come before the step is installed, since with the seam in place draw would answer with
    // the step's value even without a batcher.
    EXPECT_FALSE(list->draw(nullptr, nullptr, 0, 0, 0, 1, 1, 0));  // no batcher: nothing drawn
    const ScopedDrawStep step(seen);
    // The current frame starts at 0 and begin moves on before it fills anything, so the first
    // frame used is 1; after that the two alternate.
    const std::uint32_t expectedFrames[] = {1, 0, 1};
    for (const std::uint32_t expected : expectedFrames) {
        SCOPED_TRACE(expected);
        open(list);
        EXPECT_EQ(list->currentFrame(), expected);
        EXPECT_EQ(list->frame(expected).state.load(), CDX9EffectDisplayList::FRAME_BUILDING);
        EXPECT_EQ(list->frame(1 - expected).state.load(), CDX9EffectDisplayList::FRAME_FREE);
        list->end(nullptr);
        EXPECT_EQ(list->frame(expected).state.load(), CDX9EffectDisplayList::FRAME_BUILT);
        // The step answers false for frame 1 and true for frame 0. Draw has to pass the answer on
        // and set the frame free in both cases, or a failed submission would block a later begin
        // on that frame.
        seen.answer = expected == 0;
        EXPECT_EQ(list->draw(nullptr, nullptr, 0, 0, 0, 1, 1, 0), seen.answer);
        EXPECT_EQ(seen.state, CDX9EffectDisplayList::FRAME_DRAWING);
        EXPECT_EQ(list->frame(expected).state.load(), CDX9EffectDisplayList::FRAME_FREE);
    }
}

TEST_F(EffectDisplayListTest, DrawAndWaitForBuildWaitForTheBuildOnAnotherThread) {
    CDX9EffectDisplayList* list = make(8, 16, 2);
    ASSERT_NE(list, nullptr);
    SeenDrawStep seen;
    const ScopedDrawStep step(seen);
    for (const bool drawing : {true, false}) {
        SCOPED_TRACE(drawing);
        // Declared inside the loop so that the count restarts at 0. With the spins of the first
        // pass left over, awaitSpin would return at once in the second, before the other thread
        // had begun to wait.
        const ScopedSpinCounter spins;
        open(list);
        const std::uint32_t current = list->currentFrame();
        std::atomic<bool> returned{false};
        std::thread other([&] {
            if (drawing)
                list->draw(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
            else
                list->waitForBuild();
            returned = true;
        });
        // Once a spin has been seen the other thread is inside its wait, and it cannot leave it
        // while the frame is building. The check that follows therefore does not depend on timing;
        // only the end below lets that thread go on.
        ScopedSpinCounter::awaitSpin(returned);
        EXPECT_FALSE(returned.load());
        list->end(nullptr);
        other.join();
        // draw takes the built frame through drawing to free, whereas waitForBuild merely looks at
        // the state and leaves it built. In that second case the frame is drawn afterwards on this
        // thread.
        EXPECT_EQ(list->frame(current).state.load(),
                  drawing ? CDX9EffectDisplayList::FRAME_FREE : CDX9EffectDisplayList::FRAME_BUILT);
        if (!drawing) list->draw(nullptr, nullptr, 0, 0, 0, 1, 1, 0);
    }
}

TEST_F(EffectDisplayListTest, BeginWaitsWhileTheNextFrameIsDrawn) {
    // With a single frame the next frame is the one being drawn, so begin has no way round the
    // wait.
    CDX9EffectDisplayList* list = make(8, 16, 1);
    ASSERT_NE(list, nullptr);
    const ScopedSpinCounter spins;
    SeenDrawStep seen;
    // Set before the drawer starts, because the step reads this plain flag on the drawer's thread.
    // The loop on 'entered' then makes sure that the frame is already being drawn when begin is
    // called; an earlier begin would find it merely built and take it.
    seen.holdUntilSpin = true;
    const ScopedDrawStep step(seen);
    open(list);
    list->end(nullptr);
    std::thread drawer([&] { list->draw(nullptr, nullptr, 0, 0, 0, 1, 1, 0); });
    while (!seen.entered.load()) std::this_thread::yield();
    // The one frame is being drawn: begin spins until the drawer lets it go.
    const bool begun = list->begin(1, listCamera(1.0f, 65536.0f), nullptr, nullptr);
    // Set and joined before the fatal assertion: leaving the test with a thread still joinable
    // would end the whole program.
    seen.released = true;
    drawer.join();
    ASSERT_TRUE(begun);
    EXPECT_GT(g_listSpins.load(), 0);
    EXPECT_EQ(list->frame(0).state.load(), CDX9EffectDisplayList::FRAME_BUILDING);
    list->end(nullptr);
}

// ---- What begin copies ------------------------------------------------------------------------

TEST_F(EffectDisplayListTest, BeginCopiesTheSceneIntoTheFrame) {
    // One frame, so every begin in this test fills frame 0 and the reference taken below can be
    // read again after each of them.
    CDX9EffectDisplayList* list = make(8, 16, 1);
    ASSERT_NE(list, nullptr);
    CSceneContext* scene = createSceneContext(kEngineSceneContextCapacity, &heap);
    ASSERT_NE(scene, nullptr);
    // The frame keeps four floats of light, so of these sixteen values only the leading 0.1 to 0.4
    // of the first light are expected there.
    const float lights[2 * kDirectionalLightFloats] = {0.1f, 0.2f, 0.3f, 0.4f, 5,  6,  7,  8,
                                                       9,    10,   11,   12,   13, 14, 15, 16};
    scene->setDirectionalLights(2, lights);
    SFogRecord fog{};
    fog.type = 3;
    fog.start = 2.5f;

    // Eye (2, 0, 0) looking at the origin: right (0, 0, -1), up (0, 1, 0), back (1, 0, 0).
    CCamera camera;
    const float eye[4] = {2, 0, 0, 1};
    const float target[4] = {0, 0, 0, 1};
    const float up[4] = {0, 1, 0, 0};
    camera.setup(eye, target, up, 0.0f, 0.8f, 0.5f, 64.0f, 1.5f, 1.0f);
    // Set before begin, which copies both stencil values into the frame; a later change would
    // reach a later frame.
    list->stencilUse = 1;
    list->stencilMask = 0x0F;
    ASSERT_TRUE(list->begin(1, camera, &fog, scene));
    const Frame& frame = list->frame(0);
    EXPECT_EQ(std::memcmp(frame.light, lights, sizeof frame.light), 0);
    EXPECT_EQ(frame.sceneParameters.type, 3);
    EXPECT_EQ(frame.sceneParameters.start, 2.5f);
    EXPECT_EQ(std::memcmp(frame.camera.view, camera.view, sizeof camera.view), 0);
    EXPECT_EQ(frame.camera.farDistance, 64.0f);
    EXPECT_EQ(frame.stencilUse, 1u);
    EXPECT_EQ(frame.stencilMask, 0x0Fu);
    EXPECT_EQ(frame.maxItems, 8u);
    // Rows of the inverted view: right, up, back and then the eye position, with the translation
    // in elements 12 to 14. A rigid matrix can be inverted by transposing its rotation, and the
    // rounding in that is why a tolerance is used.
    const float world[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.cameraWorld[i], world[i], 1e-6f) << i;
    const S_EFFECT_RENDER_CONTEXT& context = frame.renderContext;
    EXPECT_NEAR(context.viewDir.x, -1.0f, 1e-6f);
    EXPECT_NEAR(context.viewDir.y, 0.0f, 1e-6f);
    EXPECT_NEAR(context.viewDir.z, 0.0f, 1e-6f);
    EXPECT_EQ(context.viewDir.w, 0.0f);
    EXPECT_NEAR(context.cameraPos.x, 2.0f, 1e-6f);
    EXPECT_NEAR(context.cameraRight.z, -1.0f, 1e-6f);
    EXPECT_EQ(list->effectCamera().farDistance, 64.0f);
    EXPECT_EQ(list->effectCamera().eye[0], 2.0f);
    // The planes are 0.5 and 64, so the ratio is 128, L(128) = 7 and the scale is 1/7. It is the
    // ratio that counts, not the far distance alone.
    EXPECT_FLOAT_EQ(list->depthScale(), 1.0f / 7.0f);  // L(128)
    list->end(nullptr);

    // Without lights or parameters: a zero light, and the parameters' kind word cleared.
    scene->setDirectionalLights(0, nullptr);
    list->stencilUse = 0;
    ASSERT_TRUE(list->begin(1, camera, nullptr, scene));
    const float none[4] = {};
    EXPECT_EQ(std::memcmp(frame.light, none, sizeof none), 0);
    EXPECT_EQ(frame.sceneParameters.type, 0);
    EXPECT_EQ(frame.stencilUse, 0u);
    list->end(nullptr);
    ASSERT_TRUE(list->begin(1, camera, nullptr, nullptr));
    EXPECT_EQ(std::memcmp(frame.light, none, sizeof none), 0);
    list->end(nullptr);

    // Eye on the target: the view's own forward axis stands in for the direction.
    S_CAMERA still = camera;
    // With target equal to eye the difference has length zero, and dividing by it would give NaN.
    // The view matrix is left as it was, so its forward axis still yields (-1, 0, 0).
    std::memcpy(still.target, still.eye, sizeof still.target);
    ASSERT_TRUE(list->begin(1, still, nullptr, nullptr));
    EXPECT_NEAR(frame.renderContext.viewDir.x, -1.0f, 1e-6f);
    EXPECT_FALSE(std::isnan(frame.renderContext.viewDir.y));
    list->end(nullptr);
    EXPECT_EQ(scene->release(), 0);
}

// ---- Collecting an object, several threads -----------------------------------------------------

TEST_F(EffectDisplayListTest, CollectRegistersTheRunningContainersWithTheObjectsTextures) {
    // In force before the object is created, so that the containers' effects are recording ones
    // and the dynamic_cast below finds them. Such an effect registers the record and depth it has
    // been given and notes the engine and camera it was called with.
    const z64test::ScopedRecordingEffects recording;
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    const std::vector<std::uint8_t> bytes = z64test::effectData(plan);
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CEffectData* data = loadEffectData(&stream, &heap);
    ASSERT_NE(data, nullptr);
    CEffectObject* object = CEffectObject::createFromData(data, &heap, nullptr);
    ASSERT_NE(object, nullptr);
    struct Textures : CResource {
        void onFinalRelease() override {}
    } textures;
    // The object lives on the stack and its final release does nothing, so it can be counted
    // without being deleted. This is the test's own reference, and the last check expects it to be
    // the only one left.
    textures.addRef();
    object->setTextureResource(&textures);
    z64test::RecordingEffect* effects[2] = {};
    for (std::uint32_t i = 0; i < 2; ++i) {
        effects[i] = dynamic_cast<z64test::RecordingEffect*>(object->getContainer(i)->getEffect(0));
        ASSERT_NE(effects[i], nullptr);
        effects[i]->drawRecord = &records[i];
        effects[i]->drawDepth = 0.5f;
    }
    // Only a running container draws, so one of the two is started and the other must add nothing
    // to the list.
    object->getContainer(0)->timer.flags |= S_EFFECT_TIMER::kRunning;  // 1 has not started

    CDX9EffectDisplayList* list = make();
    ASSERT_NE(list, nullptr);
    open(list);
    list->collect(object);
    EXPECT_EQ(effects[0]->draws, 1);
    EXPECT_EQ(effects[0]->drawEngine, list->engine());
    EXPECT_EQ(effects[0]->drawCamera, &list->effectCamera());
    EXPECT_EQ(effects[1]->draws, 0);
    // The register supplies the item's value from the list's current texture resource. The 7 goes
    // into the item as its mesh part, and since this end builds nothing it is not followed as a
    // pointer.
    list->engine()->registerDraw(&records[5], 0.25f, 7);  // still with the object's textures
    list->end(nullptr);
    ASSERT_EQ(linkedRecords(list), (std::vector<const std::uint8_t*>{&records[0], &records[5]}));
    for (const auto* item = list->linkedItems(); item != nullptr; item = item->next)
        EXPECT_EQ(item->value, &textures);

    open(list);  // begin forgets the object's textures
    list->engine()->registerDraw(&records[6], 0.25f, 0);
    list->end(nullptr);
    ASSERT_NE(list->linkedItems(), nullptr);
    EXPECT_EQ(list->linkedItems()->value, nullptr);

    // The object's count reaches 0 although the list has collected it: collect takes the draws and
    // the texture pointer but keeps no reference to the object. Its owner has to keep it alive
    // while its draws are in use.
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(textures.getRefCount(), 1);
}

TEST_F(EffectDisplayListTest, FourThreadsRegisterEveryDrawOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 400;
    // One byte per draw, used for its address: the offset of a linked record from the start of
    // this array is the number of the draw.
    std::vector<std::uint8_t> objects(kThreads * kPerThread);
    for (const std::uint32_t maxItems : {4096u, 300u}) {  // room for all, and a full list
        SCOPED_TRACE(maxItems);
        CDX9EffectDisplayList* list = make(maxItems, 4096);
        ASSERT_NE(list, nullptr);
        open(list);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kPerThread; ++i) {
                    const int n = t * kPerThread + i;
                    // Depths across the whole range, each thread its own order.
                    const float depth = std::ldexp(1.0f, -1 - (n * 7) % 15) * (1.0f + i % 5 * 0.1f);
                    // The depths run from 2^-15 up to 1.4 x 0.5 = 0.7, with keys from 1/16 to
                    // about 0.96. None falls outside the accepted range, so items and refusals
                    // together must add up to the number of registrations.
                    list->engine()->registerDraw(&objects[n], depth, 0);
                }
            });
        }
        // All threads are joined before end, since a draw that arrives after closing is dropped
        // without being counted and would spoil the sum.
        for (std::thread& t : threads) t.join();
        const std::uint32_t total = kThreads * kPerThread;
        const std::uint32_t kept = std::min(total, maxItems);
        EXPECT_EQ(list->itemCount(), kept);
        EXPECT_EQ(list->itemCount() + list->refusedCount(), total);
        list->end(nullptr);
        std::vector<int> seen(total, 0);
        std::uint32_t linked = 0;
        // Starts one above the highest bucket index, so the first item passes whatever bucket it
        // is in.
        std::uint32_t previousBucket = list->bucketCount();
        for (const auto* item = list->linkedItems(); item != nullptr; item = item->next) {
            ++linked;
            ASSERT_GE(item->record, objects.data());
            ASSERT_LT(item->record, objects.data() + total);
            ++seen[item->record - objects.data()];
            // Recomputes the bucket from the key and compares buckets, not keys: two items in the
            // same bucket may stand in either order of depth.
            const auto bucket = static_cast<std::uint32_t>(item->key * 4096.0f);
            EXPECT_LE(bucket, previousBucket);  // far to near
            previousBucket = bucket;
        }
        EXPECT_EQ(linked, kept);
        // In the full list a displaced draw is missing, which is allowed, but no draw may be
        // linked twice. That would happen if two threads were handed the same place or a reused
        // item stayed in its old bucket.
        for (std::uint32_t n = 0; n < total; ++n) EXPECT_LE(seen[n], 1) << n;
        if (kept == total) {
            for (std::uint32_t n = 0; n < total; ++n) EXPECT_EQ(seen[n], 1) << n;
        }
    }
}

// ---- The build and the vertex copy ------------------------------------------------------------

TEST_F(EffectDisplayListTest, SpritesBuildOneBatchPerRunOfTextureSets) {
    // Far to near: r0 (set A, layer 0), r1 (A, layer 6), r2 (B, layer 0), r3 (A, layer 6); the
    // runs are {r0, r1}, {r2}, {r3}. Layer 6 commands fill the array from its end.
    struct Sprite {
        void* set;
        float depth;
        std::uint16_t layer;
        std::uint16_t texture;
        float centreX;
    };
    // Only the two addresses matter to the build, as two distinct values to tell texture sets
    // apart.
    int setA = 0, setB = 0;
    const Sprite sprites[4] = {
        {&setA, 0.5f, 0, 1, 1.0f},
        {&setA, 0.25f, 6, 2, 2.0f},
        {&setB, 0.125f, 0, 3, 3.0f},
        {&setA, 0.0625f, 6, 4, 4.0f},
    };
    // The records are declared outside the case loop because the list stores pointers to them: a
    // record has to stay alive and in place until the end that builds it.
    std::vector<std::uint8_t> bytes[4];
    for (int i = 0; i < 4; ++i) {
        z64test::EffectDrawPlan plan;
        plan.layer = sprites[i].layer;
        plan.texture = sprites[i].texture;
        bytes[i] = z64test::effectSpriteRecord(plan, {sprites[i].centreX, 0.0f, -5.0f, 1.0f});
    }
    struct Case {
        std::uint32_t vertexCapacity;
        std::uint32_t built;  // sprites that fit (4 vertices each)
    };
    constexpr std::uint32_t kItems = 8;
    // Four sprites take 16 vertices, which fit in 64. A capacity of 14 holds three of them, 12
    // vertices; the fourth would need 16 and is left out, while the three before it remain as
    // built.
    for (const Case c : {Case{64, 4}, Case{14, 3}}) {
        SCOPED_TRACE(c.vertexCapacity);
        CDX9EffectDisplayList* list = make(kItems, 4096, 2, c.vertexCapacity);
        ASSERT_NE(list, nullptr);
        CEffectBatcher batcher;
        open(list);
        for (int i = 0; i < 4; ++i)
            list->registerDraw(bytes[i].data(), sprites[i].depth, sprites[i].set);
        EXPECT_EQ(list->end(&batcher), 4 * c.built);
        const Frame& frame = list->frame(list->currentFrame());
        EXPECT_EQ(frame.vertexCount, 4 * c.built);
        EXPECT_EQ(list->peakVertices(), 4 * c.built);
        ASSERT_EQ(frame.textureCount, 3u);  // one entry per run, built or not
        EXPECT_EQ(frame.textures[0], &setA);
        EXPECT_EQ(frame.textures[1], &setB);
        EXPECT_EQ(frame.textures[2], &setA);
        EXPECT_EQ(frame.frontCount, 2u);
        // Sprites 0 and 2 are the front ones and fit in both cases. The rest are in layer 6: two
        // with room for four sprites, one with room for three.
        EXPECT_EQ(frame.backCount, c.built - 2);
        EXPECT_EQ(frame.commandCount, c.built);
        EXPECT_EQ(frame.specialCount, 0u);

        // (command slot, sprite, texture set index); sprite i's vertices are the i-th four.
        struct Expected {
            std::uint32_t slot, sprite, set;
        };
        // Front commands count up from slot 0 and back commands count down from the last of the 8
        // slots, so sprites 1 and 3 land in slots 7 and 6. Sprite 3 gets set index 2, although its
        // set equals that of index 0, because the run of set B came in between.
        const Expected expected[] = {{0, 0, 0}, {kItems - 1, 1, 0}, {1, 2, 1}, {kItems - 2, 3, 2}};
        for (std::uint32_t e = 0; e < c.built; ++e) {
            SCOPED_TRACE(e);
            const S_EFFECT_COMMAND& command = frame.commands[expected[e].slot];
            const Sprite& sprite = sprites[expected[e].sprite];
            EXPECT_EQ(command.primitive(), EFFECT_PRIMITIVE_TRIANGLE_STRIP);
            EXPECT_EQ(command.layer(), sprite.layer);
            EXPECT_EQ(command.texture(), sprite.texture);
            EXPECT_EQ(command.vertexCount(), 4u);
            EXPECT_EQ(command.firstVertex(), 4 * expected[e].sprite);
            EXPECT_EQ(command.words[2], expected[e].set);
            // The corners are centre +- right +- up: they average to the centre.
            const auto* v =
                reinterpret_cast<const S_EFFECT_VERTEX*>(frame.vertexArea) + 4 * expected[e].sprite;
            float x = 0, y = 0, z = 0;
            for (int k = 0; k < 4; ++k) x += v[k].x, y += v[k].y, z += v[k].z;
            EXPECT_NEAR(x / 4, sprite.centreX, 1e-5f);
            EXPECT_NEAR(y / 4, 0.0f, 1e-5f);
            EXPECT_NEAR(z / 4, -5.0f, 1e-5f);
        }

        // The draw copies exactly the built vertices into the stream.
        std::uint8_t* buffer = frame.vertexBuffer->m_buffer->bytes();
        // Filled with a marker first, so that bytes beyond the built vertices can be shown to be
        // untouched: 64 x 32 - 16 x 32 = 1536 of them in the first case, 14 x 32 - 12 x 32 = 64 in
        // the second.
        std::memset(buffer, 0xAB, c.vertexCapacity * 32);
        // The draw answers false here, yet the vertices are expected in the stream: the copy comes
        // before the outcome of the submission is known.
        EXPECT_FALSE(list->draw(&batcher, nullptr, 0, 0, 0, 1, 1, 0));
        EXPECT_EQ(std::memcmp(buffer, frame.vertexArea, 4 * c.built * 32), 0);
        const std::vector<std::uint8_t> rest(c.vertexCapacity * 32 - 4 * c.built * 32, 0xAB);
        EXPECT_EQ(std::memcmp(buffer + 4 * c.built * 32, rest.data(), rest.size()), 0);
        // The items are linked as they were after the build.
        EXPECT_EQ(linkedRecords(list),
                  (std::vector<const std::uint8_t*>{bytes[0].data(), bytes[1].data(),
                                                    bytes[2].data(), bytes[3].data()}));
    }
}

// ---- Destruction --------------------------------------------------------------------------------

// The duplicator draws one effect at two placements: its wrapped records (kind 8) reach the real
// list and are built as the placed sprite, each carried through its placement's matrix.
TEST_F(EffectDisplayListTest, TheDuplicatorsWrappedRecordsReachTheList) {
    const z64test::ScopedRecordingEffects recording;
    const std::vector<std::uint8_t> bytes = z64test::effectData(z64test::EffectDataPlan{});
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    CEffectData* data = loadEffectData(&stream, &heap);
    ASSERT_NE(data, nullptr);
    CEffectObject* object = CEffectObject::createFromData(data, &heap, nullptr);
    ASSERT_NE(object, nullptr);
    object->getContainer(0)->timer.flags |= S_EFFECT_TIMER::kRunning;
    auto* effect = dynamic_cast<z64test::RecordingEffect*>(object->getContainer(0)->getEffect(0));
    ASSERT_NE(effect, nullptr);
    z64test::EffectDrawPlan plan;
    plan.width = 2.0f;
    plan.height = 2.0f;
    // The sprite is centred on the origin, so after a placement's matrix its centre is that
    // matrix's translation, which is what the end of the test compares.
    std::vector<std::uint8_t> sprite = z64test::effectSpriteRecord(plan, {0.0f, 0.0f, 0.0f, 1.0f});
    effect->drawRecord = sprite.data();
    effect->drawDepth = 0.25f;

    CEffectDuplicator* duplicator = createDuplicator(&heap, 4096);
    ASSERT_NE(duplicator, nullptr);
    CEffectDuplicator::S_ENTRY* entry = duplicator->addEntry(object, 2, 1.0f);
    ASSERT_NE(entry, nullptr);
    const float placed[2][3] = {{3.0f, 0.0f, -5.0f}, {-3.0f, 1.0f, -10.0f}};
    for (int i = 0; i < 2; ++i) {
        float* m = entry->matrices + 16 * i;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m, identity, sizeof identity);
        m[7] = 1.0f / kEffectWeightScale;  // weight 1
        m[12] = placed[i][0];
        m[13] = placed[i][1];
        m[14] = placed[i][2];
    }
    entry->matrixCount = 2;

    CDX9EffectDisplayList* list = make();
    ASSERT_NE(list, nullptr);
    open(list, 1.0f, 100.0f);
    duplicator->collect(list->engine(), list->effectCamera());
    EXPECT_EQ(list->itemCount(), 2u);
    for (const auto* item = list->linkedItems(); item != nullptr; item = item->next)
        EXPECT_EQ(drawRecordU16(item->record, DRAW_KIND), DRAW_KIND_INDIRECT);
    CEffectBatcher batcher;
    // Two wrapped records of one sprite, four vertices each. The list holds pointers to the
    // wrapped records, so the duplicator must still be alive at this point.
    EXPECT_EQ(list->end(&batcher), 8u);
    const Frame& frame = list->frame(list->currentFrame());
    ASSERT_EQ(frame.frontCount, 2u);
    const auto* vertices = reinterpret_cast<const S_EFFECT_VERTEX*>(frame.vertexArea);
    std::vector<std::array<float, 3>> centres;
    for (std::uint32_t c = 0; c < 2; ++c) {
        const S_EFFECT_COMMAND& command = frame.commands[c];
        ASSERT_EQ(command.vertexCount(), 4u);
        std::array<float, 3> centre = {0.0f, 0.0f, 0.0f};
        for (std::uint32_t v = 0; v < 4; ++v) {
            const S_EFFECT_VERTEX& vertex = vertices[command.firstVertex() + v];
            centre[0] += vertex.x / 4.0f;
            centre[1] += vertex.y / 4.0f;
            centre[2] += vertex.z / 4.0f;
        }
        centres.push_back(centre);
    }
    // Sorted by x so that the check does not depend on draw order. The placement at x = -3 comes
    // first, which is why centres[0] is compared with placed[1].
    std::sort(centres.begin(), centres.end());
    EXPECT_EQ(centres[0], (std::array<float, 3>{placed[1][0], placed[1][1], placed[1][2]}));
    EXPECT_EQ(centres[1], (std::array<float, 3>{placed[0][0], placed[0][1], placed[0][2]}));

    EXPECT_EQ(duplicator->release(), 0);
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(data->release(), 0);
}

TEST_F(EffectDisplayListTest, DestructionUnbindsOnlyItsOwnStream) {
    CDX9VertexStream* other = device->createVertexStream(nullptr, 64, 1);
    ASSERT_NE(other, nullptr);
    enum Bound { NOTHING, OWN, OTHER };
    for (const Bound bound : {NOTHING, OWN, OTHER}) {
        SCOPED_TRACE(bound);
        CDX9EffectDisplayList* list = make(8, 16, 2, 16);
        ASSERT_NE(list, nullptr);
        // This test releases the list itself, so it has to be out of the fixture's care or
        // TearDown would release it again.
        forget(list);
        CDX9VertexStream* own = list->frame(0).vertexBuffer;
        // An extra reference keeps the stream alive after the list has gone, so that its count can
        // be read.
        own->addRef();
        if (bound != NOTHING) device->setVertexStream(0, bound == OWN ? own : other, 32, 16);
        device->setVertexStream(1, own, 32, 0);  // only slot 0 is the list's binding
        // Cleared after the bindings are made, so that anything in the log afterwards was caused
        // by the release.
        clearLog();
        EXPECT_EQ(list->release(), 0);
        EXPECT_EQ(heap.live(), 0);
        // Stream, stride and offset of slot 0 go back to zero together when the list's own stream
        // was bound there; a foreign stream keeps its 32 and 16.
        EXPECT_EQ(device->getCachedVertexStream(0), bound == OTHER ? other : nullptr);
        EXPECT_EQ(device->getCachedStreamStride(0), bound == OTHER ? 32u : 0u);
        EXPECT_EQ(device->getCachedStreamOffset(0), bound == OTHER ? 16u : 0u);
        EXPECT_TRUE(log().empty());        // forgotten without a device call
        // The references of both frames, and that of slot 0 if it was bound there, are gone. Slot
        // 1 is unbound next, which gives back its reference and leaves the test with the last one.
        EXPECT_EQ(own->getRefCount(), 2);  // ours and slot 1's
        device->setVertexStream(1, nullptr, 0, 0);
        device->setVertexStream(0, nullptr, 0, 0);
        EXPECT_EQ(own->release(), 0);
    }
    EXPECT_EQ(other->release(), 0);
}

// Releases the list on a second thread while this one still has it open. The destructor must spin
// until the frame is no longer building, because the building thread goes on using the block up to
// its end call.
TEST_F(EffectDisplayListTest, DestructionWaitsForAFrameBeingBuilt) {
    CDX9EffectDisplayList* list = make(8, 16, 2, 16);
    ASSERT_NE(list, nullptr);
    forget(list);
    CDX9VertexStream* stream = list->frame(0).vertexBuffer;
    stream->addRef();
    const ScopedSpinCounter spins;
    open(list);
    list->registerDraw(&records[0], 0.5f, nullptr);
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        list->release();
        released = true;
    });
    ScopedSpinCounter::awaitSpin(released);
    // Without a wait the list's memory is already freed, so the end call below would touch it. The
    // test therefore joins, reports the failure, gives its stream reference back and leaves.
    if (released.load()) {  // it did not wait: the list is gone
        releaser.join();
        ADD_FAILURE() << "released while its frame was being built";
        stream->release();
        return;
    }
    EXPECT_EQ(heap.live(), 1);
    list->end(nullptr);  // the last touch of the list: the releaser frees it from here on
    // Joined before the heap is read, since the block is freed on the releaser's thread at some
    // point after end. The stream is then down to the test's own reference, both frames having let
    // go of theirs.
    releaser.join();
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(stream->getRefCount(), 1);
    EXPECT_EQ(stream->release(), 0);
}

}  // namespace
}  // namespace mgfx
