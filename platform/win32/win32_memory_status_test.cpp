// The memory status of the system and the process, with its override, and the quiet setting
// of debugger output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Checks the memory queries by relations between their figures, since exact values depend on the
// host, and the debug output by what reaches standard error. Two tests read the figures, allocate
// a block and read again, expecting a change of at least half its size. The memory override, the
// debug hook and Z64_QUIET are process-wide, so the tests that set them clear them before they
// end; the hook collects its text in g_hooked.
TEST(Win32MemoryStatus, HostFiguresHoldTogether) {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.dwLength, sizeof status);
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GT(status.ullTotalVirtual, 0u);
    EXPECT_LE(status.ullTotalVirtual, std::uint64_t{1} << 47);
    EXPECT_GT(status.ullAvailVirtual, 0u);
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);  // the process maps something
    EXPECT_EQ(status.ullAvailExtendedVirtual, 0u);

    // Mapping more address space leaves less of it available.
    constexpr std::size_t kBig = std::size_t{64} << 20;
    std::unique_ptr<char[]> block(new char[kBig]);
    MEMORYSTATUSEX after{};
    after.dwLength = sizeof after;
    ASSERT_TRUE(GlobalMemoryStatusEx(&after));
    // The block is allocated but not written, so address space is what changes. Of its 64 MiB only
    // 32 must show, which leaves room for other mappings that come or go in between.
    EXPECT_LE(after.ullAvailVirtual + kBig / 2, status.ullAvailVirtual);
}

TEST(Win32MemoryStatus, BadRecordsAreRefusedAndTheOverrideAnswers) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GlobalMemoryStatusEx(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    MEMORYSTATUSEX wrong{};
    // One byte short of the record is enough to be refused.
    wrong.dwLength = sizeof wrong - 1;
    EXPECT_FALSE(GlobalMemoryStatusEx(&wrong));

    MEMORYSTATUSEX scripted{};
    scripted.dwLength = 0;  // not checked in the override
    scripted.ullAvailVirtual = 123'456'789;
    scripted.ullTotalVirtual = 987'654'321;
    setMemoryStatusOverride(&scripted);
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    // The caller's length survives although the override holds 0 there.
    EXPECT_EQ(status.dwLength, sizeof status);
    EXPECT_EQ(status.ullAvailVirtual, 123'456'789u);
    EXPECT_EQ(status.ullTotalVirtual, 987'654'321u);
    setMemoryStatusOverride(nullptr);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_NE(status.ullAvailVirtual, 123'456'789u);
}

TEST(Win32MemoryStatus, ProcessCountersFollowResidentMemory) {
    PROCESS_MEMORY_COUNTERS before{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
    EXPECT_EQ(before.cb, sizeof before);
    EXPECT_GT(before.WorkingSetSize, 0u);
    EXPECT_GE(before.PeakWorkingSetSize, before.WorkingSetSize);
    EXPECT_GE(before.PagefileUsage, before.WorkingSetSize);

    // Touching 32 MiB makes them resident.
    constexpr std::size_t kBig = std::size_t{32} << 20;
    std::unique_ptr<char[]> block(new char[kBig]);
    // One write in each 4096 bytes, 8192 in all, is enough to make a page of that size resident.
    for (std::size_t i = 0; i < kBig; i += 4096) block[i] = static_cast<char>(i);
    PROCESS_MEMORY_COUNTERS after{};
    ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
    EXPECT_GE(after.WorkingSetSize, before.WorkingSetSize + kBig / 2);
    // Reading a written byte back keeps the block in use until after the second measurement. 4096
    // & 0xFF is 0.
    EXPECT_EQ(block[4096], static_cast<char>(4096 & 0xFF));

    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetProcessMemoryInfo(nullptr, &after, sizeof after));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), nullptr, sizeof after));
    EXPECT_FALSE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after - 1));
}

std::string g_hooked;
void hook(const char* text) { g_hooked += text; }

TEST(Win32DebugQuiet, OnlyTheValueOneKeepsStandardErrorQuiet) {
    struct Case {
        const char* value;  // null: unset
        bool written;
    };
    // Five values run in one process with different results, so the variable has to be read at
    // each call, not remembered from the first.
    const Case cases[] = {{nullptr, true}, {"1", false}, {"0", true}, {"", true}, {"yes", true}};
    for (const Case& c : cases) {
        if (c.value != nullptr) {
            ::setenv("Z64_QUIET", c.value, 1);
        } else {
            ::unsetenv("Z64_QUIET");
        }
        testing::internal::CaptureStderr();
        OutputDebugStringA("line\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written ? "line\n" : "")
            << (c.value ? c.value : "(unset)");
    }
    // A hook still hears everything.
    ::setenv("Z64_QUIET", "1", 1);
    g_hooked.clear();
    setDebugOutputHook(&hook);
    // With Z64_QUIET at 1 the hook gets the text that the loop above found missing from standard
    // error.
    OutputDebugStringA("heard\n");
    setDebugOutputHook(nullptr);
    ::unsetenv("Z64_QUIET");
    EXPECT_EQ(g_hooked, "heard\n");
}

}  // namespace
}  // namespace win32
