/*
 * Checks the counters of Memory and how a Vector behaves when its allocator runs out. The hooks
 * draw on a shared budget of calls held in the user word, then fall through to the C heap.
 */
#include "memory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct MemoryTestLimit {
    std::size_t allowed = 0;  // allocations allowed before failing
    std::size_t calls = 0;
};

void* memoryTestAllocate(void* user, std::size_t size) {
    auto* limit = static_cast<MemoryTestLimit*>(user);
    // The call is counted even when it is refused, and both hooks share the count, so with allowed
    // at 2 the calls numbered 0 and 1 succeed and every later one fails.
    if (limit->calls++ >= limit->allowed) return nullptr;
    return std::malloc(size);
}

void* memoryTestReallocate(void* user, void* block, std::size_t, std::size_t newSize) {
    auto* limit = static_cast<MemoryTestLimit*>(user);
    if (limit->calls++ >= limit->allowed) return nullptr;
    return std::realloc(block, newSize);
}

void memoryTestFree(void*, void* block, std::size_t) { std::free(block); }

TEST(ScriptMemoryTest, CountsOutstandingBytesAndBlocks) {
    sq::Memory memory;
    void* a = memory.allocate(10);
    void* b = memory.allocate(20);
    EXPECT_EQ(memory.outstandingBytes(), 30u);
    EXPECT_EQ(memory.outstandingBlocks(), 2u);
    b = memory.reallocate(b, 20, 50);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(memory.outstandingBytes(), 60u);
    memory.free(a, 10);
    memory.free(b, 50);
    EXPECT_EQ(memory.outstandingBytes(), 0u);
    EXPECT_EQ(memory.outstandingBlocks(), 0u);
}

TEST(ScriptMemoryTest, AFailingHookLeavesEverythingAsItWas) {
    MemoryTestLimit limit{2, 0};
    sq::Allocator hooks{&limit, &memoryTestAllocate, &memoryTestReallocate, &memoryTestFree};
    sq::Memory memory(hooks);
    sq::Vector<int> values(memory);
    // The first push reallocates a null block, which Memory turns into an allocate call, so this
    // uses one of the two permitted requests.
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(values.push(i));  // first block of 8
    ASSERT_TRUE(values.push(8));                              // grown once
    for (int i = 9; i < 16; ++i) ASSERT_TRUE(values.push(i));
    // Growth from 16 to 32 elements is refused before the size or data pointer changes.
    EXPECT_FALSE(values.push(16));  // the third request fails
    ASSERT_EQ(values.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i)], i);
    values.release();
    EXPECT_EQ(memory.outstandingBytes(), 0u);
}

}  // namespace
