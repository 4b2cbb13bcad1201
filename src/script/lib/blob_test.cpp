// Blobs on a heap that cannot supply every size, memory failures at every point, release, and
// classes derived from blob.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "../api.h"
#include "../collector.h"
#include "../vm.h"
#include "../vm_test_support.h"
#include "std_libs.h"

namespace {

// Blocks above this size are refused by BlobLibTest's heap.
constexpr std::size_t kBlobTestLargestBlock = 1 << 20;

void* blobTestAllocate(void* user, std::size_t size) {
    if (size > kBlobTestLargestBlock) return nullptr;
    return sq_test::CountingAllocator::allocateHook(user, size);
}
void* blobTestReallocate(void* user, void* block, std::size_t oldSize, std::size_t newSize) {
    if (newSize > kBlobTestLargestBlock) return nullptr;
    return sq_test::CountingAllocator::reallocateHook(user, block, oldSize, newSize);
}

class BlobLibTest : public sq_test::VmFixture {
protected:
    void SetUp() override {
        hooks = alloc.hooks();
        hooks.allocate = &blobTestAllocate;
        hooks.reallocate = &blobTestReallocate;
        vm = sq::VM::create(&hooks, 16);
        ASSERT_NE(vm, nullptr);
        ASSERT_TRUE(sq::registerBaseFunctions(*vm));
        ASSERT_TRUE(sq::registerStandardLibraries(*vm, vm->rootTable(), nullptr));
        sq::setPrintFunction(*vm, &appendOut, &out);
    }
    std::string failure(const std::string& text) {
        EXPECT_FALSE(run(text));
        return errorText();
    }
};

TEST_F(BlobLibTest, SizesTheHeapCannotSupplyAreRefusedAndNothingChanges) {
    EXPECT_EQ(failure("blob(2000000)"), "not enough memory");
    EXPECT_EQ(failure("blob(2147483647)"), "not enough memory");
    EXPECT_EQ(output("::b <- blob(4); b[0] = 7; print(b.len())"), "4");
    EXPECT_EQ(failure("b.resize(3000000)"), "not enough memory");
    EXPECT_EQ(output("print(b.len() + \" \" + b[0])"), "4 7");
    // Growth by writing fails as memory does; the blob keeps what it had.
    EXPECT_EQ(failure("local big = blob(900000); big.seek(0, 'e'); big.writeblob(blob(900000))"),
              "out of memory");
    EXPECT_EQ(output("print(blob(1000000).len())"), "1000000");
}

TEST_F(BlobLibTest, EveryAllocationFailureIsReportedAndLeaksNothing) {
    const std::string script =
        "local b = blob(3); b.writen(0x01020304, 'i'); b.resize(6); b.swap2();"
        "local c = clone b; c[5] = 9; local r = b.readblob(2);"
        "local s = \"\"; foreach (i, v in c) s += v + \",\"; print(s + \" \" + r.len())";
    const std::string expected = "3,4,1,2,0,9, 2";
    EXPECT_EQ(output(script), expected);
    sq::Value closure;
    ASSERT_TRUE(sq::compileString(*vm, script.data(), script.size(), "oom.nut", closure, nullptr));
    bool succeeded = false;
    int failures = 0;
    for (std::size_t n = 0; n < 2000 && !succeeded; ++n) {
        SCOPED_TRACE(n);
        out.clear();
        alloc.failAt = alloc.calls + n;
        succeeded = sq::call(*vm, closure, sq::Value(vm->rootTable()), nullptr, 0, nullptr);
        alloc.failAt = std::numeric_limits<std::size_t>::max();
        if (succeeded) {
            EXPECT_EQ(out, expected);
        } else {
            ++failures;
            const std::string e = errorText();
            EXPECT_TRUE(e == "out of memory" || e == "not enough memory") << e;
        }
        sq::collectGarbage(*vm);
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(failures, 10);
}

TEST_F(BlobLibTest, BlobsAreReleasedByCountingCollectorAndVmRelease) {
    const long long before = alloc.blocks;
    EXPECT_TRUE(run("for (local i = 0; i < 1000; i++) { local b = blob(100); b.writen(i, 'i') }"));
    EXPECT_EQ(alloc.blocks, before);
    EXPECT_TRUE(run("local t = {}; t.t <- t; t.b <- blob(5000)"));
    EXPECT_GT(alloc.blocks, before);
    sq::collectGarbage(*vm);
    EXPECT_EQ(alloc.blocks, before);
    // Kept in the root and by the host until the VM goes (the fixture checks every byte).
    sq::Value held;
    ASSERT_TRUE(run("::kept <- blob(10); return blob(20)", &held));
    held.setNull();
}

TEST_F(BlobLibTest, DerivedClassesAndMisuse) {
    EXPECT_EQ(
        output("class Packet extends blob {"
               "  constructor(n) { blob.constructor(n) }"
               "  function count() { return len() } }"
               "local p = Packet(3); p[2] = 5;"
               "print(p.count() + \" \" + p[2] + \" \" + typeof p + \" \" + (p instanceof blob))"),
        "3 5 blob true");
    // Without the base constructor there is no buffer behind it.
    EXPECT_EQ(failure("class Empty extends blob { constructor() {} } Empty().len()"),
              "invalid param");
    // A second constructor call replaces the bytes without leaking the old ones.
    EXPECT_EQ(output("local b = blob(8); b.constructor(2); print(b.len())"), "2");
    // A blob written into itself reads its own bytes before growing.
    EXPECT_EQ(output("local b = blob(); b.writen(0x04030201, 'i'); b.writeblob(b);"
                     "local s = \"\"; foreach (v in b) s += v; print(s)"),
              "12341234");
    // An error inside a script class's _get is still swallowed.
    EXPECT_EQ(failure("class C { function _get(k) { throw \"inner\" } } return C().x"),
              "the index 'x' does not exist");
}

}  // namespace
