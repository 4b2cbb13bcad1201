// The allocation-failure callback and the trace of the framework's steps.
#include "app/framework/framework_services.h"

#include "app/memory/memory_allocator.h"

namespace {
constinit MemoryAllocatorCallBack g_callBack;
vantor::FrameworkTrace g_trace = nullptr;
}  // namespace

void MemoryAllocatorCallBack::record(std::size_t size, std::uintptr_t word,
                                     const mgfx::S_ALLOCATION_INFO* info) {
    m_size.store(size, std::memory_order_relaxed);
    m_word.store(word, std::memory_order_relaxed);
    m_tag.store(info ? info->tag : 0, std::memory_order_relaxed);
    m_flags.store(info ? info->flags : 0, std::memory_order_relaxed);
    m_count.fetch_add(1);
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

void traceFrameworkStep(const char* step) {
    if (g_trace) g_trace(step);
}

}  // namespace vantor
