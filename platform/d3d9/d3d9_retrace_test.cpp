// A synchronised present waits for the display's next 1/60 s retrace of the real clock, and
// never for the manual, the stepped or a test's clock; a present hook sees each kept frame and
// may take the wait over.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_test_support.h"
#include "platform/d3d9/snapshots.h"
#include "platform/win32/win32.h"

namespace d3d9 {
namespace {

// The sleeps a present asked for, with the counter when each was asked; none really waits.
struct RetraceTestSleep {
    DWORD milliseconds;
    std::int64_t ticks;
};
std::vector<RetraceTestSleep> g_retraceTestSleeps;

void retraceTestSleep(win32::DWORD milliseconds) {
    win32::LONGLONG ticks = 0;
    win32::QueryPerformanceCounter(&ticks);
    g_retraceTestSleeps.push_back({milliseconds, ticks});
}

win32::LONGLONG retraceTestClockNow() { return 150'000; }

TEST(D3D9Retrace, MillisecondsToTheFirstRetraceAfterTheCounter) {
    struct Case {
        std::int64_t ticks, frequency;
        DWORD ms;
    };
    const Case cases[] = {
        {0, 10'000'000, 17},        // retrace 1 at 166667 ticks: 16.67 ms, rounded up
        {150'000, 10'000'000, 2},   // 16667 ticks to go
        {166'666, 10'000'000, 1},   // one tick before retrace 1
        {166'667, 10'000'000, 17},  // on retrace 1: the next one is retrace 2
        {9'999'999, 10'000'000, 1},
        {100'000, 6'000'000, 17},  // the stepped clock's frequency, on retrace 1
        {16, 1000, 1},
        {17, 1000, 17},                                   // retrace 2 at 34 ms
        {std::int64_t{1} << 62, std::int64_t{1} << 50, 17},  // no overflow in between
        {5, 0, 0},                                        // no counter
        {-1, 1000, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(millisecondsToNextRetrace(c.ticks, c.frequency), c.ms)
            << c.ticks << " at " << c.frequency;
    }
}

class D3D9RetraceWait : public ::testing::Test {
protected:
    void SetUp() override {
        g_retraceTestSleeps.clear();
        win32::setClock({nullptr, 0});
        win32::setSleepHook(&retraceTestSleep);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) {
            EXPECT_EQ(d3d->Release(), 0u);
        }
        win32::setSteppedClock(false);
        win32::setSleepHook(nullptr);
        win32::setClock({nullptr, 0});
    }
    void makeDevice(UINT interval) {
        D3DPRESENT_PARAMETERS p = testing::windowedParams();
        p.PresentationInterval = interval;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr,
                                    D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device),
                  D3D_OK);
    }
    HRESULT present() { return device->Present(nullptr, nullptr, nullptr, nullptr); }
    static std::int64_t now() {
        win32::LONGLONG ticks = 0;
        win32::QueryPerformanceCounter(&ticks);
        return ticks;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

TEST_F(D3D9RetraceWait, IntervalOneSleepsUntilTheNextRetraceOfTheRealClock) {
    makeDevice(D3DPRESENT_INTERVAL_ONE);
    win32::LONGLONG frequency = 0;
    ASSERT_TRUE(win32::QueryPerformanceFrequency(&frequency));
    for (int i = 0; i < 5; ++i) {
        const std::int64_t before = now();
        ASSERT_EQ(present(), D3D_OK);
        ASSERT_EQ(g_retraceTestSleeps.size(), static_cast<std::size_t>(i + 1));
        const RetraceTestSleep& sleep = g_retraceTestSleeps.back();
        // The sleep ends past the first retrace after the call, and lasts at most one period
        // rounded up to whole milliseconds.
        const std::int64_t nextRetrace = ((before * 60 / frequency + 1) * frequency + 59) / 60;
        EXPECT_GE(sleep.ticks + static_cast<std::int64_t>(sleep.milliseconds) * frequency / 1000,
                  nextRetrace);
        EXPECT_GE(sleep.milliseconds, 1u);
        EXPECT_LE(sleep.milliseconds, 17u);
    }
}

TEST_F(D3D9RetraceWait, OnlyAShownFrameOfIntervalOneWaits) {
    makeDevice(D3DPRESENT_INTERVAL_IMMEDIATE);
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_TRUE(g_retraceTestSleeps.empty());
    device->Release();
    device = nullptr;

    makeDevice(D3DPRESENT_INTERVAL_ONE);
    device->script().failNext(Op::Present, D3DERR_INVALIDCALL);
    EXPECT_EQ(present(), D3DERR_INVALIDCALL);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(present(), D3DERR_INVALIDCALL);  // inside a scene
    ASSERT_EQ(device->EndScene(), D3D_OK);
    device->scriptLoss(1);
    EXPECT_EQ(present(), D3DERR_DEVICELOST);
    EXPECT_TRUE(g_retraceTestSleeps.empty());
}

TEST_F(D3D9RetraceWait, NoOtherClockIsWaitedFor) {
    makeDevice(D3DPRESENT_INTERVAL_ONE);
    // The manual clock, at a tick well before a retrace.
    win32::setManualClock(10'000'000);
    win32::setManualClockTicks(150'000);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(present(), D3D_OK);
    // The stepped clock, before and after a step.
    win32::setSteppedClock(true);
    ASSERT_EQ(present(), D3D_OK);
    win32::stepClock();
    ASSERT_EQ(present(), D3D_OK);
    win32::setSteppedClock(false);
    // A test's own clock.
    win32::setClock({&retraceTestClockNow, 10'000'000});
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_TRUE(g_retraceTestSleeps.empty());
    // The real clock again.
    win32::setClock({nullptr, 0});
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_EQ(g_retraceTestSleeps.size(), 1u);
}


// Records what it is shown and answers the pacing it is told to.
class RecordingPresentHook : public PresentHook {
public:
    void presented(const std::uint8_t* bits, UINT pitch, UINT width, UINT height,
                   D3DFORMAT format) override {
        drawn.push_back({width, height, format, bits[0], pitch});
    }
    void presentedClear(UINT width, UINT height, D3DFORMAT format, D3DCOLOR color) override {
        cleared.push_back({width, height, format, color});
    }
    bool pacesPresents() override {
        ++asked;
        return paces;
    }
    struct Drawn {
        UINT width, height;
        D3DFORMAT format;
        std::uint8_t firstByte;
        UINT pitch;
    };
    struct Cleared {
        UINT width, height;
        D3DFORMAT format;
        D3DCOLOR color;
    };
    std::vector<Drawn> drawn;
    std::vector<Cleared> cleared;
    int asked = 0;
    bool paces = false;
};

TEST_F(D3D9RetraceWait, APresentHookSeesEachKeptFrameAndMayPaceInsteadOfTheRetrace) {
    RecordingPresentHook hook;
    setPresentHook(&hook);
    makeDevice(D3DPRESENT_INTERVAL_ONE);
    // Without rasterising nothing is kept, so the hook sees nothing, but it is asked to pace.
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_TRUE(hook.drawn.empty());
    EXPECT_TRUE(hook.cleared.empty());
    EXPECT_EQ(hook.asked, 1);
    EXPECT_EQ(g_retraceTestSleeps.size(), 1u);

    device->script().rasterize = true;
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(present(), D3D_OK);
    ASSERT_EQ(hook.cleared.size(), 1u);
    EXPECT_EQ(hook.cleared[0].color, 0xFF204060u);
    EXPECT_EQ(hook.cleared[0].width, 64u);
    EXPECT_EQ(hook.cleared[0].height, 32u);
    EXPECT_EQ(g_retraceTestSleeps.size(), 2u);

    // A partly cleared buffer is handed over as bytes; a hook that paces takes the wait over.
    hook.paces = true;
    const RECT half{0, 0, 8, 8};
    ASSERT_EQ(device->Clear(1, &half, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(present(), D3D_OK);
    ASSERT_EQ(hook.drawn.size(), 1u);
    EXPECT_EQ(hook.drawn[0].firstByte, 0xFF);  // blue of the first pixel
    EXPECT_EQ(hook.drawn[0].width, 64u);
    EXPECT_GE(hook.drawn[0].pitch, 64u * 4);
    EXPECT_EQ(g_retraceTestSleeps.size(), 2u);
    EXPECT_EQ(hook.asked, 3);

    // Without the hook the stand-in waits again.
    setPresentHook(nullptr);
    ASSERT_EQ(present(), D3D_OK);
    EXPECT_EQ(hook.asked, 3);
    EXPECT_EQ(g_retraceTestSleeps.size(), 3u);
}

}  // namespace
}  // namespace d3d9
