// Tests of the DirectShow stand-in's VMR9 filter: the renderless set-up, surfaces made on the
// device, and frames presented by the streaming thread to an allocator-presenter.
#include <thread>
#include <vector>

#include "platform/dshow/dshow_test_support.h"
#include "testing/platform_hooks.h"

namespace dshow::testing {
namespace {

using win32::E_FAIL;
using win32::E_INVALIDARG;

// 400000 units of 100 ns are 40 ms a frame. The type is unsigned, which matters wherever a test
// needs a negative time.
constexpr std::uint32_t kVmrFrame = 400000;
const std::vector<std::uint32_t> kVmrColours = {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u,
                                                0xFFD0E0F0u};

// The expected colour of a frame, with the top byte cleared as ScriptedPresenter::pixel does. The
// colours repeat after five, so frame 5 looks like frame 0.
std::uint32_t frameRgb(std::size_t frame) {
    return kVmrColours[frame % kVmrColours.size()] & 0x00FFFFFFu;
}

using VmrTest = DShowTest;

TEST_F(VmrTest, RenderlessOperationsNeedRenderlessModeAndTheDevicesMonitor) {
    makeDevice();
    auto* vmr = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
    ASSERT_NE(vmr, nullptr);
    auto* config = query<IVMRFilterConfig9>(vmr, IID_IVMRFilterConfig9);
    auto* notify = query<IVMRSurfaceAllocatorNotify9>(vmr, IID_IVMRSurfaceAllocatorNotify9);
    ASSERT_NE(config, nullptr);
    ASSERT_NE(notify, nullptr);
    auto* presenter = new ScriptedPresenter(device);
    d3d9::HMONITOR monitor = d3d->GetAdapterMonitor(0);
    // Neither call may take effect before the mode is renderless. Both are repeated with valid
    // arguments later and must then succeed.
    EXPECT_EQ(notify->AdviseSurfaceAllocator(1, presenter), VFW_E_WRONG_STATE);
    EXPECT_EQ(notify->SetD3DDevice(device, monitor), VFW_E_WRONG_STATE);
    EXPECT_EQ(config->SetRenderingMode(3), E_INVALIDARG);
    ASSERT_EQ(config->SetRenderingMode(VMR9Mode_Renderless), S_OK);

    VMR9AllocationInfo info{};
    info.dwWidth = 6;
    info.dwHeight = 4;
    info.Format = d3d9::D3DFMT_X8R8G8B8;
    info.Pool = d3d9::D3DPOOL_DEFAULT;
    d3d9::IDirect3DSurface9* surfaces[3] = {};
    DWORD count = 2;
    // Renderless mode alone isn't enough: the surfaces are made on the device, and none has been
    // set.
    EXPECT_EQ(notify->AllocateSurfaceHelper(&info, &count, surfaces), E_FAIL) << "no device yet";
    EXPECT_EQ(notify->SetD3DDevice(nullptr, monitor), win32::E_POINTER);
    EXPECT_EQ(notify->SetD3DDevice(device, nullptr), E_INVALIDARG);
    // A made-up handle that isn't null, so it is the comparison with the adapter's monitor that
    // refuses it.
    EXPECT_EQ(notify->SetD3DDevice(device, reinterpret_cast<d3d9::HMONITOR>(0x7770)), E_INVALIDARG)
        << "not the monitor of the device's adapter";
    ASSERT_EQ(notify->SetD3DDevice(device, monitor), S_OK);

    // Plain surfaces, or with the texture flag levels of lockable textures, on that device.
    for (DWORD flags : {VMR9AllocFlag_OffscreenSurface, VMR9AllocFlag_TextureSurface}) {
        SCOPED_TRACE(flags);
        info.dwFlags = flags;
        // The helper writes the number made back into 'count', so the request is set again for
        // each kind of surface.
        count = 2;
        ASSERT_EQ(notify->AllocateSurfaceHelper(&info, &count, surfaces), S_OK);
        EXPECT_EQ(count, 2u);
        for (DWORD i = 0; i < count; ++i) {
            d3d9::D3DSURFACE_DESC desc{};
            ASSERT_EQ(surfaces[i]->GetDesc(&desc), d3d9::D3D_OK);
            EXPECT_EQ(desc.Width, 6u);
            EXPECT_EQ(desc.Height, 4u);
            EXPECT_EQ(desc.Format, d3d9::D3DFMT_X8R8G8B8);
            EXPECT_EQ(desc.Pool, d3d9::D3DPOOL_DEFAULT);
            d3d9::D3DLOCKED_RECT locked{};
            // The filter has to write pixels into these surfaces, so even in the default pool both
            // kinds must be lockable.
            EXPECT_EQ(surfaces[i]->LockRect(&locked, nullptr, 0), d3d9::D3D_OK);
            surfaces[i]->UnlockRect();
            // A count of 0 shows that the caller held the only reference and the filter kept none.
            EXPECT_EQ(surfaces[i]->Release(), 0u);
        }
    }
    dshow_hooks::failCall("AllocateSurfaceHelper", E_FAIL);
    EXPECT_EQ(notify->AllocateSurfaceHelper(&info, &count, surfaces), E_FAIL);
    // The flags still ask for texture surfaces after the loop, so the helper reaches CreateTexture
    // and must hand on the device's own error code. The call before this one used up the failure
    // set by failCall.
    device->script().failNext(d3d9::Op::CreateTexture, d3d9::D3DERR_OUTOFVIDEOMEMORY);
    count = 3;
    EXPECT_EQ(notify->AllocateSurfaceHelper(&info, &count, surfaces),
              d3d9::D3DERR_OUTOFVIDEOMEMORY);

    ASSERT_EQ(notify->AdviseSurfaceAllocator(1, presenter), S_OK);
    // The presenter holds the notify and the filter holds the presenter: releasing every
    // outside reference still frees them all.
    ASSERT_EQ(presenter->AdviseNotify(notify), S_OK);
    // The test's references are dropped in this order with no separate detaching step. The object
    // counts in TearDown fail if the cycle keeps anything alive.
    notify->Release();
    config->Release();
    presenter->Release();
    vmr->Release();
}

TEST_F(VmrTest, TheStreamingThreadPresentsEachFrameWhenItsTimeComes) {
    // Time moves only when the test advances it, so the number of frames due at each step is
    // exact. Declared ahead of the graph, the clock also outlives the streaming that uses it.
    z64test::ManualClock clock(10'000'000);
    makeDevice();
    bool presenterGone = false;
    auto* presenter = new ScriptedPresenter(device, &presenterGone);
    // Has to be set before Run, as InitializeDevice reads it when the surfaces are requested.
    presenter->extraFlags = VMR9AllocFlag_TextureSurface;
    {
        // The inner scope destroys the graph while the presenter is still held, so the calls made
        // during teardown can be checked afterwards.
        PlayerGraph g(presenter);
        ASSERT_EQ(g.render(writeMovie("clip.wmv", z64test::movieFile(z64test::solidColourMovie(
                                                      4, 2, 6, kVmrFrame, true, kVmrColours)))),
                  S_OK);
        EXPECT_EQ(presenter->initializations(), 0) << "nothing is shown before the graph runs";

        ASSERT_EQ(g.control->Run(), S_OK);
        OAFilterState state = -1;
        EXPECT_EQ(g.control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
        std::vector<Presented> shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 1u) << "the first frame is due at once";
        EXPECT_EQ(presenter->initializations(), 1);
        EXPECT_EQ(presenter->askedInfo.dwWidth, 4u);
        EXPECT_EQ(presenter->askedInfo.dwHeight, 2u);
        EXPECT_EQ(presenter->askedInfo.Format, d3d9::D3DFMT_X8R8G8B8);
        EXPECT_EQ(presenter->lastUser, 0x5150u);
        EXPECT_EQ(presenter->surfaceCount(), presenter->askedCount);
        // The presentation must come from the streaming thread and not from inside the Run call on
        // this one.
        EXPECT_NE(shown[0].thread, std::this_thread::get_id());

        // 2.1 frames later frames 1 and 2 are shown, each once, with their times.
        clock.advance(2 * kVmrFrame + 40000);
        ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
        shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 3u);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].start, static_cast<REFERENCE_TIME>(i * kVmrFrame));
            EXPECT_EQ(shown[i].end, static_cast<REFERENCE_TIME>((i + 1) * kVmrFrame));
            EXPECT_EQ(shown[i].first, frameRgb(i));
            EXPECT_EQ(shown[i].last, frameRgb(i));
        }

        // Paused, nothing more comes; resumed, the times go on from the same segment.
        ASSERT_EQ(g.control->Pause(), S_OK);
        // Ten frame times pass while paused. They must add neither pictures nor stream time, or
        // the position checked after the resume would be too large.
        clock.advance(10 * kVmrFrame);
        ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
        EXPECT_EQ(presenter->presentations().size(), 3u);
        ASSERT_EQ(g.control->Run(), S_OK);
        EXPECT_EQ(g.control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
        clock.advance(kVmrFrame);
        LONGLONG current = 0;
        ASSERT_EQ(g.seeking->GetCurrentPosition(&current), S_OK);
        // 840000 units before the pause and 400000 after it give 1240000, just past the start of
        // frame 3 at 1200000.
        EXPECT_EQ(current, 3 * kVmrFrame + 40000);
        shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 4u);
        EXPECT_EQ(shown[3].start, 3 * kVmrFrame);
        EXPECT_EQ(shown[3].first, frameRgb(3));

        // A seek starts a segment: times count from the new position.
        LONGLONG to = kVmrFrame + kVmrFrame / 2;
        ASSERT_EQ(g.seeking->SetPositions(&to, AM_SEEKING_AbsolutePositioning, nullptr,
                                          AM_SEEKING_NoPositioning),
                  S_OK);
        ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
        shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 5u);
        // Frame 1 runs from 400000 to 800000, which relative to 600000 is -200000 to 200000. The
        // cast comes before the minus sign because negating the unsigned value would wrap to a
        // large positive number.
        EXPECT_EQ(shown[4].start, -static_cast<REFERENCE_TIME>(kVmrFrame / 2));
        EXPECT_EQ(shown[4].end, kVmrFrame / 2);
        EXPECT_EQ(shown[4].first, frameRgb(1));

        // To the end: every remaining frame once, then the graph runs on at the stop.
        clock.advance(100 * kVmrFrame);
        ASSERT_EQ(g.control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Running);
        ASSERT_EQ(g.seeking->GetCurrentPosition(&current), S_OK);
        // The position stops at the end of the movie, 2400000, however far the clock has gone.
        EXPECT_EQ(current, 6 * kVmrFrame);
        shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 9u);
        EXPECT_EQ(shown[8].first, frameRgb(5));
        // Still measured from the seek: 2000000 - 600000 = 1400000.
        EXPECT_EQ(shown[8].start, 5 * kVmrFrame - to);
        EXPECT_EQ(dshow_hooks::lastGraph().presentedFrames, 9);
        // Pausing, resuming and seeking keep the connection, so they must reuse the surfaces
        // already made.
        EXPECT_EQ(presenter->initializations(), 1) << "once per connection";
        EXPECT_EQ(presenter->terminations(), 0);
    }
    // Releasing the graph broke the VMR9's connection: the presenter let its surfaces go.
    EXPECT_EQ(presenter->terminations(), 1);
    EXPECT_EQ(presenter->surfaceCount(), 0u);
    EXPECT_FALSE(presenterGone) << "the test still holds it";
    // The test's reference has to be the last one. If the filter and presenter still held each
    // other, the flag would stay false.
    presenter->Release();
    EXPECT_TRUE(presenterGone);
}

