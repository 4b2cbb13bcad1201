// Byte buffer: heap choice, length and fill, and writes kept inside the block.
#include "app/memory/byte_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/framework/framework.h"

namespace {

// Each test gets its own framework with small heaps, so filling one up is cheap and no block
// carries over to the next test. The buffers are locals of the test bodies, so they are destroyed
// before TearDown releases the heaps.
class ByteBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(framework.initializeMemory({1 << 20, 2 << 20, 1 << 20, 1 << 20, 1 << 20}));
        unaligned = framework.getUnalignedAllocator();
        main = framework.getMainAllocator();
    }
    void TearDown() override {
        // The taken blocks must go back while the unaligned heap still exists, hence before
        // finalizeMemory.
        for (void* p : taken) {
            unaligned->free(p);
        }
        framework.finalizeMemory();
    }
    // Takes the unaligned heap's largest blocks until it reports none above 'limit'.
    void fillUnalignedHeap(std::size_t limit) {
        const mgfx::S_ALLOCATION_INFO info{1, 0};
        // Each round removes the current largest block, so the reported size shrinks towards the
        // limit. The cap of 64 rounds stops the loop if it does not, and the check after the loop
        // then reports it.
        for (int i = 0; i < 64 && unaligned->getLargestFreeSize() > limit; ++i) {
            void* p = unaligned->allocate(unaligned->getLargestFreeSize(), &info);
            ASSERT_NE(p, nullptr);
            taken.push_back(p);
        }
        ASSERT_LE(unaligned->getLargestFreeSize(), limit);
    }

    vantor::VNFramework framework;
    vantor::VNMemoryAllocator* unaligned = nullptr;
    vantor::VNMemoryAllocator* main = nullptr;
    std::vector<void*> taken;
};

TEST_F(ByteBufferTest, FreshBufferIsEmpty) {
    ByteBuffer buffer;
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getCapacity(), 0u);
    EXPECT_EQ(buffer.getLength(), 0u);
    EXPECT_EQ(buffer.getAllocator(), nullptr);
    buffer.free();
    EXPECT_EQ(buffer.getData(), nullptr);
}

TEST_F(ByteBufferTest, TakesTheFirstHeapWithALargerBlock) {
    ByteBuffer buffer;
    ASSERT_NE(buffer.allocate(100), nullptr);
    EXPECT_EQ(buffer.getAllocator(), unaligned);
    EXPECT_EQ(buffer.getCapacity(), 100u);
    EXPECT_TRUE(unaligned->owns(buffer.getData()));

    // Strictly greater: a request of exactly the largest block goes to the next heap.
    buffer.free();
    // Measured with the buffer empty, so it is the full largest block, and the same value serves
    // as the reference for the check at the end.
    const std::size_t largest = unaligned->getLargestFreeSize();
    ASSERT_NE(buffer.allocate(static_cast<std::uint32_t>(largest)), nullptr);
    EXPECT_EQ(buffer.getAllocator(), main);
    // allocate returns the main heap's block first and starts again from the unaligned heap. One
    // byte less than the largest block now passes the strict comparison there.
    ASSERT_NE(buffer.allocate(static_cast<std::uint32_t>(largest - 1)), nullptr);
    EXPECT_EQ(buffer.getAllocator(), unaligned);

    // A second allocate returned the first block: the heap is back where it was.
    buffer.free();
    EXPECT_EQ(unaligned->getLargestFreeSize(), largest);
}

TEST_F(ByteBufferTest, FullUnalignedHeapSendsTheBlockToTheMainHeap) {
    // The limit equals the request below: a largest block of at most 100 bytes fails the test
    // "greater than 100", so the search moves on to the main heap.
    fillUnalignedHeap(100);
    ByteBuffer buffer;
    ASSERT_NE(buffer.allocate(100), nullptr);
    EXPECT_EQ(buffer.getAllocator(), main);
    EXPECT_TRUE(main->owns(buffer.getData()));
}

TEST_F(ByteBufferTest, NoHeapWithRoomLeavesTheBufferEmpty) {
    ByteBuffer buffer;
    ASSERT_NE(buffer.allocate(16), nullptr);
    // 64 MiB is more than all five heaps together (6 MiB), so each candidate is passed over. The
    // 16-byte block was already given back, which is why the buffer ends up empty instead of
    // keeping it.
    EXPECT_EQ(buffer.allocate(64u << 20), nullptr);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getAllocator(), nullptr);
    EXPECT_EQ(buffer.getCapacity(), 0u);

    EXPECT_FALSE(buffer.setLength(64u << 20, 1));  // the allocation for it fails
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getLength(), 0u);
}

