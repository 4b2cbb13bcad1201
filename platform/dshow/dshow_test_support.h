// Fixtures of the DirectShow stand-in's tests: a COM apartment, a folder of movie files, a
// Direct3D stand-in device, and a scripted allocator-presenter that records what it is given.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/com.h"
#include "testing/movie_writer.h"

namespace dshow::testing {

using win32::S_FALSE;
using win32::S_OK;

// The UTF-16 form of an ASCII text.
inline std::u16string u16(const std::string& text) {
    // Each char becomes one UTF-16 unit with no decoding, so the text, temporary folder path
    // included, has to be ASCII.
    return std::u16string(text.begin(), text.end());
}

// The caller owns the returned reference. T must be the interface that 'iid' names: the pointer
// passes through void*, so a mismatch compiles and gives a wrong pointer. A refused query gives
// null.
template <class T>
T* query(IUnknown* object, const IID& iid) {
    void* out = nullptr;
    return win32::SUCCEEDED(object->QueryInterface(iid, &out)) ? static_cast<T*>(out) : nullptr;
}

template <class T>
T* create(const CLSID& clsid, const IID& iid) {
    // As in query(), T and 'iid' must agree, and the caller releases the result.
    void* out = nullptr;
    return win32::SUCCEEDED(
               win32::CoCreateInstance(clsid, nullptr, win32::CLSCTX_INPROC_SERVER, iid, &out))
               ? static_cast<T*>(out)
               : nullptr;
}

// One presentation as the scripted presenter saw it.
struct Presented {
    // Times in units of 100 ns, copied from the presentation info. They count from the start of
    // the current segment, so a frame already under way at a seek has a negative start.
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    // Pixels (0, 0) and (width - 1, height - 1) of the presented surface, as 0xXXRRGGBB.
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    // The thread that called PresentImage, which lets a test tell the streaming thread from its
    // own.
    std::thread::id thread;
};

// An allocator-presenter that makes its surfaces through the notify, as the program's does, and
// records every call.
class ScriptedPresenter final : public IVMRSurfaceAllocator9, public IVMRImagePresenter9 {
public:
    // 'gone', when given, is set to true at destruction, so it must outlive the presenter. The
    // device reference taken here is dropped by the destructor.
    explicit ScriptedPresenter(d3d9::IDirect3DDevice9* device, bool* gone = nullptr)
        : device_(device), gone_(gone) {
        device_->AddRef();
    }

    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (out == nullptr) return win32::E_POINTER;
        *out = nullptr;
        // Both bases derive from IUnknown, so one has to be chosen for it; using the same one each
        // time keeps the object's COM identity stable. The casts matter because the two bases have
        // different addresses, and a void* can't be adjusted later.
        if (iid == win32::IID_IUnknown || iid == IID_IVMRSurfaceAllocator9) {
            *out = static_cast<IVMRSurfaceAllocator9*>(this);
        } else if (iid == IID_IVMRImagePresenter9) {
            *out = static_cast<IVMRImagePresenter9*>(this);
        } else {
            return win32::E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        // The count is kept in a local because refs_ is gone once the object deletes itself.
        const ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT InitializeDevice(DWORD_PTR userId, VMR9AllocationInfo* info, DWORD* count) override {
        // The lock is held across the call to the notify, and std::mutex isn't recursive.
        // AllocateSurfaceHelper must therefore not call back into this presenter.
        std::lock_guard<std::mutex> lock(mutex_);
        ++initializeCalls;
        lastUser = userId;
        // Copied before extraFlags is added and before the helper can change info and count, so
        // the tests see what the filter itself asked for.
        askedInfo = *info;
        askedCount = *count;
        // Surfaces from an earlier initialization go first, otherwise the assign below would lose
        // their references.
        dropSurfaces();
        // With no notify there is nobody to make the surfaces. The call has already been counted,
        // so initializeCalls includes failed attempts.
        if (notify_ == nullptr) return win32::E_FAIL;
        info->dwFlags |= extraFlags;
        surfaces_.assign(*count, nullptr);
        const HRESULT hr = notify_->AllocateSurfaceHelper(info, count, surfaces_.data());
        if (win32::FAILED(hr)) {
            surfaces_.clear();
            return hr;
        }
        // The helper reports the number it made through 'count', and the list follows it.
        surfaces_.resize(*count);
        return S_OK;
    }
    HRESULT TerminateDevice(DWORD_PTR) override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++terminateCalls;
        // Only the surfaces go; the notify stays, so a later InitializeDevice can allocate again.
        dropSurfaces();
        return S_OK;
    }
    HRESULT GetSurface(DWORD_PTR, DWORD index, DWORD, d3d9::IDirect3DSurface9** out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (out == nullptr) return win32::E_POINTER;
        if (index >= surfaces_.size()) return win32::E_FAIL;
        // The caller receives a reference of its own, separate from the one the list keeps.
        surfaces_[index]->AddRef();
        *out = surfaces_[index];
        return S_OK;
    }
    HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (notify_ != nullptr) notify_->Release();
        notify_ = notify;
        // A null notify detaches the presenter: the old reference is gone, and InitializeDevice
        // fails until a new notify is given.
        if (notify_ == nullptr) return S_OK;
        notify_->AddRef();
        d3d9::IDirect3D9* d3d = nullptr;
        device_->GetDirect3D(&d3d);
        d3d9::D3DCAPS9 caps{};
        device_->GetDeviceCaps(&caps);
        // The filter accepts only the monitor of the adapter the device was made on, so it is
        // looked up from the device's own caps.
        const HRESULT hr =
            notify_->SetD3DDevice(device_, d3d->GetAdapterMonitor(caps.AdapterOrdinal));
        d3d->Release();
        return hr;
    }
    HRESULT StartPresenting(DWORD_PTR) override { return S_OK; }
    HRESULT StopPresenting(DWORD_PTR) override { return S_OK; }
    HRESULT PresentImage(DWORD_PTR, VMR9PresentationInfo* info) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Presented p;
        p.start = info->rtStart;
        p.end = info->rtEnd;
        p.thread = std::this_thread::get_id();
        d3d9::IDirect3DSurface9* s = info->lpSurf;
        // The pixels are read during the call, because the filter may draw the next frame into the
        // same surface afterwards.
        p.first = pixel(s, 0, 0);
        p.last = pixel(s, s->width() - 1, s->height() - 1);
        presented.push_back(p);
        return S_OK;
    }

    std::vector<Presented> presentations() {
        // Returns a copy made under the lock, so a test can examine it while the streaming thread
        // goes on adding entries.
        std::lock_guard<std::mutex> lock(mutex_);
        return presented;
    }
    int initializations() {
        std::lock_guard<std::mutex> lock(mutex_);
        return initializeCalls;
    }
    int terminations() {
        std::lock_guard<std::mutex> lock(mutex_);
        return terminateCalls;
    }
    std::size_t surfaceCount() {
        std::lock_guard<std::mutex> lock(mutex_);
        return surfaces_.size();
    }
    // Flags the presenter adds to the allocation request (the program's adds the texture flag).
    DWORD extraFlags = 0;
    // Read under the lock through the accessors; set before the graph runs.
    VMR9AllocationInfo askedInfo{};
    DWORD askedCount = 0;
    DWORD_PTR lastUser = 0;

