// Coordinators: the counting sort into two partitions, primitive sets, instance batching,
// light-map bindings, the frame cycle and the capacity limits.
#include "gfx/scene/coordinator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model/model_data.h"
#include "gfx/model/model_object.h"
#include "testing/failing_allocator.h"
#include "testing/test_model_builder.h"

namespace {

using mgfx::S_SG_INSTANCE_RECORD;
using mgfx::S_SG_MODEL_RECORD;
using mgfx::SLightMapPrimSetEntry;
using mgfx::SPrimSetEntry;
using z64test::simpleModel;
using z64test::TestModel;

using Coordinator = mgfx::CSceneCoordinatorTemplate<SPrimSetEntry>;
using LightMapCoordinator = mgfx::CSceneCoordinatorLightMap<SLightMapPrimSetEntry>;

// The tests compare the address of this array, not its four numbers, so it has to be one object
// that outlives every record pointing at it.
const float kCoordTestColor[4] = {0.5f, 0.25f, 1.0f, 1.0f};

// The i-th draw header (main ones first) of a model's set-zero group 0.
const mgfx::S_MODEL_MESH* coordTestHeader(TestModel& model, std::uint32_t i) {
    // The index runs through main and second headers alike: in a model built with main offsets {2,
    // 1} and second offset {3}, index 2 is the second header. A missing group gives null, but the
    // index itself is not checked, so a test must stay within the headers it built.
    const mgfx::S_MODEL_MESH_GROUP* group = mgfx::modelDrawHeaders(model.object(), false, 0);
    return group ? group->meshes()[i] : nullptr;
}

// Records live here for a frame, as in the scene manager's work buffer.
class CoordTestFrame {
public:
    // The marker values set here, such as 0xA5A5 and the state bytes 7, 8 and 9, are looked for
    // later in the primitive set. Further fields, such as the instance record, are set through the
    // returned reference before link counts the record.
    S_SG_MODEL_RECORD& make(TestModel& model, std::int16_t mode, std::int16_t shaderNumber = 0) {
        S_SG_MODEL_RECORD r{};
        r.materialWord = 0xA5A5;
        r.boneRows = 3;
        r.stateBytes[0] = 7;
        r.stateBytes[1] = 8;
        r.stateBytes[2] = 9;
        r.mode = mode;
        r.flags = 0x20;
        r.shaderNumber = shaderNumber;
        r.color = kCoordTestColor;
        r.words = model.object().drawWords;
        r.model = &model.object();
        m_records.push_back(r);
        return m_records.back();
    }
    // Pushes the record at the head of its bucket's list, so of two records in one bucket the
    // later one comes first. The bucket must be below the count given to init, as nothing here
    // checks it.
    template <class C>
    static void link(C& c, S_SG_MODEL_RECORD& r, std::uint32_t bucket) {
        // The key is chosen to fall on the bucket: with 16 buckets the scale is 1/15, so bucket 3
        // gets 0.2.
        r.depthKey = static_cast<float>(bucket) * c.depthScale();
        r.next = c.buckets()[bucket];
        c.buckets()[bucket] = &r;
        // Counting may set the record's mode to RECORD_DROPPED. The record stays linked even then,
        // so finish still meets it in the bucket.
        c.countRecord(r);
    }

private:
    // A deque keeps references to its elements valid when push_back adds more. The bucket lists
    // hold raw pointers to these records, which a growing vector would leave dangling.
    std::deque<S_SG_MODEL_RECORD> m_records;
};

template <class C>
std::vector<const mgfx::S_MODEL_MESH*> coordTestHeaders(const C& c) {
    // The second partition follows the main one directly in the entry array, so one run over both
    // totals gives the whole sorted order.
    std::vector<const mgfx::S_MODEL_MESH*> out;
    for (std::uint32_t i = 0; i < c.mainTotal() + c.secondTotal(); ++i)
        out.push_back(c.entries()[i].header);
    return out;
}

class CoordinatorTest : public ::testing::Test {
protected:
    // As a fixture member it outlives the coordinators local to a test body, whose destructors
    // hand their blocks back to it.
    z64test::FailingAllocator allocator;
};

TEST_F(CoordinatorTest, InitMakesOneZeroedBlockWithRangesAndDepthScale) {
    {
        Coordinator c;
        // A state of -1 means idle. It is expected again after finish, while an open frame has
        // state 0.
        EXPECT_EQ(c.state(), -1);
        ASSERT_TRUE(c.init(&allocator, 16, 32, 8));
        EXPECT_EQ(allocator.live(), 1);
        // Buckets, entries and primitive sets share one allocation under tag 7, so its size is the
        // plain sum of the three arrays.
        const std::size_t bytes =
            16 * sizeof(void*) + 32 * sizeof(SPrimSetEntry) + 8 * sizeof(mgfx::S_SG_PRIMSET_DATA);
        EXPECT_EQ(allocator.getTagUsedSize(7), bytes);
        // The scale is one over the last bucket index, 16 - 1 = 15, so bucket 15 corresponds to a
        // depth key of 1.
        EXPECT_FLOAT_EQ(c.depthScale(), 1.0f / 15.0f);
        // Until a range is set, both partitions start at 0 and may show as many entries as the
        // array holds, here 32.
        EXPECT_EQ(c.mainStart(), 0u);
        EXPECT_EQ(c.mainMax(), 32u);
        EXPECT_EQ(c.secondStart(), 0u);
        EXPECT_EQ(c.secondMax(), 32u);
        for (std::uint32_t b = 0; b < 16; ++b) EXPECT_EQ(c.buckets()[b], nullptr);
        // A second init replaces the block.
        ASSERT_TRUE(c.init(&allocator, 4, 4, 4));
        EXPECT_EQ(allocator.live(), 1);
    }
    EXPECT_EQ(allocator.live(), 0);  // the destructor frees it

    LightMapCoordinator lm;
    ASSERT_TRUE(lm.init(&allocator, 2, 3, 1));
    // The first coordinator's block is gone by now, so tag 7 counts this one alone, with the
    // larger light-map entry as the element size.
    EXPECT_EQ(allocator.getTagUsedSize(7), 2 * sizeof(void*) + 3 * sizeof(SLightMapPrimSetEntry) +
                                               sizeof(mgfx::S_SG_PRIMSET_DATA));
}

TEST_F(CoordinatorTest, FailedInitLeavesNoBlockAndBeginsNoFrame) {
    Coordinator c;
    // The number of requests made so far serves as the index of the next one, so the allocation
    // inside init is the one that fails.
    allocator.failAt(allocator.requests());
    EXPECT_FALSE(c.init(&allocator, 16, 32, 8));
    EXPECT_EQ(c.buckets(), nullptr);
    EXPECT_FALSE(c.begin(nullptr));
    TestModel model(simpleModel({1}, {}));
    CoordTestFrame frame;
    S_SG_MODEL_RECORD& r = frame.make(model, mgfx::RECORD_SPLIT);
    // With no block and no open frame, countRecord and finish must return without touching the
    // null buckets or raising a total.
    c.countRecord(r);
    c.finish();
    EXPECT_EQ(c.mainTotal(), 0u);
    EXPECT_EQ(allocator.live(), 0);
}

TEST_F(CoordinatorTest, CountingModesFillThePartitionsByKey) {
    struct Case {
        std::int16_t mode;
        std::uint32_t mainTotal, secondTotal;
        std::vector<std::uint32_t> mainKeys, secondKeys;
        std::vector<std::uint32_t> order;  // header indices in entry order
    };
    // Main headers with offsets 2 and 1, a second header with offset 3; material number 10.
    const std::vector<Case> cases = {
        {mgfx::RECORD_SPLIT, 2, 1, {11, 12}, {13}, {1, 0, 2}},
        {mgfx::RECORD_ALL_SECOND, 0, 3, {}, {11, 12, 13}, {1, 0, 2}},
        {mgfx::RECORD_ALL_MAIN, 3, 0, {11, 12, 13}, {}, {1, 0, 2}},
    };
    // The key is the record's shader number plus the header's offset: 10 + 2 = 12 for header 0, 10
    // + 1 = 11 for header 1 and 10 + 3 = 13 for header 2. Ascending keys give the order 1, 0, 2 in
    // all three modes; the mode just moves the border between the partitions.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        TestModel model(simpleModel({2, 1}, {3}));
        Coordinator c;
        ASSERT_TRUE(c.init(&allocator, 4, 8, 4));
        ASSERT_TRUE(c.begin(this));
        EXPECT_EQ(c.workBufferRef(), this);
        CoordTestFrame frame;
        CoordTestFrame::link(c, frame.make(model, k.mode, 10), 1);
        EXPECT_EQ(c.mainTotal(), k.mainTotal);
        EXPECT_EQ(c.secondTotal(), k.secondTotal);
        std::uint32_t mainSum = 0, secondSum = 0;
        // The sums over all 256 keys show that nothing was counted under an unexpected key, which
        // the single checks below could not reveal.
        for (std::uint32_t key = 0; key < 256; ++key) {
            mainSum += c.mainCounts()[key];
            secondSum += c.secondCounts()[key];
        }
        EXPECT_EQ(mainSum, k.mainTotal);
        EXPECT_EQ(secondSum, k.secondTotal);
        for (std::uint32_t key : k.mainKeys) EXPECT_EQ(c.mainCounts()[key], 1u) << key;
        for (std::uint32_t key : k.secondKeys) EXPECT_EQ(c.secondCounts()[key], 1u) << key;

        c.finish();
        // The state, the work-buffer reference and the bucket heads are reset for the next begin,
        // while totals, entries and primitive sets stay readable for the drawing.
        EXPECT_EQ(c.state(), -1);
        EXPECT_EQ(c.workBufferRef(), nullptr);
        EXPECT_EQ(c.buckets()[1], nullptr);
        std::vector<const mgfx::S_MODEL_MESH*> want;
        for (std::uint32_t i : k.order) want.push_back(coordTestHeader(model, i));
        EXPECT_EQ(coordTestHeaders(c), want);

        // One primitive set with the record's data, shared by every entry.
        ASSERT_EQ(c.primSetCount(), 1u);
        const mgfx::S_SG_PRIMSET_DATA& p = c.primSets()[0];
        EXPECT_EQ(p.model, &model.object());
        EXPECT_EQ(p.color, kCoordTestColor);
        EXPECT_EQ(p.flags, 0x20);
        EXPECT_EQ(p.shaderNumber, 10);
        EXPECT_EQ(p.materialWord, 0xA5A5u);
        EXPECT_EQ(p.boneRows, 3);
        EXPECT_EQ(p.stateBytes[0], 7);
        EXPECT_EQ(p.stateBytes[2], 9);
        EXPECT_EQ(p.words.paletteSource, model.object().drawWords.paletteSource);
        // Both counts stay 0 for a model without instancing, which the drawing takes as not split
        // by pass.
        EXPECT_EQ(p.mainCount, 0);
        EXPECT_EQ(p.secondCount, 0);
        for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(c.entries()[i].primSet, &p);
    }
}

