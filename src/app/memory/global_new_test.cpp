// Global new and delete of the program land in the default heap while it lives; a full heap
// falls back to the C runtime for the throwing forms and answers null for the no-throw ones.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/framework/framework.h"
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

// One framework per process: the program keeps the block of the heap behind global new for
// the rest of the process once that heap is released.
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
    framework.finalizeMemory();

    // Their heap is gone: the blocks are ignored, not handed to the C runtime.
    delete[] abandoned;
    auto* after = new int(2);
    EXPECT_EQ(*after, 2);
    delete after;
}

}  // namespace