private:
    // Private, so the object must live on the heap and end through Release. The device is released
    // last, after the surfaces and the notify that use it.
    ~ScriptedPresenter() {
        dropSurfaces();
        if (notify_ != nullptr) notify_->Release();
        device_->Release();
        if (gone_ != nullptr) *gone_ = true;
    }
    static std::uint32_t pixel(d3d9::IDirect3DSurface9* s, d3d9::UINT x, d3d9::UINT y) {
        std::uint32_t v = 0;
        // Rows are pitch() bytes apart, which can exceed width * 4. In a 4 x 2 surface the last
        // pixel is at pitch + 12. The mask removes the unused top byte, so expected colours must
        // have it cleared too.
        std::memcpy(&v, s->bytes() + y * s->pitch() + x * 4, 4);
        return v & 0x00FFFFFFu;
    }
    void dropSurfaces() {
        for (d3d9::IDirect3DSurface9* s : surfaces_)
            if (s != nullptr) s->Release();
        surfaces_.clear();
    }

    // Starts at 1 for the creator, who must call Release even after handing the presenter to a
    // filter.
    std::atomic<ULONG> refs_{1};
    std::mutex mutex_;
    d3d9::IDirect3DDevice9* device_;
    bool* gone_;
    IVMRSurfaceAllocatorNotify9* notify_ = nullptr;
    std::vector<d3d9::IDirect3DSurface9*> surfaces_;
    int initializeCalls = 0;
    int terminateCalls = 0;
    std::vector<Presented> presented;
};

class DShowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win32::SUCCEEDED(win32::CoInitialize(nullptr)));
        // Hooks are reset before the object counts are taken, so state left by an earlier test
        // doesn't enter the baseline that TearDown compares with.
        dshow_hooks::reset();
        objectsBefore = dshow_hooks::liveObjects();
        d3dObjectsBefore = d3d9::liveObjectCount();
        static int serial = 0;
        // The process id keeps parallel test processes apart, and the serial number keeps the
        // tests of one process apart.
        folder = std::filesystem::temp_directory_path() /
                 ("z64_dshow_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        // The fixture's own Direct3D references must go before the counts are compared, or they
        // would be reported as leaks. COM is closed last, after the checks.
        releaseDevice();
        std::error_code ignored;
        // The error_code overload reports failure without throwing, so the leak checks still run.
        std::filesystem::remove_all(folder, ignored);
        dshow_hooks::reset();
        EXPECT_EQ(dshow_hooks::liveObjects(), objectsBefore) << "stand-in objects leaked";
        EXPECT_EQ(d3d9::liveObjectCount(), d3dObjectsBefore) << "Direct3D objects leaked";
        EXPECT_EQ(win32::com_hooks::liveTaskBlocks(), 0);
        win32::CoUninitialize();
    }

    // Writes the movie and answers the native name of the file ("Z:/...").
    std::u16string writeMovie(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // EXPECT rather than ASSERT, since ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_NE(f, nullptr);
        if (f != nullptr) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return u16("Z:" + path.string());
    }
    // Only builds the name and creates nothing, so it can also name a file that doesn't exist.
    std::u16string nativeName(const std::string& name) {
        return u16("Z:" + (folder / name).string());
    }

    // The fixture keeps the reference, so callers must not release the result. Call it once per
    // test, or after releaseDevice: a second call overwrites both pointers.
    d3d9::IDirect3DDevice9* makeDevice() {
        d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 32;
        p.BackBufferFormat = d3d9::D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = d3d9::D3DSWAPEFFECT_DISCARD;
        p.Windowed = 1;
        EXPECT_EQ(d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr, 0, &p, &device),
                  d3d9::D3D_OK);
        return device;
    }
    void releaseDevice() {
        if (device != nullptr) device->Release();
        if (d3d != nullptr) d3d->Release();
        // Cleared so that a test may call this early and TearDown can call it again.
        device = nullptr;
        d3d = nullptr;
    }

    long objectsBefore = 0;
    std::size_t d3dObjectsBefore = 0;
    std::filesystem::path folder;
    d3d9::IDirect3D9* d3d = nullptr;
    d3d9::IDirect3DDevice9* device = nullptr;
};

// A graph with a renderless VMR9 filter added as "MGFX_VMR9", and the interfaces a player takes.
struct PlayerGraph {
    IGraphBuilder* graph = nullptr;
    IBaseFilter* vmr = nullptr;
    IMediaControl* control = nullptr;
    IMediaSeeking* seeking = nullptr;

    // With a presenter, the VMR9 is renderless and advised to it, and it is told the notify.
    explicit PlayerGraph(ScriptedPresenter* presenter = nullptr) {
        graph = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        vmr = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
        EXPECT_NE(graph, nullptr);
        EXPECT_NE(vmr, nullptr);
        if (presenter != nullptr) {
            auto* config = query<IVMRFilterConfig9>(vmr, IID_IVMRFilterConfig9);
            // The mode comes first, because the filter refuses a presenter and a device with
            // VFW_E_WRONG_STATE until it is renderless.
            EXPECT_EQ(config->SetRenderingMode(VMR9Mode_Renderless), S_OK);
            config->Release();
            auto* notify = query<IVMRSurfaceAllocatorNotify9>(vmr, IID_IVMRSurfaceAllocatorNotify9);
            // The id 0x5150 comes back as the user id of InitializeDevice, where lastUser records
            // it.
            EXPECT_EQ(notify->AdviseSurfaceAllocator(0x5150, presenter), S_OK);
            EXPECT_EQ(presenter->AdviseNotify(notify), S_OK);
            notify->Release();
        }
        EXPECT_EQ(graph->AddFilter(vmr, u"MGFX_VMR9"), S_OK);
    }
    // Renders the file and takes the control and seeking interfaces.
    HRESULT render(const std::u16string& file) {
        const HRESULT hr = graph->RenderFile(file.c_str(), nullptr);
        // After a failed render both pointers stay null, which the destructor allows for. Call it
        // once per graph, since a second success would overwrite the references.
        if (win32::SUCCEEDED(hr)) {
            control = query<IMediaControl>(graph, IID_IMediaControl);
            seeking = query<IMediaSeeking>(graph, IID_IMediaSeeking);
        }
        return hr;
    }
    // Null members are skipped, so a test may release some early if it also clears them. The
    // filter's reference goes last, after the graph has broken its connections.
    ~PlayerGraph() {
        if (seeking != nullptr) seeking->Release();
        if (control != nullptr) control->Release();
        if (graph != nullptr) graph->Release();
        if (vmr != nullptr) vmr->Release();
    }
    // A copy would release the same references a second time.
    PlayerGraph(const PlayerGraph&) = delete;
    PlayerGraph& operator=(const PlayerGraph&) = delete;
};

}  // namespace dshow::testing
