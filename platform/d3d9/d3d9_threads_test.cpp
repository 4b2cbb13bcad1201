// Tests of the Direct3D 9 stand-in used from several threads: a multithreaded device, reference
// counts and the shared script.
#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9_test_support.h"

namespace d3d9 {
namespace {

// The smallest code blob of a kind: header, no constants, no program, end token.
std::vector<DWORD> mtShaderBlob(DWORD versionToken) {
    // Six words are the minimum the format allows: with N and P both 0, W = 5 + 0 + 0 + 1 = 6, so
    // the size passed beside this blob has to be 24 bytes. The second word is the tag "ZCB1" read
    // as a little-endian number.
    return {versionToken, 0x3142435Au, 6, 0, 0, 0x0000FFFFu};
}

// Plain pointers with no destructor: the test that receives them releases the device first and the
// factory after it, and expects each count to reach 0.
struct MtFactory {
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

// Reports failure through null members instead of an assertion, so callers test device before
// using it; a null device covers both a missing factory and a refused CreateDevice.
MtFactory mtMakeDevice(DWORD behaviorFlags) {
    MtFactory made;
    made.d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!made.d3d) return made;
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    if (FAILED(made.d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behaviorFlags, &p, &made.device)))
        made.device = nullptr;
    return made;
}

bool mtStartsWith(const std::string& line, const char* prefix) {
    // Starting rfind at position 0 lets it match only at the front of the line, so a prefix found
    // further in does not count.
    return line.rfind(prefix, 0) == 0;
}

// One thread makes, fills, binds and frees resources while another draws frames, as the
// program does with its resource channel and its game thread. Every call reaches the log once,
// in each thread's own order, and every object is freed.
TEST(D3d9Threads, MultithreadedDeviceTakesResourceWorkBesideDrawing) {
    // Taken before the factory exists and compared at the end, so the leak check does not depend
    // on the count being zero when the test starts.
    const std::size_t liveAtStart = liveObjectCount();
    constexpr int kMakes = 300;
    constexpr int kFrames = 300;
    MtFactory f = mtMakeDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    ASSERT_NE(f.device, nullptr);
    IDirect3DDevice9* device = f.device;
    device->enableCallLog(1u << 16);
    const std::vector<DWORD> vsCode = mtShaderBlob(0xFFFE0300u);
    const std::vector<DWORD> psCode = mtShaderBlob(0xFFFF0300u);

    // The threads only count faults; the expectations on them run in the main thread after both
    // joins.
    std::atomic<int> makerFaults{0};
    std::atomic<int> drawFaults{0};
    std::thread maker([&] {
        auto check = [&](bool good) {
            if (!good) ++makerFaults;
            return good;
        };
        for (int i = 0; i < kMakes; ++i) {
            IDirect3DVertexShader9* vs = nullptr;
            IDirect3DPixelShader9* ps = nullptr;
            ID3DXConstantTable* table = nullptr;
            IDirect3DVertexBuffer9* vb = nullptr;
            IDirect3DTexture9* tex = nullptr;
            // A failure here has made nothing yet, so the loop can go on to the next round; check
            // has already counted it.
            if (!check(device->CreateVertexShader(vsCode.data(), 24, &vs) == D3D_OK)) continue;
            check(device->CreatePixelShader(psCode.data(), 24, &ps) == D3D_OK);
            check(D3DXGetShaderConstantTable(psCode.data(), 24, &table) == D3D_OK);
            check(device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                             D3DPOOL_DEFAULT, &vb, nullptr) == D3D_OK);
            check(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex,
                                        nullptr) == D3D_OK);
            // The calls below dereference these pointers, so a failed creation, already counted by
            // its check, ends the loop here.
            if (!vs || !ps || !table || !vb || !tex) break;
            void* bytes = nullptr;
            if (check(vb->Lock(0, 0, &bytes, D3DLOCK_DISCARD) == D3D_OK)) {
                std::memset(bytes, i & 0xFF, 64);
                check(vb->Unlock() == D3D_OK);
            }
            D3DLOCKED_RECT rect{};
            if (check(tex->LockRect(0, &rect, nullptr, 0) == D3D_OK)) {
                // The rows are Pitch bytes apart, which may exceed the 8 x 4 = 32 bytes of pixels,
                // so the fill covers 8 whole pitches.
                std::memset(rect.pBits, i & 0xFF, static_cast<std::size_t>(rect.Pitch) * 8);
                check(tex->UnlockRect(0) == D3D_OK);
            }
            // The binding keeps the texture; the drawing thread's unbinding may free it.
            check(device->SetTexture(1, tex) == D3D_OK);
            tex->Release();
            table->Release();
            vb->Release();
            ps->Release();
            vs->Release();
        }
    });
    std::thread drawer([&] {
        const float constants[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        for (int i = 0; i < kFrames; ++i) {
            bool good = device->BeginScene() == D3D_OK;
            // The call stands left of && so that it still runs after an earlier failure: a frame
            // issues its seven calls whatever happens and adds at most one to drawFaults.
            good = device->SetRenderState(D3DRS_ZENABLE, DWORD(i & 1)) == D3D_OK && good;
            good = device->SetTexture(1, nullptr) == D3D_OK && good;
            good = device->SetVertexShaderConstantF(0, constants, 1) == D3D_OK && good;
            good = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1) == D3D_OK && good;
            good = device->EndScene() == D3D_OK && good;
            good = device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK && good;
            if (!good) ++drawFaults;
        }
    });
    maker.join();
    drawer.join();
    EXPECT_EQ(makerFaults.load(), 0);
    EXPECT_EQ(drawFaults.load(), 0);

    const std::vector<std::string> log = device->callLog();
    // The log lines one maker round must leave, as prefixes, since the texture's number varies.
    // Lock, Unlock, the constant table and the releases are not listed, so a line from any of them
    // would upset the totals below.
    const std::vector<std::string> makerCycle = {"CreateVertexShader(6)", "CreatePixelShader(6)",
                                                 "CreateVertexBuffer(64,0x208,0,0)",
                                                 "CreateTexture(8,8,1,0x0,21,1)", "SetTexture(1,#"};
    // The render state entry stops before its value, which alternates between 0 and 1 from frame
    // to frame.
    const std::vector<std::string> frameCycle = {"BeginScene",
                                                 "SetRenderState(7,",
                                                 "SetTexture(1,null)",
                                                 "SetVertexShaderConstantF(0,1)",
                                                 "DrawPrimitive(4,0,1)",
                                                 "EndScene",
                                                 "Present"};
    std::vector<std::string> makerLines, frameLines;
    std::set<std::string> boundTextures;
    std::map<std::string, int> renderStates;
    for (const std::string& line : log) {
        // Both threads set stage 1, but only the maker binds an object ("#n"); the drawer's line
        // says null. The insert runs only for such binding lines, and a repeated one falls into
        // frameLines, so a doubled line or a reused number breaks the counts.
        bool fromMaker = mtStartsWith(line, "Create") || (mtStartsWith(line, "SetTexture(1,#") &&
                                                          boundTextures.insert(line).second);
        (fromMaker ? makerLines : frameLines).push_back(line);
        if (mtStartsWith(line, "SetRenderState(7,")) ++renderStates[line];
    }
    // 5 x 300 maker lines and 7 x 300 frame lines make 3600; a lost or doubled line changes the
    // sum.
    ASSERT_EQ(log.size(), makerCycle.size() * kMakes + frameCycle.size() * kFrames);
    ASSERT_EQ(makerLines.size(), makerCycle.size() * kMakes);
    ASSERT_EQ(frameLines.size(), frameCycle.size() * kFrames);
    for (std::size_t i = 0; i < makerLines.size(); ++i)
        ASSERT_TRUE(mtStartsWith(makerLines[i], makerCycle[i % makerCycle.size()].c_str()))
            << i << ": " << makerLines[i];
    for (std::size_t i = 0; i < frameLines.size(); ++i)
        ASSERT_TRUE(mtStartsWith(frameLines[i], frameCycle[i % frameCycle.size()].c_str()))
            << i << ": " << frameLines[i];
    EXPECT_EQ(boundTextures.size(), std::size_t{kMakes});
    // Frames 0 to 299 pass i & 1, so each value is logged 150 times.
    EXPECT_EQ(renderStates["SetRenderState(7,0)"], kFrames / 2);
    EXPECT_EQ(renderStates["SetRenderState(7,1)"], kFrames / 2);

    // Every default-pool buffer was counted out again: Reset finds none held.
    D3DPRESENT_PARAMETERS p = testing::windowedParams();
    EXPECT_EQ(device->Reset(&p), D3D_OK);
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(f.d3d->Release(), 0u);
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

