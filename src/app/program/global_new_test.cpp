// Global new and delete of the program land in the default heap while it lives; a full heap
// falls back to the C runtime for the throwing forms and answers null for the no-throw ones.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"
#include "testing/memory_peek.h"

namespace {

vantor::HeapSizes smallHeaps() { return {1 << 20, 1 << 20, 1 << 20, 1 << 20, 1 << 20}; }

// The debug output since the hook went in, gathered without allocating (global new may be
// answering from a full heap while it runs).
char g_debugText[8192];
std::size_t g_debugUsed = 0;
void captureDebug(const char* text) {
    const std::size_t n = std::strlen(text);
    if (g_debugUsed + n < sizeof g_debugText) {
        std::memcpy(g_debugText + g_debugUsed, text, n + 1);
        g_debugUsed += n;
    }
}
class DebugCapture {
public:
    DebugCapture() {
        g_debugUsed = 0;
        g_debugText[0] = '\0';
        win32::setDebugOutputHook(captureDebug);
    }
    ~DebugCapture() { win32::setDebugOutputHook(nullptr); }
    int count(const char* what) const {
        int n = 0;
        for (const char* at = std::strstr(g_debugText, what); at; at = std::strstr(at + 1, what))
            ++n;
        return n;
    }
};

// Takes every block the heap can give, largest first, until not even one byte is left.
// The pointers live in C-runtime memory so that keeping them does not use the heap.
class HeapFiller {
public:
    explicit HeapFiller(vantor::VNMemoryAllocator* heap) {
        for (std::size_t size = heap->getHeapSize(); size > 0; size /= 2) {
            while (m_count < kMaxBlocks) {
                void* p = ::operator new(size, std::nothrow);
                if (!p) break;
                m_blocks[m_count++] = p;
            }
        }
    }
    ~HeapFiller() {
        for (std::size_t i = 0; i < m_count; ++i) ::operator delete(m_blocks[i]);
    }
    HeapFiller(const HeapFiller&) = delete;
    HeapFiller& operator=(const HeapFiller&) = delete;

private:
    static constexpr std::size_t kMaxBlocks = 4096;
    void* m_blocks[kMaxBlocks];
    std::size_t m_count = 0;
};

// Blocks left in the heap behind global new when it is released keep its block for the rest of
// the process; their deletes are ignored.
TEST(GlobalNew, RoutesToTheDefaultHeapFallsBackWhenFullAndLetsGo) {
    auto* before = new int(1);
    vantor::VNFramework framework;
    vantor::HeapSizes sizes = smallHeaps();
    sizes.defaultHeap = vantor::HeapSizes::standard().defaultHeap;
    ASSERT_TRUE(framework.initializeMemory(sizes));
    vantor::VNMemoryAllocator* heap = framework.getDefaultAllocator();
    EXPECT_FALSE(heap->owns(before));
    const std::size_t usedAtStart = heap->getUsedSize();
    DebugCapture debug;

    auto* inside = new int[10];
    EXPECT_TRUE(heap->owns(inside));
    EXPECT_TRUE(z64test::bytesAre(inside, sizeof(int) * 10, 0xAB));
    delete[] inside;

    // A request the heap cannot hold: the no-throw form answers null, the throwing form takes
    // the block from the C runtime and counts it; its delete goes back to the C runtime.
    constexpr std::size_t kTooBig = 32u << 20;
    EXPECT_EQ(new (std::nothrow) char[kTooBig], nullptr);
    const vantor::GlobalNewFallbacks was = vantor::globalNewFallbacks();
    char* tooBig = new char[kTooBig];
    ASSERT_NE(tooBig, nullptr);
    EXPECT_FALSE(heap->owns(tooBig));
    tooBig[kTooBig - 1] = 1;
    EXPECT_EQ(vantor::globalNewFallbacks().count, was.count + 1);
    EXPECT_EQ(vantor::globalNewFallbacks().bytes, was.bytes + kTooBig);
    delete[] tooBig;
    EXPECT_EQ(heap->getUsedSize(), usedAtStart);

    // A stand-in device with full-screen buffers and a surface costs the heap nothing.
    {
        d3d9::IDirect3D9* d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 1920;
        p.BackBufferHeight = 1080;
        p.BackBufferFormat = d3d9::D3DFMT_A8R8G8B8;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = d3d9::D3DFMT_D24S8;
        d3d9::IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr, 0, &p, &device),
                  d3d9::D3D_OK);
        d3d9::IDirect3DSurface9* surface = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(1920, 1080, d3d9::D3DFMT_A8R8G8B8,
                                                      d3d9::D3DPOOL_SYSTEMMEM, &surface, nullptr),
                  d3d9::D3D_OK);
        EXPECT_EQ(heap->getUsedSize(), usedAtStart);
        surface->Release();
        device->Release();
        d3d->Release();
    }

    const vantor::GlobalNewFallbacks atFull = [&] {
        HeapFiller fill(heap);
        EXPECT_EQ(::operator new(1, std::nothrow), nullptr) << "the heap is full";
        const vantor::GlobalNewFallbacks full = vantor::globalNewFallbacks();

        // The stand-in again, now with the call log on: still no request reaches global new.
        d3d9::IDirect3D9* d3d = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        d3d9::D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = 1280;
        p.BackBufferHeight = 720;
        p.Windowed = 1;
        d3d9::IDirect3DDevice9* device = nullptr;
        const d3d9::HRESULT created =
            d3d ? d3d->CreateDevice(0, d3d9::D3DDEVTYPE_HAL, nullptr, 0, &p, &device)
                : d3d9::D3DERR_INVALIDCALL;
        d3d9::IDirect3DSurface9* surface = nullptr;
        d3d9::IDirect3DTexture9* texture = nullptr;
        d3d9::HRESULT made = d3d9::D3DERR_INVALIDCALL;
        if (device) {
            device->enableCallLog(64);
            made = device->CreateRenderTarget(1280, 720, d3d9::D3DFMT_A8R8G8B8,
                                              d3d9::D3DMULTISAMPLE_NONE, 0, 1, &surface, nullptr);
            if (made == d3d9::D3D_OK)
                made = device->CreateTexture(256, 256, 0, 0, d3d9::D3DFMT_A8R8G8B8,
                                             d3d9::D3DPOOL_MANAGED, &texture, nullptr);
            for (int i = 0; i < 200; ++i) device->SetTexture(0, texture);
            device->SetTexture(0, nullptr);
            if (texture) texture->Release();
            if (surface) surface->Release();
            device->Release();
        }
        if (d3d) d3d->Release();
        const vantor::GlobalNewFallbacks afterStandIn = vantor::globalNewFallbacks();
        EXPECT_EQ(created, d3d9::D3D_OK);
        EXPECT_EQ(made, d3d9::D3D_OK);
        EXPECT_EQ(afterStandIn.count, full.count);

        // Standard containers of the C++ library and of tinyxml2 go on through the throwing
        // global new, which falls back.
        std::vector<int> numbers;
        for (int i = 0; i < 100000; ++i) numbers.push_back(i);
        long long sum = 0;
        for (int n : numbers) sum += n;
        EXPECT_EQ(sum, 4999950000LL);
        const vantor::GlobalNewFallbacks afterVector = vantor::globalNewFallbacks();
        EXPECT_GT(afterVector.count, afterStandIn.count);

        tinyxml2::XMLDocument doc;
        EXPECT_EQ(doc.Parse("<heaps><heap name='default' size='19'/><heap name='main'/></heaps>"),
                  tinyxml2::XML_SUCCESS);
        const tinyxml2::XMLElement* first =
            doc.FirstChildElement("heaps") ? doc.FirstChildElement("heaps")->FirstChildElement()
                                           : nullptr;
        EXPECT_NE(first, nullptr);
        if (first) {
            EXPECT_STREQ(first->Attribute("name"), "default");
            EXPECT_EQ(first->IntAttribute("size"), 19);
        }
        EXPECT_GT(vantor::globalNewFallbacks().count, afterVector.count);
        return full;
    }();

    // Every block went back where it came from: the heap is as it was at the start.
    EXPECT_EQ(heap->getUsedSize(), usedAtStart);
    const vantor::GlobalNewFallbacks end = vantor::globalNewFallbacks();
    EXPECT_GT(end.count, atFull.count);
    EXPECT_GT(end.bytes, atFull.bytes + 100000 * sizeof(int));

    // One debug-output line names the heap, size and tag of the first fallback.
    EXPECT_EQ(debug.count("z64: global new: the default heap is full; 33554432 bytes (tag 44) "
                          "taken from the C runtime"),
              1)
        << g_debugText;
    EXPECT_EQ(debug.count("global new: "), 1) << g_debugText;

    char* abandoned = new char[100];
    EXPECT_TRUE(heap->owns(abandoned));
    std::string text(300, 'x');  // its characters live in the heap too
    delete before;  // a C runtime block freed while the heap is in charge

    // The heap report at shut-down counts every request global new had to take elsewhere.
    const vantor::GlobalNewFallbacks reported = vantor::globalNewFallbacks();
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "z64: heap report: global new took %llu request(s), %llu bytes, from the C "
                  "runtime when its heap was full\n",
                  static_cast<unsigned long long>(reported.count),
                  static_cast<unsigned long long>(reported.bytes));
    vantor::setDebugOutput(true);
    framework.finalizeMemory();
    vantor::setDebugOutput(false);
    EXPECT_EQ(debug.count(expected), 1) << g_debugText;

    // Their heap is gone: the blocks are ignored, not handed to the C runtime.
    delete[] abandoned;
    auto* after = new int(2);
    EXPECT_EQ(*after, 2);
    delete after;
}

