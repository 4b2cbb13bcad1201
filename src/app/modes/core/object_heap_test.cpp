// newObject/deleteObject: where blocks come from and that they go back there.
#include "app/modes/core/object_heap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/engine_heaps.h"
#include "testing/failing_allocator.h"

namespace {

using RecordingHeap = z64test::FailingAllocator;  // never fails here: counts and checks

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
    RecordingHeap heap;
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heap);
    g_destroyed = 0;

    Derived* d = vantor::newObject<Derived>(40);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(heap.requests(), 1);
    EXPECT_GE(heap.getTagUsedSize(mgfx::ALLOC_TAG_OBJECT), sizeof(Derived));
    EXPECT_EQ(heap.live(), 1);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(d) % 16, 0u);
    EXPECT_EQ(d->text.size(), 40u);
    Base* asBase = d;
    ASSERT_NE(static_cast<void*>(asBase), static_cast<void*>(d));

    vantor::deleteObject(asBase);
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(heap.live(), 0);
    vantor::deleteObject(static_cast<Base*>(nullptr));
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &heaps.defaultHeap());
}

TEST(ObjectHeapTest, FreesWhereItCameFromWhenTheHeapChanges) {
    z64test::ScopedEngineHeaps heaps;
    RecordingHeap first;
    RecordingHeap second;

    vantor::setHeapForType(vantor::HEAP_DEFAULT, nullptr);
    Base* fromGlobal = vantor::newObject<Base>();
    ASSERT_NE(fromGlobal, nullptr);
    vantor::setHeapForType(vantor::HEAP_DEFAULT, &first);
    Base* fromFirst = vantor::newObject<Base>();
    EXPECT_EQ(first.live(), 1);

    vantor::setHeapForType(vantor::HEAP_DEFAULT, &second);
    vantor::deleteObject(fromGlobal);  // back to global delete, not to a heap
    vantor::deleteObject(fromFirst);
    EXPECT_EQ(first.live(), 0);
    EXPECT_EQ(second.requests(), 0);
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
