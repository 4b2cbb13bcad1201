// newObject/deleteObject: where blocks come from and that they go back there.
#include "app/modes/core/object_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "testing/engine_heaps.h"

namespace {

// Forwards to a real heap and records the tags and the live blocks.
class RecordingHeap : public mgfx::IMemoryAllocator {
public:
    explicit RecordingHeap(mgfx::IMemoryAllocator& inner) : m_inner(inner) {}
    std::size_t getLargestFreeSize() override { return m_inner.getLargestFreeSize(); }
    std::size_t getTagUsedSize(std::int32_t tag) override { return m_inner.getTagUsedSize(tag); }
    std::size_t getUsedSize() override { return m_inner.getUsedSize(); }
    std::size_t getCapacity() override { return m_inner.getCapacity(); }
    void* allocate(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override {
        return note(m_inner.allocate(size, info), info);
    }
    void* allocateAligned(std::size_t size, std::size_t alignment,
                          const mgfx::S_ALLOCATION_INFO* info) override {
        return note(m_inner.allocateAligned(size, alignment, info), info);
    }
    void* reallocate(void*, std::size_t, const mgfx::S_ALLOCATION_INFO*) override {
        return nullptr;
    }
    void* reallocateAligned(void*, std::size_t, std::size_t,
                            const mgfx::S_ALLOCATION_INFO*) override {
        return nullptr;
    }
    void free(void* p) override {
        EXPECT_EQ(live.erase(p), 1u) << "not a block of this heap";
        m_inner.free(p);
    }
    std::int32_t getBlockCount() override { return static_cast<std::int32_t>(live.size()); }
    std::size_t getPeakUsedSize() override { return 0; }
    void resetPeakUsedSize() override {}
    std::size_t getBlockSize(const void* p) override { return m_inner.getBlockSize(p); }
    bool isThreadSafe() override { return false; }
    void* getBlockHeader(const void*) override { return nullptr; }

    std::set<void*> live;
    std::vector<std::int32_t> tags;

private:
    void* note(void* p, const mgfx::S_ALLOCATION_INFO* info) {
        if (p) live.insert(p);
        tags.push_back(info ? info->tag : -1);
        return p;
    }
    mgfx::IMemoryAllocator& m_inner;
};

int g_destroyed = 0;

struct Base {
    virtual ~Base() { ++g_destroyed; }
    int value = 1;
};
struct Other {
    virtual ~Other() = default;
    long long padding[3] = {0, 0, 0};
};
// Base is not the first base, so a Base* is not the start of the object.
struct Derived : Other, Base {
    explicit Derived(int v) : text(static_cast<std::size_t>(v), 'x') {}
    ~Derived() override { ++g_destroyed; }
    std::string text;
};

TEST(ObjectHeapTest, DefaultHeapWithObjectTagAndBackThroughABase) {
    z64test::ScopedEngineHeaps heaps;
    RecordingHeap heap(heaps.defaultHeap());
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap);
    g_destroyed = 0;

    Derived* d = vantor::newObject<Derived>(40);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(heap.tags, std::vector<std::int32_t>{mgfx::ALLOC_TAG_OBJECT});
    EXPECT_EQ(heap.live.size(), 1u);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % 16, 0u);
    EXPECT_EQ(d->text.size(), 40u);
    Base* asBase = d;
    ASSERT_NE(static_cast<void*>(asBase), static_cast<void*>(d));

    vantor::deleteObject(asBase);
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_TRUE(heap.live.empty());
    vantor::deleteObject(static_cast<Base*>(nullptr));
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heaps.defaultHeap());
}

TEST(ObjectHeapTest, FreesWhereItCameFromWhenTheHeapChanges) {
    z64test::ScopedEngineHeaps heaps;
    RecordingHeap first(heaps.defaultHeap());
    RecordingHeap second(heaps.defaultHeap());

    vantor::setHeapForType(vantor::HEAP_DEFAULT, nullptr);
    Base* fromGlobal = vantor::newObject<Base>();
    ASSERT_NE(fromGlobal, nullptr);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &first);
    Base* fromFirst = vantor::newObject<Base>();
    EXPECT_EQ(first.live.size(), 1u);

    vantor::setHeapForType(vantor::HEAP_DEFAULT, &second);
    vantor::deleteObject(fromGlobal);  // back to global delete, not to a heap
    vantor::deleteObject(fromFirst);
    EXPECT_TRUE(first.live.empty());
    EXPECT_TRUE(second.tags.empty());
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heaps.defaultHeap());
}

TEST(ObjectHeapTest, FullHeapAnswersNullWithoutConstructing) {
    z64test::ScopedEngineHeaps heaps(1u << 16);
    g_destroyed = 0;
    struct Big {
        Big() { ++g_destroyed; }
        char bytes[1 << 17];
    };
    EXPECT_EQ(vantor::newObject<Big>(), nullptr);
    EXPECT_EQ(g_destroyed, 0);
}

}  // namespace
