// Model instance contexts: creation, slot assignment and the batch-record list.
#include "gfx/model/model_instance_context.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "testing/failing_allocator.h"

namespace model_instance_context_test {

using mgfx::CModelInstanceContext;
using mgfx::InstanceBatch;
using Cells = std::array<std::uint16_t, mgfx::kInstanceCellCount>;

// All fields start at zero except the pending marker in starts[0]. computeStarts never reads that
// marker; the tests use it to tell whether the starts were written.
InstanceBatch blankBatch() {
    InstanceBatch b{};
    b.starts[0] = mgfx::kInstanceStartsPending;
    return b;
}

// The records of the context's list, head first.
std::vector<const InstanceBatch*> listOf(const CModelInstanceContext& context) {
    std::vector<const InstanceBatch*> out;
    // The limit of 64 ends the walk if a bad link ever makes the list circular, so the comparison
    // fails instead of the test hanging.
    for (const InstanceBatch* b = context.batches; b != nullptr && out.size() < 64; b = b->next) {
        out.push_back(b);
    }
    return out;
}

// The allocator is declared before the context because the context's initializer takes its
// address. The destructor body runs before members are destroyed, so the context's block goes back
// while the allocator still exists.
struct ContextHolder {
    z64test::FailingAllocator allocator;
    CModelInstanceContext* context = CModelInstanceContext::create(&allocator);
    ~ContextHolder() {
        if (context != nullptr) context->release();
    }
};

TEST(ModelInstanceContext, CreateMakesOneEmptyTag7BlockFreedAtLastRelease) {
    z64test::FailingAllocator allocator;
    CModelInstanceContext* context = CModelInstanceContext::create(&allocator);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(allocator.live(), 1);
    // Equal totals mean that every byte in use is charged to tag 7.
    EXPECT_EQ(allocator.getTagUsedSize(7), allocator.getUsedSize());
    EXPECT_EQ(context->getRefCount(), 1);
    EXPECT_EQ(context->allocator, &allocator);
    EXPECT_EQ(context->batches, nullptr);
    EXPECT_EQ(context->slotCounter, 0);
    EXPECT_EQ(context->enabled, 0u);
    EXPECT_EQ(context->streams[0][0], nullptr);
    // With an empty list there is no record to compare, so even a null key finds nothing.
    EXPECT_EQ(context->findBatch(nullptr), nullptr);
    // The extra reference shows that a release which is not the last leaves the block allocated.
    context->addRef();
    context->release();
    EXPECT_EQ(allocator.live(), 1);
    context->release();
    EXPECT_EQ(allocator.live(), 0);

    // Here the allocator is present but the allocation itself fails, which takes create through
    // its second null return, before anything is constructed.
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(CModelInstanceContext::create(&failing), nullptr);
    EXPECT_EQ(failing.live(), 0);
}

// Each case sets the counter, runs one linked record and checks all sixteen starts as well as the
// counter afterwards.
TEST(ModelInstanceContext, ComputeStartsRunsTheCellsFromTheSlotCounter) {
    struct Case {
        const char* name;
        std::uint16_t counter;
        Cells counts;
        Cells starts;
        std::uint16_t counterAfter;
    };
    // Counts left out of a braced list are zero, and an empty cell gets the same start as the cell
    // after it. In the wrap case 65530 + 4 is 65534, then 65534 + 5 is 65539, which wraps to 3;
    // the last cell starts at 3 and its 65535 instances move the counter to 65538, which wraps to
    // 2.
    const Case cases[] = {
        {"counts 3 0 2 from 10",
         10,
         {3, 0, 2},
         {10, 13, 13, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15},
         15},
        {"empty", 7, {}, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7},
        {"every cell and the last",
         0,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55, 66, 78, 91, 105, 120},
         136},
        {"16-bit wrap",
         65530,
         {4, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535},
         {65530, 65534, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContextHolder h;
        ASSERT_NE(h.context, nullptr);
        h.context->slotCounter = c.counter;
        InstanceBatch b = blankBatch();
        for (int i = 0; i < mgfx::kInstanceCellCount; ++i) b.counts[i] = c.counts[i];
        // Linking has to come before computeStarts, which returns early without a counter pointer.
        // The holder's address serves only as a key and is never dereferenced.
        h.context->linkBatch(&h, &b);
        b.computeStarts();
        for (int i = 0; i < mgfx::kInstanceCellCount; ++i) {
            EXPECT_EQ(b.starts[i], c.starts[i]) << "cell " << i;
            // Counts and fills must come through unchanged, since computing starts only reads the
            // former and does not touch the latter.
            EXPECT_EQ(b.counts[i], c.counts[i]) << "cell " << i;
            EXPECT_EQ(b.fills[i], 0) << "cell " << i;
        }
        EXPECT_EQ(h.context->slotCounter, c.counterAfter);
    }
}

TEST(ModelInstanceContext, RecordsOfOneContextTakeConsecutiveRuns) {
    ContextHolder h;
    ASSERT_NE(h.context, nullptr);
    int objectA = 0;
    int objectB = 0;
    InstanceBatch a = blankBatch();
    InstanceBatch b = blankBatch();
    a.counts[0] = 2;
    a.counts[9] = 1;
    b.counts[3] = 4;
    h.context->linkBatch(&objectA, &a);
    h.context->linkBatch(&objectB, &b);
    // The order of these calls decides who gets which run, not the list order: b is at the head,
    // yet a takes slots 0 to 2 because it is computed first.
    a.computeStarts();
    b.computeStarts();
    EXPECT_EQ(a.starts[0], 0);
    // Cell 10 follows the two instances of cell 0 and the one of cell 9, so it starts at 3, which
    // is also where b begins.
    EXPECT_EQ(a.starts[10], 3);
    EXPECT_EQ(b.starts[0], 3);
    // The first four cells of b all start at 3, and the four instances of cell 3 push cell 4 to 7.
    EXPECT_EQ(b.starts[4], 7);
    EXPECT_EQ(h.context->slotCounter, 7);

    // An unlinked record has no counter to draw from and stays as it is.
    h.context->unlinkBatch(&objectA);
    // The earlier run left 0 here, so the marker is put back to make any write by the next call
    // visible.
    a.starts[0] = mgfx::kInstanceStartsPending;
    a.computeStarts();
    EXPECT_EQ(a.starts[0], mgfx::kInstanceStartsPending);
    EXPECT_EQ(h.context->slotCounter, 7);
}

// Two of the three records share key1, so the lookup has to choose between them by list position.
TEST(ModelInstanceContext, LinkPutsTheNewestFirstAndFindAnswersIt) {
    ContextHolder h;
    ASSERT_NE(h.context, nullptr);
    int key1 = 0;
    int key2 = 0;
    int absent = 0;
    InstanceBatch first = blankBatch();
    InstanceBatch second = blankBatch();
    InstanceBatch third = blankBatch();
    h.context->linkBatch(&key1, &first);
    h.context->linkBatch(&key2, &second);
    h.context->linkBatch(&key1, &third);

    EXPECT_EQ(listOf(*h.context), (std::vector<const InstanceBatch*>{&third, &second, &first}));
    // Linking later records must not disturb the pointers of those already in the list.
    for (const InstanceBatch* b : {&first, &second, &third}) {
        EXPECT_EQ(b->slotCounter, &h.context->slotCounter);
        EXPECT_EQ(b->context, h.context);
    }
    EXPECT_EQ(third.key, &key1);
    EXPECT_EQ(second.key, &key2);
    // The search stops at the first match from the head, so third is returned and first stays
    // hidden behind it.
    EXPECT_EQ(h.context->findBatch(&key1), &third);
    EXPECT_EQ(h.context->findBatch(&key2), &second);
    EXPECT_EQ(h.context->findBatch(&absent), nullptr);
}

// Removes records from the middle, the head, the tail and finally a list of one, checking the
// remaining order as it goes.
TEST(ModelInstanceContext, UnlinkRemovesTheFirstMatchAndClearsItsPointers) {
    ContextHolder h;
    ASSERT_NE(h.context, nullptr);
    int key1 = 0;
    int key2 = 0;
    int key3 = 0;
    int absent = 0;
    InstanceBatch oldest = blankBatch();
    InstanceBatch middle = blankBatch();
    InstanceBatch repeat = blankBatch();
    InstanceBatch newest = blankBatch();
    h.context->linkBatch(&key1, &oldest);
    h.context->linkBatch(&key2, &middle);
    h.context->linkBatch(&key1, &repeat);
    h.context->linkBatch(&key3, &newest);
    // Head first, the reverse of the order in which the records were linked.
    const std::vector<const InstanceBatch*> all{&newest, &repeat, &middle, &oldest};

    // A key without a record must leave both the order and every record's pointers as they were.
    h.context->unlinkBatch(&absent);
    EXPECT_EQ(listOf(*h.context), all);
    for (const InstanceBatch* b : all) {
        EXPECT_EQ(b->context, h.context);
        EXPECT_EQ(b->slotCounter, &h.context->slotCounter);
    }

    // The repeated key loses its newer record first; the older one is found afterwards.
    h.context->unlinkBatch(&key1);
    EXPECT_EQ(listOf(*h.context), (std::vector<const InstanceBatch*>{&newest, &middle, &oldest}));
    EXPECT_EQ(repeat.context, nullptr);
    EXPECT_EQ(repeat.slotCounter, nullptr);
    // Unlinking clears the context and counter pointers but leaves the key in the record.
    EXPECT_EQ(repeat.key, &key1);
    EXPECT_EQ(h.context->findBatch(&key1), &oldest);
    EXPECT_EQ(oldest.context, h.context);

    h.context->unlinkBatch(&key3);  // the head
    EXPECT_EQ(listOf(*h.context), (std::vector<const InstanceBatch*>{&middle, &oldest}));
    // The newer key1 record is already gone, so this call reaches oldest at the end of the list.
    h.context->unlinkBatch(&key1);  // the tail
    EXPECT_EQ(listOf(*h.context), (std::vector<const InstanceBatch*>{&middle}));
    EXPECT_EQ(oldest.context, nullptr);
    // Removing the only record left writes its null next pointer into the head.
    h.context->unlinkBatch(&key2);
    EXPECT_EQ(h.context->batches, nullptr);
    EXPECT_EQ(middle.slotCounter, nullptr);
    h.context->unlinkBatch(&key2);  // an empty list stays empty
    EXPECT_EQ(h.context->batches, nullptr);
}

}  // namespace model_instance_context_test