// Window records of the win32 stand-in, gathered without allocating.
struct WindowRun {
    int dispatched = 0;
    int lastWParam = -1;
    int sent = 0;
    int posted = 0;
    bool registered = false;
    bool created = false;
    bool titleKept = false;
    bool destroyed = false;
};
WindowRun* g_windowRun = nullptr;

win32::LRESULT countingProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                            win32::LPARAM lParam) {
    if (message == win32::WM_USER + 1) {
        ++g_windowRun->dispatched;
        g_windowRun->lastWParam = static_cast<int>(wParam);
        return 0;
    }
    if (message == win32::WM_USER + 2) return ++g_windowRun->sent;
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// A whole window life on a thread of the stand-in, whose message queue is made and ended here.
unsigned windowLife(void*) {
    WindowRun& run = *g_windowRun;
    win32::WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = countingProc;
    windowClass.lpszClassName = "GlobalNewFullHeapWindowClass";  // longer than any inline text
    run.registered = win32::RegisterClassExA(&windowClass) != 0;
    const char* title = "A window made while the default heap is full";
    win32::HWND window = win32::CreateWindowExA(
        0, "globalnewfullheapwindowclass", title, win32::WS_OVERLAPPEDWINDOW, win32::CW_USEDEFAULT,
        0, win32::CW_USEDEFAULT, 0, nullptr, nullptr, nullptr, nullptr);
    run.created = window != nullptr;
    if (!window) return 1;
    char text[64] = {};
    run.titleKept =
        win32::GetWindowTextA(window, text, sizeof text) == static_cast<int>(std::strlen(title)) &&
        std::strcmp(text, title) == 0;
    // Enough messages to need more than one block of the queue.
    for (int i = 0; i < 300; ++i) {
        run.posted += win32::PostMessageA(window, win32::WM_USER + 1, i, 0) ? 1 : 0;
    }
    win32::SendMessageA(window, win32::WM_USER + 2, 0, 0);
    win32::MSG msg;
    while (win32::PeekMessageA(&msg, nullptr, 0, 0, win32::PM_REMOVE)) {
        win32::DispatchMessageA(&msg);
    }
    run.destroyed = win32::DestroyWindow(window) != 0 && !win32::IsWindow(window);
    return 0;
}

// The win32 stand-in keeps its windows, classes, titles and message queues in C-runtime memory:
// a window's whole life with the heap full takes nothing from global new.
TEST(GlobalNew, AWindowAndItsMessageQueueLeaveAFullHeapAlone) {
    win32::resetWindowSystem();
    vantor::VNFramework framework;
    ASSERT_TRUE(framework.initializeMemory(smallHeaps()));
    vantor::VNMemoryAllocator* heap = framework.getDefaultAllocator();
    WindowRun run;
    g_windowRun = &run;
    std::size_t usedFull = 0;
    std::size_t usedAfter = 0;
    vantor::GlobalNewFallbacks before;
    vantor::GlobalNewFallbacks after;
    win32::DWORD waited = 0;
    {
        HeapFiller fill(heap);
        usedFull = heap->getExactUsedSize();
        before = vantor::globalNewFallbacks();
        win32::HANDLE thread = win32::BeginThreadEx(0, windowLife, nullptr, 0, nullptr);
        if (thread) {
            waited = win32::WaitForSingleObject(thread, win32::INFINITE);
            win32::CloseHandle(thread);
        }
        after = vantor::globalNewFallbacks();
        usedAfter = heap->getExactUsedSize();
        EXPECT_EQ(::operator new(1, std::nothrow), nullptr) << "the heap stayed full";
    }
    g_windowRun = nullptr;
    EXPECT_EQ(waited, win32::WAIT_OBJECT_0);
    EXPECT_TRUE(run.registered);
    EXPECT_TRUE(run.created);
    EXPECT_TRUE(run.titleKept);
    EXPECT_EQ(run.posted, 300);
    EXPECT_EQ(run.sent, 1);
    EXPECT_EQ(run.dispatched, 300);
    EXPECT_EQ(run.lastWParam, 299);
    EXPECT_TRUE(run.destroyed);
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.bytes, before.bytes);
    EXPECT_EQ(usedAfter, usedFull);
    framework.finalizeMemory();
    win32::resetWindowSystem();
}

