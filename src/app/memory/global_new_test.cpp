// Global new and delete of the program land in the default heap while it lives.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "app/framework/framework.h"
#include "testing/memory_peek.h"

namespace {

vantor::HeapSizes smallHeaps() { return {1 << 20, 1 << 20, 2 << 20, 1 << 20, 1 << 20}; }

TEST(GlobalNew, RoutesToTheDefaultHeapAndBack) {
    auto* before = new int(1);
    vantor::VNFramework framework;
    ASSERT_TRUE(framework.initializeMemory(smallHeaps()));
    vantor::VNMemoryAllocator* heap = framework.getDefaultAllocator();
    EXPECT_FALSE(heap->owns(before));

    auto* inside = new int[10];
    EXPECT_TRUE(heap->owns(inside));
    EXPECT_TRUE(z64test::bytesAre(inside, sizeof(int) * 10, 0xAB));
    delete[] inside;

    // A request the heap cannot hold answers null; the new-expression constructs nothing.
    char* tooBig = new char[4 << 20];
    EXPECT_EQ(tooBig, nullptr);

    char* abandoned = new char[100];
    EXPECT_TRUE(heap->owns(abandoned));
    std::string text(300, 'x');  // its characters live in the heap too
    delete before;  // a C runtime block freed while the heap is in charge
    framework.finalizeMemory();

    // Their heap is gone: the blocks are ignored, not handed to the C runtime.
    delete[] abandoned;
    auto* after = new int(2);
    EXPECT_EQ(*after, 2);
    delete after;
}

}  // namespace