TEST_F(VmrTest, AFailedInitializationShowsNothingUntilTheNextConnection) {
    z64test::ManualClock clock(10'000'000);
    makeDevice();
    auto* presenter = new ScriptedPresenter(device);
    {
        PlayerGraph g(presenter);
        ASSERT_EQ(g.render(writeMovie("clip.wmv", z64test::movieFile(z64test::solidColourMovie(
                                                      4, 2, 6, kVmrFrame, false, kVmrColours)))),
                  S_OK);
        // Set after rendering but before Run, because the filter first asks for surfaces when the
        // graph runs. The failure replaces the call, so the presenter isn't reached and its count
        // stays 0.
        dshow_hooks::failCall("InitializeDevice", E_FAIL);
        ASSERT_EQ(g.control->Run(), S_OK);
        // Two more frames come due in this time, which shows that the filter doesn't try again for
        // each frame.
        clock.advance(2 * kVmrFrame);
        ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
        EXPECT_EQ(presenter->initializations(), 0);
        EXPECT_TRUE(presenter->presentations().empty());
        LONGLONG current = 0;
        ASSERT_EQ(g.seeking->GetCurrentPosition(&current), S_OK);
        EXPECT_EQ(current, 2 * kVmrFrame) << "time runs on without pictures";

        // Reconnecting the VMR9 asks again.
        ASSERT_EQ(g.control->Stop(), S_OK);
        IEnumPins* pins = nullptr;
        IPin* input = nullptr;
        IPin* peer = nullptr;
        g.vmr->EnumPins(&pins);
        pins->Next(1, &input, nullptr);
        pins->Release();
        // The peer is fetched while the pins are still connected, since the link is what leads to
        // it. ConnectedTo hands out a reference, released at the end of the scope.
        ASSERT_EQ(input->ConnectedTo(&peer), S_OK);
        // Disconnect acts on one pin, so each end needs its own call before the two can be joined
        // again.
        ASSERT_EQ(g.graph->Disconnect(input), S_OK);
        ASSERT_EQ(g.graph->Disconnect(peer), S_OK);
        // The output pin comes first. The new connection clears the earlier failure, so the next
        // Run asks the presenter for surfaces again.
        ASSERT_EQ(g.graph->ConnectDirect(peer, input, nullptr), S_OK);
        ASSERT_EQ(g.control->Run(), S_OK);
        ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
        EXPECT_EQ(presenter->initializations(), 1);
        const std::vector<Presented> shown = presenter->presentations();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, frameRgb(2)) << "the frame where the graph stopped";
        // The new segment begins at the stop position, which is exactly where frame 2 starts:
        // 800000 - 800000 = 0.
        EXPECT_EQ(shown[0].start, 0);
        input->Release();
        peer->Release();
    }
    presenter->Release();
}

