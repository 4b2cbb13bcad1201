// System information, the current directory, and the debugger functions.
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace win32 {
namespace {

// Compares system queries with figures taken from the host, and checks the hooks and overrides
// that replace their answers. Those replacements outlast the call that sets them, so each test
// that installs one removes it again before it ends. The tests of the debugger query and the trap
// use child processes, because tracing or killing the test process itself would disturb the rest
// of the run.
TEST(Win32Power, KeepsOnlyTheLastRequests) {
    clearExecutionStateCalls();
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED), ES_CONTINUOUS);
    // With the call above this makes 1000 requests, of which the last 256 are kept: index 0 holds
    // i = 744 and index 255 holds i = 999.
    for (DWORD i = 1; i < 1000; ++i) SetThreadExecutionState(ES_CONTINUOUS | i);
    ASSERT_EQ(executionStateCallCount(), 256u);
    EXPECT_EQ(executionStateCall(0), ES_CONTINUOUS | (1000 - 256));
    EXPECT_EQ(executionStateCall(255), ES_CONTINUOUS | 999);
    // An index past the kept requests answers 0.
    EXPECT_EQ(executionStateCall(256), 0u);
    clearExecutionStateCalls();
    EXPECT_EQ(executionStateCallCount(), 0u);
}

// The hint changes nothing the caller can see: blocks too small for a large page, unaligned
// ones and null are taken, and what is written before and after reads back.
TEST(Win32SystemInfo, WholeBlockWriteHintKeepsTheBlock) {
    adviseWholeBlockWrite(nullptr, 1 << 20);
    for (const std::size_t size : {std::size_t{0}, std::size_t{100}, std::size_t{5} << 20}) {
        // The extra byte in front makes the hinted block start off alignment and serves as a
        // guard. With a size of 0, the pointer is one past the end, which is still valid to form.
        std::vector<unsigned char> block(size + 1, 0x5A);
        adviseWholeBlockWrite(block.data() + 1, size);
        // A stride just under 4096 samples every 4 KiB page without reading each byte.
        for (std::size_t k = 0; k <= size; k += 4093) ASSERT_EQ(block[k], 0x5A) << size;
        std::memset(block.data() + 1, 0xEF, size);
        for (std::size_t k = 1; k <= size; k += 4093) ASSERT_EQ(block[k], 0xEF) << size;
        EXPECT_EQ(block[0], 0x5A) << size;
    }
}

TEST(Win32SystemInfo, AnswersHostFiguresOrTheOverride) {
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    // The granularity is a fixed figure, while the page size follows the host.
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);

    // The values stand in the order page size, granularity, processor count. The struct stays in
    // scope until the override is removed.
    const SYSTEM_INFO single{4096, 65536, 1};
    setSystemInfoOverride(&single);
    SYSTEM_INFO seen{};
    GetSystemInfo(&seen);
    EXPECT_EQ(seen.dwNumberOfProcessors, 1u);
    EXPECT_EQ(seen.dwPageSize, 4096u);
    setSystemInfoOverride(nullptr);
    GetSystemInfo(&seen);
    EXPECT_EQ(seen.dwNumberOfProcessors, info.dwNumberOfProcessors);
}

TEST(Win32SystemInfo, ProcessorFeaturesFollowTheIdentificationUntilDenied) {
#if defined(__x86_64__)
    // Every 64-bit x86 processor has these.
    for (DWORD feature : {PF_MMX_INSTRUCTIONS_AVAILABLE, PF_XMMI_INSTRUCTIONS_AVAILABLE,
                          PF_XMMI64_INSTRUCTIONS_AVAILABLE}) {
        EXPECT_TRUE(IsProcessorFeaturePresent(feature)) << feature;
    }
#endif
    // Numbers without a known feature answer FALSE, up to the largest DWORD.
    for (DWORD unknown : {0u, 12u, 63u, 64u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(IsProcessorFeaturePresent(unknown)) << unknown;
    }

    // SSE3 may be missing on the host, so its own answer is kept for comparison instead of
    // expecting TRUE.
    const BOOL sse3 = IsProcessorFeaturePresent(PF_SSE3_INSTRUCTIONS_AVAILABLE);
    const BOOL sse2 = IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE);
    setProcessorFeatureDenied(PF_XMMI64_INSTRUCTIONS_AVAILABLE, true);
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));
    EXPECT_FALSE(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE));   // until cleared
    EXPECT_EQ(IsProcessorFeaturePresent(PF_SSE3_INSTRUCTIONS_AVAILABLE), sse3);  // only that one
    setProcessorFeatureDenied(PF_XMMI64_INSTRUCTIONS_AVAILABLE, false);
    EXPECT_EQ(IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE), sse2);
}