TEST_F(ByteBufferTest, SetLengthFillsOnlyTheNewPositions) {
    ByteBuffer buffer;
    std::uint8_t* data = buffer.allocate(100);
    ASSERT_NE(data, nullptr);
    // Writing through the pointer does not change the length, which is still 0. The 0xAA bytes
    // mark the positions setLength has not touched.
    for (int i = 0; i < 100; ++i) {
        data[i] = 0xAA;
    }
    EXPECT_TRUE(buffer.setLength(10, 0));
    EXPECT_EQ(buffer.getLength(), 10u);
    EXPECT_TRUE(buffer.setLength(4, 0xFF));  // shrinking writes nothing
    EXPECT_EQ(buffer.getLength(), 4u);
    EXPECT_TRUE(buffer.setLength(8, 0xFF));
    // Bytes 0 to 3 and 8 to 9 still hold the zeros of the first fill, since the shrink to 4 left
    // them alone. Growing from 4 to 8 wrote 0xFF to bytes 4 to 7, and bytes 10 and 11 were never
    // inside a length.
    const std::uint8_t expected[12] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xAA, 0xAA};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(data[i], expected[i]) << i;
    }
}

TEST_F(ByteBufferTest, SetLengthOnAnEmptyBufferAllocatesTheLength) {
    ByteBuffer buffer;
    // With no block yet, setLength allocates exactly 16 bytes, so capacity and length agree and
    // the fill starts at byte 0.
    EXPECT_TRUE(buffer.setLength(16, 7));
    ASSERT_NE(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getCapacity(), 16u);
    EXPECT_EQ(buffer.getLength(), 16u);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer.getData()[i], 7) << i;
    }
}

TEST_F(ByteBufferTest, LengthSurvivesANewAllocation) {
    ByteBuffer buffer;
    ASSERT_TRUE(buffer.setLength(50, 1));
    std::uint8_t* data = buffer.allocate(100);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(buffer.getLength(), 50u);
    for (int i = 0; i < 100; ++i) {
        data[i] = 0xAA;
    }
    // The kept length of 50 decides where the fill starts: only bytes 50 to 59 become 0. Bytes 0
    // to 49 of the new block count as content although setLength never filled them, so a caller
    // has to write them itself.
    EXPECT_TRUE(buffer.setLength(60, 0));
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(data[i], i >= 50 && i < 60 ? 0 : 0xAA) << i;
    }
}

TEST_F(ByteBufferTest, SetLengthNeverWritesPastTheBlock) {
    ByteBuffer buffer;
    ASSERT_NE(buffer.allocate(32), nullptr);
    ASSERT_TRUE(buffer.setLength(32, 3));
    // The capacity check comes before the fill, so a refused call leaves both the bytes and the
    // length as they were.
    EXPECT_FALSE(buffer.setLength(33, 9));
    EXPECT_EQ(buffer.getLength(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(buffer.getData()[i], 3) << i;
    }

    // A length kept from a larger block: filling up to the smaller capacity is refused too.
    ASSERT_TRUE(buffer.setLength(20, 0));
    // The length is now 20 over a block of 8 bytes. A fill for 24 would start at byte 20, outside
    // the block, so the capacity check has to refuse it. Length 8 fits and lies below 20, so it
    // only lowers the length.
    ASSERT_NE(buffer.allocate(8), nullptr);
    EXPECT_FALSE(buffer.setLength(24, 1));
    EXPECT_EQ(buffer.getLength(), 20u);
    EXPECT_TRUE(buffer.setLength(8, 1));
    EXPECT_EQ(buffer.getLength(), 8u);
}

TEST_F(ByteBufferTest, DestructorReturnsTheBlock) {
    const std::size_t before = unaligned->getLargestFreeSize();
    {
        ByteBuffer buffer;
        ASSERT_NE(buffer.allocate(static_cast<std::uint32_t>(before - 1)), nullptr);
        EXPECT_LT(unaligned->getLargestFreeSize(), before);
    }
    EXPECT_EQ(unaligned->getLargestFreeSize(), before);
}

}  // namespace
