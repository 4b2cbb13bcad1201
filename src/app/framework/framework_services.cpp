// The allocation-failure callback, the trace of the framework's steps, the debug output and
// the process's memory figures.
#include "app/framework/framework_services.h"

#include <cstdarg>
#include <cstdio>

#include "app/framework/framework.h"
#include "app/memory/memory_allocator.h"

namespace {
// constinit makes the compiler reject any dynamic initialisation, so the object is ready even for
// an allocation that fails while other files' globals are being constructed.
constinit MemoryAllocatorCallBack g_callBack;
vantor::FrameworkTrace g_trace = nullptr;
std::atomic<bool> g_debugOutput{false};
}  // namespace

// The four callbacks all end here. word depends on the caller: 0 for a plain allocation, the
// alignment for an aligned one, the old block's address for both reallocations. A null info is
// stored as tag 0 and flags 0. The count goes up after the fields are written.
void MemoryAllocatorCallBack::record(std::size_t size, std::uintptr_t word,
                                     const mgfx::S_ALLOCATION_INFO* info) {
    m_size.store(size, std::memory_order_relaxed);
    m_word.store(word, std::memory_order_relaxed);
    m_tag.store(info ? info->tag : 0, std::memory_order_relaxed);
    m_flags.store(info ? info->flags : 0, std::memory_order_relaxed);
    m_count.fetch_add(1);
    // Breaks only when the switch is on and a debugger is attached, as DebugBreak without one
    // would normally end the process. The failure is already stored by then and can be inspected
    // at the break.
    if (vantor::heapDebugSwitches().breakOnFailure && win32::IsDebuggerPresent()) {
        win32::DebugBreak();
    }
}

void MemoryAllocatorCallBack::onAllocateFailed(std::size_t size,
                                               const mgfx::S_ALLOCATION_INFO* info) {
    record(size, 0, info);
}

void MemoryAllocatorCallBack::onAllocateAlignedFailed(std::size_t size, std::size_t alignment,
                                                      const mgfx::S_ALLOCATION_INFO* info) {
    record(size, alignment, info);
}

void MemoryAllocatorCallBack::onReallocateFailed(void* p, std::size_t size,
                                                 const mgfx::S_ALLOCATION_INFO* info) {
    record(size, reinterpret_cast<std::uintptr_t>(p), info);
}

// The alignment is dropped, because the one word kept per failure holds the block's address.
void MemoryAllocatorCallBack::onReallocateAlignedFailed(void* p, std::size_t size, std::size_t,
                                                        const mgfx::S_ALLOCATION_INFO* info) {
    record(size, reinterpret_cast<std::uintptr_t>(p), info);
}

MemoryAllocatorCallBack::Failure MemoryAllocatorCallBack::lastFailure() const {
    return {m_size.load(std::memory_order_relaxed),
            m_word.load(std::memory_order_relaxed),
            {m_tag.load(std::memory_order_relaxed), m_flags.load(std::memory_order_relaxed)}};
}

MemoryAllocatorCallBack& getMemoryAllocatorCallBack() { return g_callBack; }

namespace vantor {

void setFrameworkTrace(FrameworkTrace trace) { g_trace = trace; }

// The callback gets the bare step name whether or not debug output is on; the debug output gets it
// as a line, such as "z64: createWindow".
void traceFrameworkStep(const char* step) {
    if (g_trace) g_trace(step);
    debugPrint("z64: %s\n", step);
}

void setDebugOutput(bool on) { g_debugOutput.store(on); }
bool isDebugOutputOn() { return g_debugOutput.load(); }

void debugPrint(const char* format, ...) {
    // Tested before any formatting, so a call costs little while the output is off.
    if (!g_debugOutput.load()) return;
    char line[512];
    va_list args;
    va_start(args, format);
    // At most 511 characters and the terminator are written, so a longer text is cut and loses its
    // final newline. Only a negative result, a formatting error, drops the line.
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length < 0) return;
    win32::OutputDebugStringA(line);
}

std::uint64_t getAvailableVirtualMemory() {
    win32::MEMORYSTATUSEX status{};
    // Windows requires the structure's size here before the call; without it GlobalMemoryStatusEx
    // fails and the result would be 0.
    status.dwLength = sizeof status;
    if (!win32::GlobalMemoryStatusEx(&status)) return 0;
    return status.ullAvailVirtual;
}

std::size_t getResidentMemory() {
    win32::PROCESS_MEMORY_COUNTERS counters{};
    if (!win32::GetProcessMemoryInfo(win32::GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return counters.WorkingSetSize;
}

}  // namespace vantor