// A player that tears its graph down for a device reset detaches the presenter and drops the
// filter; the presenter must have let every default-pool surface go so that Reset works.
TEST_F(VmrTest, TearingTheGraphDownFreesTheSurfacesForADeviceReset) {
    z64test::ManualClock clock(10'000'000);
    makeDevice();
    auto* presenter = new ScriptedPresenter(device);
    // On the heap so that the test can release the parts in a player's order and delete the empty
    // shell afterwards.
    auto* g = new PlayerGraph(presenter);
    ASSERT_EQ(g->render(writeMovie("clip.wmv", z64test::movieFile(z64test::solidColourMovie(
                                                   4, 2, 6, kVmrFrame, false, kVmrColours)))),
              S_OK);
    ASSERT_EQ(g->control->Run(), S_OK);
    ASSERT_TRUE(dshow_hooks::waitForPresentations(1000));
    // Makes sure there are surfaces to let go; without any, the refused Reset below would prove
    // nothing.
    ASSERT_GT(presenter->surfaceCount(), 0u);
    d3d9::D3DPRESENT_PARAMETERS p = device->presentParameters();
    // Direct3D 9 refuses Reset while default-pool resources exist. This shows that the later
    // success comes from the teardown.
    EXPECT_EQ(device->Reset(&p), d3d9::D3DERR_INVALIDCALL) << "surfaces still held";
    g->control->Release();
    // Each pointer is cleared after its release because the destructor would otherwise release it
    // again.
    g->control = nullptr;
    g->seeking->Release();
    g->seeking = nullptr;
    // The last reference to the graph. Its end breaks the filter's connection, and the presenter
    // drops its surfaces in TerminateDevice.
    g->graph->Release();
    g->graph = nullptr;
    // Drops the presenter's reference to the notify while the test still holds the filter, so the
    // filter isn't destroyed inside this call, which runs under the presenter's lock.
    presenter->AdviseNotify(nullptr);
    // Reset works although the filter still exists, so the filter itself must hold no default-pool
    // surface.
    EXPECT_EQ(device->Reset(&p), d3d9::D3D_OK);
    g->vmr->Release();
    g->vmr = nullptr;
    delete g;
    // A result of 0 shows that the filter gave up its reference to the presenter when it was
    // destroyed.
    EXPECT_EQ(presenter->Release(), 0u);
}

}  // namespace
}  // namespace dshow::testing