TEST(Win32CurrentDirectory, FollowsTheWin32LengthConvention) {
    char host[PATH_MAX];
    ASSERT_NE(getcwd(host, sizeof host), nullptr);
    std::string expected = "Z:";  // the native form of the host path
    // A host directory /home/a becomes Z:\home\a, 9 characters long.
    for (const char* p = host; *p != '\0'; ++p) expected += *p == '/' ? '\\' : *p;
    const DWORD length = static_cast<DWORD>(expected.size());

    // Success returns the length without the terminator, a short buffer the size with it. For a
    // path of 9 characters, a buffer of 10 gives 9, and one of 9 or 0 gives 10.
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), length + 1);  // size needed, terminator included

    std::vector<char> exact(length + 1, 'x');
    EXPECT_EQ(GetCurrentDirectoryA(length + 1, exact.data()), length);
    EXPECT_EQ(std::string(exact.data()), expected);

    std::vector<char> small(length, 'x');  // no room for the terminator
    EXPECT_EQ(GetCurrentDirectoryA(length, small.data()), length + 1);
    // Compared by range, because a refused call leaves the buffer without a terminator.
    EXPECT_EQ(std::string(small.begin(), small.end()), std::string(length, 'x'));  // untouched
}

// The hook is a plain function with no context argument, so the text it collects has to be global.
std::string g_systemDebugText;
void captureSystemDebug(const char* text) { g_systemDebugText += text; }

TEST(Win32Debug, OutputGoesToTheHookOrStandardError) {
    g_systemDebugText.clear();
    setDebugOutputHook(&captureSystemDebug);
    OutputDebugStringA("device lost\n");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("reset\n");
    setDebugOutputHook(nullptr);
    EXPECT_EQ(g_systemDebugText, "device lost\nreset\n");

    // Capturing starts once the hook is gone, when the text goes to standard error again.
    testing::internal::CaptureStderr();
    OutputDebugStringA("to stderr\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr\n");
}

// A child that asks its parent to trace it must see a debugger; untraced, it must not.
TEST(Win32Debug, DebuggerPresenceFollowsTheTracer) {
    // Holds only while the test process itself is not being traced; run under a debugger, this
    // check fails.
    EXPECT_FALSE(IsDebuggerPresent());

    // The child answers through its exit code: 0 when the tracer is seen, 1 when it is not, 2 when
    // tracing was refused, 3 when a debugger showed before the request. It leaves by _exit so that
    // it does not flush buffers or run exit handlers inherited from the parent.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (IsDebuggerPresent()) _exit(3);
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
        _exit(IsDebuggerPresent() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A refused trace request says nothing about the query, so the test is skipped, not failed.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "tracing is not permitted here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Win32DebugDeathTest, DebugBreakRaisesTrap) {
    // In this style the child runs the test program afresh instead of going on from a bare fork,
    // which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DebugBreak(), testing::KilledBySignal(SIGTRAP), "");
}

int g_breaks = 0;
void countBreak() { ++g_breaks; }
bool sayPresent() { return true; }

TEST(Win32Debug, HooksAnswerForTheDebuggerUntilRemoved) {
    g_breaks = 0;
    setDebugBreakHook(&countBreak);
    setDebuggerPresentHook(&sayPresent);
    // With the hook set, a break calls it and returns; without it, the trap would end the test
    // process.
    DebugBreak();
    DebugBreak();
    EXPECT_TRUE(IsDebuggerPresent());
    // Removed before the last check, so that the final answer comes from the real query again.
    setDebugBreakHook(nullptr);
    setDebuggerPresentHook(nullptr);
    EXPECT_EQ(g_breaks, 2);
    EXPECT_FALSE(IsDebuggerPresent());
}

}  // namespace
}  // namespace win32
