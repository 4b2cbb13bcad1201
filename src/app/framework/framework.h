// The engine framework: the one object that owns the window, the graphics system and device,
// the engine heaps and every engine service for the whole run.
//
// One instance, stored in a global pointer by its constructor (getFramework). initialize runs
// on the game thread, finalize on the entry thread after the game thread has ended. The flags
// are single bytes with one writer each (atomic here), polled by the other threads. The
// application fills the seven hooks (TolmApp).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "app/memory/memory_allocator.h"
#include "app/memory/screen.h"
#include "gfx/device/graphics_device.h"
#include "platform/win32/win32.h"
#include "system/lock/spin_lock.h"

namespace mgfx {
class CDX9System;
class CDX9CriticalSection;
class CDX9SimpleThread;
class CSoundDevice;
}  // namespace mgfx

namespace vantor {

class VNNowLoading;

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

// The display parameters handed to the graphics library: the device's display settings
// (fields 1-12), its creation parameters (fields 13-29) and the graphics system's words
// (fields 30-35).
struct DisplayParams {
    mgfx::S_DX9_GD_DISPLAY_SETTING display;
    mgfx::S_DX9_GD_CREATE_PARAM device;
    std::uint32_t system[6];

    // The values static initialisation gives the record.
    static DisplayParams defaults();
};

// Bytes in use of the five engine heaps, exactly as each heap accounts them.
struct HeapUsage {
    enum Heap { MAIN, UNALIGNED, DEFAULT, GROWABLE, SOUND, COUNT };
    std::size_t used[COUNT] = {};

    static const char* name(int heap);
    bool operator==(const HeapUsage&) const = default;
};

class VNFramework {
public:
    // Stores this object as the global framework.
    VNFramework();
    virtual ~VNFramework();
    VNFramework(const VNFramework&) = delete;
    VNFramework& operator=(const VNFramework&) = delete;

    // ---- Start-up and shut-down ------------------------------------------------------------
    // 0 on success; 5 when no graphics device could be created; 1 when the memory system or
    // the window cannot be set up.
    virtual int initialize(int a, int b);
    // The whole shut-down, in reverse order; 0.
    virtual int finalize();

    // The memory part of initialize: the graphics system in its block, the heap locks and
    // objects, the heap blocks, and the global routing. False (with everything undone) when
    // a block cannot be had from the C runtime or the graphics system cannot start.
    bool initializeMemory(const HeapSizes& sizes = HeapSizes::standard());
    // The memory part of finalize, in reverse order. Nothing when not initialised. The block of
    // the default and unaligned heaps goes back to the C runtime when both are empty; while
    // either still holds a block it is kept for the process (see retireHeapBlock).
    void finalizeMemory();
    // Obtains the heap blocks from the C runtime and sets up the heaps; false when a block
    // cannot be had (the blocks already taken are returned).
    bool setupHeaps();
    void releaseHeaps();

    // Reads the settings file and fills the display parameters; creates the window.
    bool initializeWindow();
    void releaseWindow();
    // Creation trials: the mode values 6, 8, 7, 3, 2, 0 in turn (no multisampling below 6),
    // each with the presentation block copied over the device's; the first setup that works
    // is followed by the default states. False when all six fail.
    bool createDevice(mgfx::CDX9GraphicsDevice* device);
    // Resets the device with the display settings and presentation block of 'params', or of the
    // framework's own record when null (the record is not replaced). Game thread, between
    // frames. False without a device or when the reset fails.
    bool resetDevice(const DisplayParams* params = nullptr);
    void startEngineSubsystems();
    void stopEngineSubsystems();

    // ---- Application hooks -------------------------------------------------------------------
    virtual int onInitialize() { return 0; }
    virtual int onLoad() { return 0; }
    virtual int onFinalize() { return 0; }
    virtual int onUpdate(float frameTime);
    virtual int onLateUpdate(float) { return 0; }
    virtual void onDraw(mgfx::CDX9GraphicsDevice*) {}
    virtual void onPreDraw() {}

    // ---- State the frame and the other threads use -----------------------------------------
    std::atomic<std::uint8_t> exitRequested{0};
    std::atomic<std::uint8_t> loaded{0};
    std::atomic<std::uint8_t> resetFrameTimer{1};
    std::atomic<std::uint8_t> frameDrawn{0};
    float frameTime = 0.0f;  // clamped
    float unclampedFrameTime = 0.0f;
    // The run's time: the sum of the clamped frame times, kept exact in double.
    double elapsedTime = 0.0;
    float maxFrameTime = 0.05005005f;  // bits 0x3D4D0148
    std::uint32_t clearColor = 0xFFFFFFFFu;
    SpinLock frameLock{0, 1};  // spin count 0, sleep 1 ms
    win32::HWND dialogWindow = nullptr;