// A framework leaves its shared heap block behind only while blocks handed out from it live;
// a second framework in the process keeps the first one's block and ignores its late deletes.
TEST(GlobalNew, EachFrameworkKeepsItsOwnBlockOnlyWhileBlocksLiveInIt) {
    const vantor::KeptHeapBlocks atStart = vantor::keptHeapBlocks();
    const vantor::HeapSizes sizes = smallHeaps();
    const std::uint64_t sharedBytes = sizes.defaultHeap + sizes.unaligned;
    {
        vantor::VNFramework clean;
        ASSERT_TRUE(clean.initializeMemory(sizes));
        auto* passing = new int[40];
        EXPECT_TRUE(clean.getDefaultAllocator()->owns(passing));
        delete[] passing;
        clean.finalizeMemory();
    }
    EXPECT_EQ(vantor::keptHeapBlocks().count, atStart.count) << "an empty block goes back";

    char* first = nullptr;
    {
        vantor::VNFramework one;
        ASSERT_TRUE(one.initializeMemory(sizes));
        first = new char[100];
        EXPECT_TRUE(one.getDefaultAllocator()->owns(first));
        one.finalizeMemory();
    }
    EXPECT_EQ(vantor::keptHeapBlocks().count, atStart.count + 1);
    EXPECT_EQ(vantor::keptHeapBlocks().bytes, atStart.bytes + sharedBytes);

    char* second = nullptr;
    {
        vantor::VNFramework two;
        ASSERT_TRUE(two.initializeMemory(sizes));
        vantor::VNMemoryAllocator* heap = two.getDefaultAllocator();
        second = new char[100];
        EXPECT_TRUE(heap->owns(second));
        const std::size_t used = heap->getExactUsedSize();
        // A block of the first heap, deleted while the second is in charge: ignored, neither
        // handed to the C runtime nor to the second heap.
        delete[] first;
        EXPECT_EQ(heap->getExactUsedSize(), used);
        two.finalizeMemory();
    }
    const vantor::KeptHeapBlocks atEnd = vantor::keptHeapBlocks();
    EXPECT_EQ(atEnd.count, atStart.count + 2);
    EXPECT_EQ(atEnd.bytes, atStart.bytes + 2 * sharedBytes);
    delete[] second;  // ignored too
    auto* after = new int(3);
    EXPECT_EQ(*after, 3);
    delete after;
}

}  // namespace
