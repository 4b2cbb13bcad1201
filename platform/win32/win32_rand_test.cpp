// The C runtime generator: its exact sequence and one state per thread.
#include <array>

#include <gtest/gtest.h>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

constexpr std::array<int, 8> kSeedOne = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};

std::array<int, 8> draw8() {
    std::array<int, 8> out{};
    for (int& v : out) v = rand();
    return out;
}

TEST(Win32Rand, MatchesTheOriginalSequence) {
    srand(1);
    EXPECT_EQ(draw8(), kSeedOne);
    srand(1);
    EXPECT_EQ(draw8(), kSeedOne);  // reseeding restarts

    srand(0xDEADBEEFu);  // the state wraps at 32 bits
    const int expected[] = {18337, 16920, 18732, 19770, 16163};
    for (int v : expected) EXPECT_EQ(rand(), v);
}

TEST(Win32Rand, EachThreadStartsFromSeedOneAndKeepsItsOwnState) {
    srand(12345);
    const int mainFirst = rand();

    std::array<int, 8> fresh{}, reseeded{};
    struct Out {
        std::array<int, 8>* fresh;
        std::array<int, 8>* reseeded;
    } out{&fresh, &reseeded};
    auto proc = [](void* arg) -> unsigned {
        auto* o = static_cast<Out*>(arg);
        *o->fresh = draw8();
        srand(99);  // must not reach the main thread
        srand(1);
        *o->reseeded = draw8();
        return 0;
    };
    HANDLE thread = BeginThreadEx(0, proc, &out, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_EQ(fresh, kSeedOne);
    EXPECT_EQ(reseeded, kSeedOne);

    // The main thread's sequence went on undisturbed.
    const int mainSecond = rand();
    srand(12345);
    EXPECT_EQ(rand(), mainFirst);
    EXPECT_EQ(rand(), mainSecond);
}

}  // namespace
}  // namespace win32