    void setBackgroundColor(std::uint32_t color) { clearColor = color; }
    // Replaces the now-loading indicator (stopping and deleting the old one) and starts the
    // new one's thread; null only removes.
    void setNowLoadingDrawer(VNNowLoading* indicator);
    VNNowLoading* getNowLoading() const { return m_nowLoading.load(); }
    mgfx::CDX9SimpleThread* getNowLoadingThread() const { return m_nowLoadingThread; }
    mgfx::CDX9SimpleThread* getLoadingThread() const { return m_loadingThread; }
    // Joins and releases the loading thread once it has set loaded (doFrame's step 3).
    void joinLoadingThread();
    // Copies a back buffer as bottom-up RGB triples (width x height x 3 bytes).
    bool captureBackBuffer(std::uint8_t* buffer);
    // The frame's drawing alone: begins the scene with the frame's clear (mask 15, the clear
    // colour, depth 1.0, stencil 0), sets frameDrawn, runs onDraw unless an exit was
    // requested, ends the scene and drops every binding. False when there is no device or the
    // scene does not begin (nothing is drawn then). The caller holds the frame's locks.
    bool drawFrameContents();
    // The device the frame draws with: the framework's own, else the global device.
    mgfx::CDX9GraphicsDevice* frameDevice() const;

    DisplayParams& displayParams() { return m_params; }
    mgfx::S_DX9_GD_DISPLAY_SETTING& displaySetting() { return m_params.display; }
    mgfx::S_DX9_GD_PRESENT_BLOCK& presentBlock() { return m_params.device.present; }
    win32::HWND getWindow() const { return m_window; }
    mgfx::CDX9GraphicsDevice* getDevice() const { return m_device; }

    VNMemoryAllocator* getMainAllocator() const { return m_main; }
    VNMemoryAllocator* getDefaultAllocator() const { return m_default; }
    VNMemoryAllocator* getUnalignedAllocator() const { return m_unaligned; }
    VNMemoryAllocator* getGrowableAllocator() const { return m_growable; }
    VNMemoryAllocator* getSoundAllocator() const { return m_sound; }
    mgfx::CDX9System* getSystem() const { return m_system; }
    void* getSystemBlock() const { return m_systemBlock; }

    // Back-buffer size (the chosen screen size) and the layout reference size.
    int getScreenWidth() const { return vantor::getScreenWidth(); }
    int getScreenHeight() const { return vantor::getScreenHeight(); }
    void setScreenSize(int width, int height) { vantor::setScreenSize(width, height); }
    static constexpr int getBaseScreenWidth() { return kBaseScreenWidth; }
    static constexpr int getBaseScreenHeight() { return kBaseScreenHeight; }

    // The heap report: every heap's exact usage once the heaps have their blocks, and again
    // just before they are released at shut-down; both go to the debug output, the second with
    // a line that says whether every heap is back to its start-up usage and one with the count
    // and bytes of the requests global new took from the C runtime.
    HeapUsage measureHeapUsage() const;
    const HeapUsage& startUpHeapUsage() const { return m_startUpUsage; }
    const HeapUsage& shutDownHeapUsage() const { return m_shutDownUsage; }

    // Test hook: the heap sizes initialize uses (standard by default). The device's Direct3D
    // factory is the one in displayParams().device (null: the device makes its own).
    void setHeapSizes(const HeapSizes& sizes) { m_sizes = sizes; }

protected:
    static std::uint32_t loadingThreadMain(mgfx::CDX9SimpleThread* thread, void* framework);

private:
    VNMemoryAllocator* createAllocator();
    void destroyAllocator(VNMemoryAllocator*& allocator);
    void reportHeapsAtStartUp();
    void reportHeapsAtShutDown();
    void reportDevice() const;

    DisplayParams m_params = DisplayParams::defaults();
    HeapSizes m_sizes = HeapSizes::standard();
    void* m_systemBlock = nullptr;
    mgfx::CDX9System* m_system = nullptr;
    mgfx::CDX9GraphicsDevice* m_device = nullptr;
    mgfx::CDX9CriticalSection* m_section = nullptr;
    VNMemoryAllocator* m_main = nullptr;
    VNMemoryAllocator* m_unaligned = nullptr;
    VNMemoryAllocator* m_default = nullptr;
    VNMemoryAllocator* m_growable = nullptr;
    VNMemoryAllocator* m_sound = nullptr;
    void* m_mainBlock = nullptr;
    void* m_sharedBlock = nullptr;  // default heap, then unaligned heap
    void* m_soundBlock = nullptr;
    win32::HWND m_window = nullptr;
    win32::HDC m_deviceContext = nullptr;
    std::atomic<VNNowLoading*> m_nowLoading{nullptr};  // the game thread sets, any thread reads
    mgfx::CDX9SimpleThread* m_nowLoadingThread = nullptr;
    mgfx::CDX9SimpleThread* m_loadingThread = nullptr;
    HeapUsage m_startUpUsage;
    HeapUsage m_shutDownUsage;
};

// The global framework, or null.
VNFramework* getFramework();
// Stops the now-loading indicator's thread and sets exitRequested.
void requestExit();
// The framework's current indicator, or null.
VNNowLoading* getNowLoading();

// The process's available virtual address space in bytes, from the system's memory status;
// 0 when the status cannot be read.
std::uint64_t getAvailableVirtualMemory();
// The process's resident memory in bytes; 0 when it cannot be read.
std::size_t getResidentMemory();
// The sound device of a slot of the graphics library's device table (slot 0's is the one the
// frame updates), or null when the slot is outside the table or empty.
mgfx::CSoundDevice* getSoundDeviceEntry(int index);

}  // namespace vantor
