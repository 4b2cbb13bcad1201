// The framework's process-wide helpers: the allocation-failure callback, the graphics defaults
// with the shader-constant register table, the game window's procedure and handle, the
// device-lost callbacks it registers, a trace of its start-up and shut-down steps, and the
// program's debug output.
//
// The callback record may be written by any thread that fails an allocation; everything else is
// set up and torn down by the framework's initialize and finalize.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/win32/win32.h"
#include "system/mgfx/allocator.h"

namespace mgfx {
class CDX9GraphicsDevice;
class CLightMapParameter;
}  // namespace mgfx

// The program's allocation-failure callback: keeps the last failing request and stops in an
// attached debugger while the heaps' break switch is on. Constant-initialised (one global).
class MemoryAllocatorCallBack : public mgfx::ICMemoryAllocatorCallBack {
public:
    struct Failure {
        std::size_t size;
        std::uintptr_t alignmentOrAddress;
        mgfx::S_ALLOCATION_INFO info;
    };

    constexpr MemoryAllocatorCallBack() = default;

    void onAllocateFailed(std::size_t size, const mgfx::S_ALLOCATION_INFO* info) override;
    void onAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                 const mgfx::S_ALLOCATION_INFO* info) override;
    void onReallocateFailed(void* p, std::size_t size,
                            const mgfx::S_ALLOCATION_INFO* info) override;
    void onReallocateAlignedFailed(void* p, std::size_t size, std::size_t alignment,
                                   const mgfx::S_ALLOCATION_INFO* info) override;

    // The last failure recorded (fields may come from two failures that raced).
    Failure lastFailure() const;
    std::uint32_t failureCount() const { return m_count.load(); }

private:
    void record(std::size_t size, std::uintptr_t word, const mgfx::S_ALLOCATION_INFO* info);

    std::atomic<std::size_t> m_size{0};
    std::atomic<std::uintptr_t> m_word{0};
    std::atomic<std::int32_t> m_tag{0};
    std::atomic<std::int32_t> m_flags{0};
    std::atomic<std::uint32_t> m_count{0};
};
MemoryAllocatorCallBack& getMemoryAllocatorCallBack();

namespace vantor {

// The graphics library's defaults: registers the shader accessory creators, and makes the
// light-map parameter (one reference kept here, one as the current parameter) with the
// framework's values.
void setupGraphicsDefaults(mgfx::CDX9GraphicsDevice* device);
// Drops both references of the parameter made by setupGraphicsDefaults.
void releaseGraphicsDefaults();

// The game window's procedure (class "VantorFramework").
win32::LRESULT frameworkWindowProc(win32::HWND window, win32::UINT message, win32::WPARAM wParam,
                                   win32::LPARAM lParam);
// The process-wide game window (set when the window is created, cleared when it is destroyed).
void setWindowHandle(win32::HWND window);
win32::HWND getWindowHandle();

// The two device-lost callbacks the framework registers with the application's resolver at
// start-up ("lost", "reset"); the frame loop's module supplies them before initialize.
using DeviceLostCallback = void (*)();
void setDeviceLostCallbacks(DeviceLostCallback lost, DeviceLostCallback reset);

// Told the name of every start-up and shut-down step just before it runs (tests); null: none.
// With the debug output on, each step is also a line of it.
using FrameworkTrace = void (*)(const char* step);
void setFrameworkTrace(FrameworkTrace trace);
void traceFrameworkStep(const char* step);

// The program's debug output: lines for the platform's debugger output (standard error here,
// unless Z64_QUIET=1). Off until turned on, so that test binaries stay quiet; the program turns
// it on before anything else. Lines longer than 511 bytes are cut.
void setDebugOutput(bool on);
bool isDebugOutputOn();
void debugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace vantor
