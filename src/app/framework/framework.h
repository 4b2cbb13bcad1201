// The engine framework: the one object that owns the graphics system block and the engine heaps.
//
// So far it holds the memory side of start-up and shut-down: the graphics system in its own
// block, the five engine heaps with their locks, and the global routing of standard containers
// and of global new. Created and driven from one thread; the heaps it hands out are shared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/memory/memory_allocator.h"
#include "app/memory/screen.h"
#include "gfx/device/graphics_device.h"

namespace mgfx {
class CDX9System;
class CDX9CriticalSection;
}  // namespace mgfx

namespace vantor {

// Block sizes of the graphics system and the heaps.
struct HeapSizes {
    std::size_t systemBlock;
    std::size_t main;
    std::size_t defaultHeap;
    std::size_t unaligned;
    std::size_t sound;

    // 18 MiB system block; main 0x17500000, default 0x1300000, unaligned 0x2000000,
    // sound 0x8000000.
    static HeapSizes standard();
};

class VNFramework {
public:
    // Stores this object as the global framework.
    VNFramework();
    ~VNFramework();
    VNFramework(const VNFramework&) = delete;
    VNFramework& operator=(const VNFramework&) = delete;

    // The memory part of initialize: the graphics system in its block, the heap locks and
    // objects, the heap blocks, and the global routing. False (with everything undone) when
    // a block cannot be had from the C runtime or the graphics system cannot start.
    bool initializeMemory(const HeapSizes& sizes = HeapSizes::standard());
    // The memory part of finalize, in reverse order. Nothing when not initialised.
    void finalizeMemory();

    // Obtains the heap blocks from the C runtime and sets up the heaps; false when a block
    // cannot be had (the blocks already taken are returned).
    bool setupHeaps();
    void releaseHeaps();

    VNMemoryAllocator* getMainAllocator() const { return m_main; }
    VNMemoryAllocator* getDefaultAllocator() const { return m_default; }
    VNMemoryAllocator* getUnalignedAllocator() const { return m_unaligned; }
    VNMemoryAllocator* getGrowableAllocator() const { return m_growable; }
    VNMemoryAllocator* getSoundAllocator() const { return m_sound; }
    mgfx::CDX9System* getSystem() const { return m_system; }
    void* getSystemBlock() const { return m_systemBlock; }

    // The device's display settings and presentation fields the framework keeps.
    mgfx::S_DX9_GD_DISPLAY_SETTING& displaySetting() { return m_display; }
    mgfx::S_DX9_GD_PRESENT_BLOCK& presentBlock() { return m_presentBlock; }
    // Creation trials: the mode values 6, 8, 7, 3, 2, 0 in turn (no multisampling below 6),
    // each with the presentation block copied over the device's; the first setup that works
    // is followed by the default states. False when all six fail.
    bool createDevice(mgfx::CDX9GraphicsDevice* device);

    // Back-buffer size (the chosen screen size) and the layout reference size.
    int getScreenWidth() const { return vantor::getScreenWidth(); }
    int getScreenHeight() const { return vantor::getScreenHeight(); }
    void setScreenSize(int width, int height) { vantor::setScreenSize(width, height); }
    static constexpr int getBaseScreenWidth() { return kBaseScreenWidth; }
    static constexpr int getBaseScreenHeight() { return kBaseScreenHeight; }

private:
    VNMemoryAllocator* createAllocator();
    void destroyAllocator(VNMemoryAllocator*& allocator);

    mgfx::S_DX9_GD_DISPLAY_SETTING m_display{};
    mgfx::S_DX9_GD_PRESENT_BLOCK m_presentBlock{};
    HeapSizes m_sizes{};
    void* m_systemBlock = nullptr;
    mgfx::CDX9System* m_system = nullptr;
    mgfx::CDX9CriticalSection* m_section = nullptr;
    VNMemoryAllocator* m_main = nullptr;
    VNMemoryAllocator* m_unaligned = nullptr;
    VNMemoryAllocator* m_default = nullptr;
    VNMemoryAllocator* m_growable = nullptr;
    VNMemoryAllocator* m_sound = nullptr;
    void* m_mainBlock = nullptr;
    void* m_sharedBlock = nullptr;  // default heap, then unaligned heap
    void* m_soundBlock = nullptr;
};

// The global framework, or null.
VNFramework* getFramework();


}  // namespace vantor