TEST_F(CoordinatorTest, ModeOneWithOnlyMainHeadersFillsTheSecondPartition) {
    TestModel model(simpleModel({5, 6}, {}));
    Coordinator c;
    ASSERT_TRUE(c.init(&allocator, 4, 8, 4));
    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    // The mode overrules the model's own split: both headers are main ones, yet they land in the
    // second partition. With a main total of 0 that partition begins at entry 0.
    CoordTestFrame::link(c, frame.make(model, mgfx::RECORD_ALL_SECOND), 0);
    c.finish();
    EXPECT_EQ(c.mainTotal(), 0u);
    EXPECT_EQ(c.secondTotal(), 2u);
    EXPECT_EQ(c.mainRange().count, 0u);
    EXPECT_EQ(c.secondRange().first, 0u);
    EXPECT_EQ(c.secondRange().count, 2u);
    EXPECT_EQ(coordTestHeaders(c), (std::vector<const mgfx::S_MODEL_MESH*>{
                                       coordTestHeader(model, 0), coordTestHeader(model, 1)}));
}

// Same key in buckets 3 and 9: main near to far, second far to near, headers in model order.
TEST_F(CoordinatorTest, BucketsOrderBothPartitions) {
    TestModel nearModel(simpleModel({4}, {4, 4}));
    TestModel farModel(simpleModel({4}, {4}));
    Coordinator c;
    ASSERT_TRUE(c.init(&allocator, 16, 16, 4));
    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    // The far model is linked first and all headers have key 4, so the main order, near before
    // far, can come only from the buckets.
    CoordTestFrame::link(c, frame.make(farModel, mgfx::RECORD_SPLIT), 9);
    CoordTestFrame::link(c, frame.make(nearModel, mgfx::RECORD_SPLIT), 3);
    c.finish();
    ASSERT_EQ(c.mainTotal(), 2u);
    ASSERT_EQ(c.secondTotal(), 3u);
    EXPECT_EQ(coordTestHeaders(c), (std::vector<const mgfx::S_MODEL_MESH*>{
                                       coordTestHeader(nearModel, 0), coordTestHeader(farModel, 0),
                                       coordTestHeader(farModel, 1), coordTestHeader(nearModel, 1),
                                       coordTestHeader(nearModel, 2)}));
    EXPECT_EQ(c.entries()[0].primSet->model, &nearModel.object());
    EXPECT_EQ(c.entries()[2].primSet->model, &farModel.object());
}