// References taken and dropped from two threads at once, on a texture and through its surface,
// as when the resource thread lets go of an object the game thread still draws with.
TEST(D3d9Threads, ReferenceCountsHoldAcrossThreads) {
    const std::size_t liveAtStart = liveObjectCount();
    MtFactory f = mtMakeDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    ASSERT_NE(f.device, nullptr);
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(f.device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr),
              D3D_OK);
    std::atomic<int> faults{0};
    // Each round gives back every reference it takes, so after both threads the texture, device
    // and factory hold just their creation references. Both threads run copies of the lambda, but
    // its captures refer to the same objects and fault counter.
    auto churn = [&](bool throughSurface) {
        for (int i = 0; i < 500; ++i) {
            if (throughSurface) {
                IDirect3DSurface9* s = nullptr;
                if (tex->GetSurfaceLevel(0, &s) != D3D_OK) ++faults;
                if (s) s->Release();
            } else {
                tex->AddRef();
                f.device->AddRef();
                f.d3d->AddRef();
                f.d3d->Release();
                f.device->Release();
                tex->Release();
            }
        }
    };
    std::thread a(churn, true);
    std::thread b(churn, false);
    a.join();
    b.join();
    EXPECT_EQ(faults.load(), 0);
    // One lost or extra count among the rounds above would leave a result other than 0 here or in
    // the next two releases.
    EXPECT_EQ(tex->Release(), 0u);
    EXPECT_EQ(f.device->Release(), 0u);
    EXPECT_EQ(f.d3d->Release(), 0u);
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