// Closes a batch at every second pending record.
class CoordTestInstancing : public mgfx::IModelInstancing {
public:
    // The count expected for a model that has instancing but no table of its own; such a model
    // takes no part in batching.
    std::uint32_t instanceCount() const override { return 7; }
    // The pending number includes the record being asked about: the first of a batch gives 1, and
    // the second gives 2 and closes it.
    bool closesBatch(mgfx::CModelObject&, std::uint32_t pending) override {
        seen.push_back(pending);
        return pending == 2;
    }
    std::vector<std::uint32_t> seen;
};

TEST_F(CoordinatorTest, InstanceBatchingGivesCountsAndOffsetsToClosingRecords) {
    CoordTestInstancing instancing;
    int table = 0;
    std::vector<std::unique_ptr<TestModel>> members;
    for (int i = 0; i < 5; ++i) {
        members.push_back(std::make_unique<TestModel>(simpleModel({1}, {})));
        members.back()->withInstancing(&instancing, &table);
    }
    TestModel provided(simpleModel({1}, {}));
    provided.withInstancing(&instancing, nullptr);
    TestModel plain(simpleModel({1}, {}));

    auto record = std::make_unique<S_SG_INSTANCE_RECORD>();
    std::memset(record.get(), 0, sizeof(S_SG_INSTANCE_RECORD));
    int released = 0;
    record->user = &released;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // counter through user.
    record->release = [](S_SG_INSTANCE_RECORD* r, void* user) {
        ++*static_cast<int*>(user);
        EXPECT_EQ(r->outstanding, 0u);
    };

    Coordinator c;
    ASSERT_TRUE(c.init(&allocator, 8, 16, 16));
    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    for (std::uint32_t i = 0; i < 5; ++i) {
        S_SG_MODEL_RECORD& r = frame.make(*members[i], mgfx::RECORD_SPLIT);
        // The instance fields go in before link, because the counting done there raises the
        // record's outstanding count. Five members give 5; finish brings it back to 0 and calls
        // release once.
        r.instanceRecord = record.get();
        r.instanceSlot = i;
        CoordTestFrame::link(c, r, i);
    }
    EXPECT_EQ(record->outstanding, 5u);
    CoordTestFrame::link(c, frame.make(provided, mgfx::RECORD_SPLIT), 6);
    CoordTestFrame::link(c, frame.make(plain, mgfx::RECORD_SPLIT), 7);
    c.finish();

    // Members are asked in bucket order: 1, then 2 closes, 1, then 2 closes, and 1 stays open. The
    // fifth member's batch never closes, so its entry has no primitive set, like those of the
    // first and third. The provided and plain models are not asked at all.
    EXPECT_EQ(instancing.seen, (std::vector<std::uint32_t>{1, 2, 1, 2, 1}));
    EXPECT_EQ(released, 1);
    ASSERT_EQ(c.mainTotal(), 7u);
    // Entries by bucket: members 0..4, then the provided model, then the plain one.
    const SPrimSetEntry* e = c.entries();
    EXPECT_EQ(e[0].primSet, nullptr);
    EXPECT_EQ(e[2].primSet, nullptr);
    EXPECT_EQ(e[4].primSet, nullptr);
    ASSERT_NE(e[1].primSet, nullptr);
    ASSERT_NE(e[3].primSet, nullptr);
    EXPECT_EQ(e[0].header, coordTestHeader(*members[0], 0));
    struct Want {
        std::uint32_t entry;
        std::int16_t count, offset;
        const float* color;
    };
    // A closing record carries the batch size and the number of instances before it: offset 0 for
    // members 0 and 1, offset 2 for members 2 and 3. Its colour is null, while the provided and
    // plain models keep the record's colour.
    for (const Want& w : {Want{1, 2, 0, nullptr}, Want{3, 2, 2, nullptr},
                          Want{5, 7, 0, kCoordTestColor}, Want{6, 0, 0, kCoordTestColor}}) {
        SCOPED_TRACE(w.entry);
        const mgfx::S_SG_PRIMSET_DATA* p = e[w.entry].primSet;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->mainCount, w.count);
        EXPECT_EQ(p->secondCount, w.count);
        EXPECT_EQ(p->mainOffset, w.offset);
        EXPECT_EQ(p->secondOffset, w.offset);
        EXPECT_EQ(p->color, w.color);
    }
    // Seven records use four sets, because the three members that closed no batch take none of the
    // capacity.
    EXPECT_EQ(c.primSetCount(), 4u);
}

TEST_F(CoordinatorTest, LightMapBindingsAreCopiedIntoEntriesAndFreed) {
    // Sampler 3; 5 behind a 0xFFFF entry; none.
    z64test::TestModelSpec a = simpleModel({1}, {2});
    a.lighting[0].withLightMap(3);
    z64test::TestModelSpec b = simpleModel({1}, {});
    b.lighting[0].withBlockedEntry().withLightMap(5);
    z64test::TestModelSpec none = simpleModel({1}, {});
    TestModel modelA(a), modelB(b), modelNone(none), unbound(simpleModel({1}, {}));
    // Three bytes give three distinct addresses. The test compares them as texture pointers and
    // reads no texture through them.
    unsigned char pages[3] = {};
    auto* texA = reinterpret_cast<mgfx::CDX9TexContext*>(&pages[0]);
    auto* texB = reinterpret_cast<mgfx::CDX9TexContext*>(&pages[1]);
    auto* texNone = reinterpret_cast<mgfx::CDX9TexContext*>(&pages[2]);

    LightMapCoordinator c;
    ASSERT_TRUE(c.init(&allocator, 4, 8, 4));
    c.setLightMap(&modelA.object(), texB, 9);
    c.setLightMap(&modelA.object(), texA, 2);  // overwritten, not allocated again
    c.setLightMap(&modelB.object(), texB, 0);
    c.setLightMap(&modelNone.object(), texNone, 1);
    c.setLightMap(nullptr, texA, 1);
    // Four blocks: the coordinator's own and one binding for each of three models. Binding modelA
    // twice adds none, and neither does the null model.
    EXPECT_EQ(allocator.live(), 4);
    EXPECT_EQ(allocator.getTagUsedSize(44), 3 * sizeof(mgfx::S_MODEL_LIGHTMAP_BINDING));

    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    CoordTestFrame::link(c, frame.make(modelA, mgfx::RECORD_SPLIT), 0);
    CoordTestFrame::link(c, frame.make(modelB, mgfx::RECORD_SPLIT), 1);
    CoordTestFrame::link(c, frame.make(modelNone, mgfx::RECORD_SPLIT), 2);
    CoordTestFrame::link(c, frame.make(unbound, mgfx::RECORD_SPLIT), 3);
    c.finish();

    struct Want {
        mgfx::CModelObject* model;
        mgfx::CDX9TexContext* texture;
        std::int32_t sampler, value;
    };
    // Main: A, B, none, unbound (key 1); second: A (key 2).
    const Want wants[] = {{&modelA.object(), texA, 3, 2},
                          {&modelB.object(), texB, 5, 0},
                          {&modelNone.object(), texNone, -1, 1},
                          {&unbound.object(), nullptr, -1, -1},
                          {&modelA.object(), texA, 3, 2}};
    // A model without a light-map sampler keeps its texture and value but gets sampler -1. The
    // unbound model has -1 for both numbers, so the value 0 of modelB is a real one and not a mark
    // for none.
    ASSERT_EQ(c.mainTotal() + c.secondTotal(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const SLightMapPrimSetEntry& e = c.entries()[i];
        ASSERT_NE(e.primSet, nullptr);
        EXPECT_EQ(e.primSet->model, wants[i].model);
        EXPECT_EQ(e.lightMap, wants[i].texture);
        EXPECT_EQ(e.sampler, wants[i].sampler);
        EXPECT_EQ(e.value, wants[i].value);
    }
    // The bindings are freed once they are copied into the entries, so the models must not keep
    // pointers to them. The coordinator's block is the one allocation left.
    EXPECT_EQ(modelA.object().lightMapBinding, nullptr);
    EXPECT_EQ(modelB.object().lightMapBinding, nullptr);
    EXPECT_EQ(modelNone.object().lightMapBinding, nullptr);
    EXPECT_EQ(allocator.live(), 1);

    // Next frame without bindings: nothing of the last frame's light maps remains.
    ASSERT_TRUE(c.begin(nullptr));
    // modelA lands in entry 0 again, the slot that held texA a frame ago, so a field that finish
    // did not rewrite would show up here.
    CoordTestFrame::link(c, frame.make(modelA, mgfx::RECORD_SPLIT), 0);
    c.finish();
    EXPECT_EQ(c.entries()[0].lightMap, nullptr);
    EXPECT_EQ(c.entries()[0].sampler, -1);
    EXPECT_EQ(c.entries()[0].value, -1);
}

TEST_F(CoordinatorTest, BeginOnABusyCoordinatorFailsAndChangesNothing) {
    TestModel model(simpleModel({1}, {2}));
    Coordinator c;
    ASSERT_TRUE(c.init(&allocator, 4, 8, 4));
    int ref = 0;
    ASSERT_TRUE(c.begin(&ref));
    CoordTestFrame frame;
    S_SG_MODEL_RECORD& r = frame.make(model, mgfx::RECORD_SPLIT);
    CoordTestFrame::link(c, r, 2);
    // A refused begin must not reset the open frame: totals, bucket head and reference are those
    // of the first begin, and the frame can still be finished.
    EXPECT_FALSE(c.begin(nullptr));
    EXPECT_EQ(c.state(), 0);
    EXPECT_EQ(c.workBufferRef(), &ref);
    EXPECT_EQ(c.mainTotal(), 1u);
    EXPECT_EQ(c.secondTotal(), 1u);
    EXPECT_EQ(c.buckets()[2], &r);
    c.finish();
    EXPECT_EQ(c.state(), -1);
    EXPECT_TRUE(c.begin(nullptr));
    EXPECT_EQ(c.mainTotal(), 0u);
}

TEST_F(CoordinatorTest, RecordsBeyondTheCapacitiesAreDroppedWithinTheBlock) {
    TestModel two(simpleModel({1}, {1}));
    TestModel three(simpleModel({1, 1}, {1}));
    TestModel one(simpleModel({2}, {}));
    TestModel negative(simpleModel({-5}, {}));
    TestModel high(simpleModel({200}, {}));
    Coordinator c;
    // Four entries, two primitive sets.
    ASSERT_TRUE(c.init(&allocator, 8, 4, 2));
    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    S_SG_MODEL_RECORD& rTwo = frame.make(two, mgfx::RECORD_SPLIT);
    S_SG_MODEL_RECORD& rThree = frame.make(three, mgfx::RECORD_SPLIT);
    S_SG_MODEL_RECORD& rNegative = frame.make(negative, mgfx::RECORD_SPLIT);
    S_SG_MODEL_RECORD& rHigh = frame.make(high, mgfx::RECORD_SPLIT, 56);  // key 256
    S_SG_MODEL_RECORD& rOne = frame.make(one, mgfx::RECORD_SPLIT);
    // A second record of the same model needs a primitive set of its own, since sets are built per
    // record and not per model.
    S_SG_MODEL_RECORD& rLate = frame.make(one, mgfx::RECORD_ALL_MAIN);
    // The entry total goes to 2, would reach 5 with rThree, then goes to 3 with rOne and 4 with
    // rLate. A refused record is dropped whole and leaves the total as it was, so smaller ones
    // after it still fit.
    CoordTestFrame::link(c, rTwo, 0);
    CoordTestFrame::link(c, rThree, 1);     // 2 + 3 > 4
    CoordTestFrame::link(c, rNegative, 2);  // key -5
    CoordTestFrame::link(c, rHigh, 3);      // key 256
    CoordTestFrame::link(c, rOne, 4);
    CoordTestFrame::link(c, rLate, 5);  // fits the entries, finds no primitive set
    for (const S_SG_MODEL_RECORD* r : {&rThree, &rNegative, &rHigh})
        EXPECT_EQ(r->mode, mgfx::RECORD_DROPPED);
    EXPECT_EQ(c.mainTotal() + c.secondTotal(), 4u);
    c.finish();
    EXPECT_EQ(c.primSetCount(), 2u);
    EXPECT_EQ(c.primSets()[0].model, &two.object());
    EXPECT_EQ(c.primSets()[1].model, &one.object());
    const SPrimSetEntry* e = c.entries();
    // Main: key 1 (two), key 2 (one, then the late record); second: key 1 (two).
    EXPECT_EQ(e[0].primSet, &c.primSets()[0]);
    // Entries 1 and 2 share key 2. Bucket 4 comes before bucket 5, so rOne gets the last set and
    // rLate keeps a header with a null set.
    EXPECT_EQ(e[1].primSet, &c.primSets()[1]);
    EXPECT_EQ(e[2].header, coordTestHeader(one, 0));
    EXPECT_EQ(e[2].primSet, nullptr);
    EXPECT_EQ(e[3].header, coordTestHeader(two, 1));

    // A counted record that was never linked leaves its slots empty, not last frame's.
    ASSERT_TRUE(c.begin(nullptr));
    S_SG_MODEL_RECORD& counted = frame.make(two, mgfx::RECORD_SPLIT);
    c.countRecord(counted);
    c.finish();
    // Counting reserved one main and one second slot, but finish finds the record in no bucket to
    // fill them from.
    EXPECT_EQ(c.entries()[0].header, nullptr);
    EXPECT_EQ(c.entries()[1].header, nullptr);
    EXPECT_EQ(c.entries()[0].primSet, nullptr);

    // Counting outside a frame counts nothing.
    S_SG_MODEL_RECORD& idle = frame.make(two, mgfx::RECORD_SPLIT);
    c.countRecord(idle);
    EXPECT_EQ(idle.mode, mgfx::RECORD_DROPPED);
}

TEST_F(CoordinatorTest, RangesClampToThePartitions) {
    TestModel model(simpleModel({1, 1, 1}, {2, 2}));
    Coordinator c;
    ASSERT_TRUE(c.init(&allocator, 4, 8, 4));
    ASSERT_TRUE(c.begin(nullptr));
    CoordTestFrame frame;
    CoordTestFrame::link(c, frame.make(model, mgfx::RECORD_SPLIT), 0);
    c.finish();
    struct Case {
        std::uint32_t mainStart, mainMax, secondStart, secondMax;
        std::uint32_t mainFirst, mainCount, secondFirst, secondCount;
    };
    // The model gives three main and two second entries. A start is added to the partition's
    // beginning, and the count is what remains, limited by the maximum: second start 1 gives first
    // 3 + 1 = 4 and count 2 - 1 = 1. A start past the end, such as 9, must give count 0 and not an
    // unsigned wrap of 3 - 9.
    for (const Case& k : {Case{0, 8, 0, 8, 0, 3, 3, 2}, Case{1, 1, 1, 8, 1, 1, 4, 1},
                          Case{3, 8, 2, 8, 3, 0, 5, 0}, Case{9, 8, 7, 0, 9, 0, 10, 0}}) {
        c.setMainRange(k.mainStart, k.mainMax);
        c.setSecondRange(k.secondStart, k.secondMax);
        EXPECT_EQ(c.mainRange().first, k.mainFirst);
        EXPECT_EQ(c.mainRange().count, k.mainCount);
        EXPECT_EQ(c.secondRange().first, k.secondFirst);
        EXPECT_EQ(c.secondRange().count, k.secondCount);
    }
}

}  // namespace