// Devices of one factory share its script: failures scripted for a kind of call are taken
// exactly once in all, whichever device and thread asks. Neither device is multithreaded;
// each is used by one thread only.
TEST(D3d9Threads, SharedScriptCountsFailuresOnceAcrossDevices) {
    const std::size_t liveAtStart = liveObjectCount();
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3DDevice9* devices[2] = {};
    // Iterating by reference lets CreateDevice write into the array itself.
    for (IDirect3DDevice9*& device : devices) {
        D3DPRESENT_PARAMETERS p = testing::windowedParams();
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &p, &device),
                  D3D_OK);
    }
    constexpr unsigned kScripted = 150;
    // Scripted before the threads start. 150 is below the 200 calls of a single thread, so the
    // failures run out even if one thread finishes before the other begins; the remaining 250 of
    // the 400 calls must succeed.
    d3d->script().failNext(Op::CreateBuffer, D3DERR_OUTOFVIDEOMEMORY, kScripted);
    std::atomic<unsigned> failures{0};
    std::atomic<unsigned> otherFaults{0};
    auto make = [&](IDirect3DDevice9* device) {
        for (int i = 0; i < 200; ++i) {
            IDirect3DVertexBuffer9* vb = nullptr;
            HRESULT hr = device->CreateVertexBuffer(16, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
            // A scripted failure must also leave the pointer null, and a success must give a
            // buffer; any other pairing counts as an other fault.
            if (hr == D3DERR_OUTOFVIDEOMEMORY && !vb)
                ++failures;
            else if (hr != D3D_OK || !vb)
                ++otherFaults;
            if (vb) vb->Release();
        }
    };
    std::thread a(make, devices[0]);
    std::thread b(make, devices[1]);
    a.join();
    b.join();
    // A higher count would mean both threads took the same scripted failure, a lower one that some
    // were lost.
    EXPECT_EQ(failures.load(), kScripted);
    EXPECT_EQ(otherFaults.load(), 0u);
    for (IDirect3DDevice9* device : devices) EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

}  // namespace
}  // namespace d3d9
