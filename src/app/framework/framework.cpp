// The framework's memory start-up and shut-down: graphics system block, heaps, routing.
#include "app/framework/framework.h"

#include <cstdlib>

#include "system/mgfx/system.h"

namespace vantor {
namespace {
VNFramework* g_framework = nullptr;
constexpr mgfx::S_ALLOCATION_INFO kFrameworkInfo{mgfx::ALLOC_TAG_FRAMEWORK, 0};
}  // namespace

HeapSizes HeapSizes::standard() {
    return {0x1200000, 0x17500000, 0x1300000, 0x2000000, 0x8000000};
}

VNFramework* getFramework() { return g_framework; }

bool VNFramework::createDevice(mgfx::CDX9GraphicsDevice* device) {
    static constexpr std::int32_t kModes[] = {6, 8, 7, 3, 2, 0};
    for (std::int32_t mode : kModes) {
        m_display.modeWord = mode;
        if (mode < 6) m_display.multiSample = 0;
        device->setPresentBlock(m_presentBlock);
        if (device->setupDevice(m_display, true)) {
            device->applyDefaultStates();
            return true;
        }
    }
    return false;
}

VNFramework::VNFramework() { g_framework = this; }

VNFramework::~VNFramework() {
    finalizeMemory();
    if (g_framework == this) g_framework = nullptr;
}

VNMemoryAllocator* VNFramework::createAllocator() {
    mgfx::CDX9CriticalSection* lock = mgfx::createCriticalSection(m_system);
    if (!lock) return nullptr;
    void* memory = m_system->getAllocator()->allocate(sizeof(VNMemoryAllocator), &kFrameworkInfo);
    if (!memory) {
        lock->release();
        return nullptr;
    }
    return new (memory) VNMemoryAllocator(lock);
}

void VNFramework::destroyAllocator(VNMemoryAllocator*& allocator) {
    if (!allocator) return;
    allocator->~VNMemoryAllocator();
    m_system->getAllocator()->free(allocator);
    allocator = nullptr;
}

bool VNFramework::initializeMemory(const HeapSizes& sizes) {
    if (m_system) return true;
    m_sizes = sizes;
    mgfx::setAllocatorMode(false, false, false, false);

    m_systemBlock = std::malloc(m_sizes.systemBlock);
    if (!m_systemBlock) return false;
    // The framework's own file-system figures: the local device with the current drive
    // mounted, 12 handles, 7 mounts, worker priority 1.
    const mgfx::S_SYSTEM_CONFIG config{{0x20002, 12, 7, 1, 0, 0}, nullptr};
    m_system = mgfx::createSystemInBlock(m_systemBlock, m_sizes.systemBlock, &config);
    if (!m_system) {
        std::free(m_systemBlock);
        m_systemBlock = nullptr;
        return false;
    }

    m_section = mgfx::createCriticalSection(m_system);
    m_main = createAllocator();
    m_unaligned = createAllocator();
    m_default = createAllocator();
    m_growable = createAllocator();
    m_sound = createAllocator();
    if (!m_section || !m_main || !m_unaligned || !m_default || !m_growable || !m_sound ||
        !setupHeaps()) {
        finalizeMemory();
        return false;
    }

    setHeapForType(HEAP_SYSTEM, m_system->getAllocator());
    setHeapForType(HEAP_MAIN, m_main);
    setHeapForType(HEAP_UNALIGNED, m_unaligned);
    setHeapForType(HEAP_DEFAULT, m_default);
    setHeapForType(HEAP_SOUND, m_sound);
    setStdAllocator(m_unaligned);
    setGlobalNewHeap(m_default);
    return true;
}

bool VNFramework::setupHeaps() {
    // Blocks from the C runtime are checked: a missing one fails start-up.
    m_mainBlock = std::malloc(m_sizes.main);
    m_sharedBlock = std::malloc(m_sizes.defaultHeap + m_sizes.unaligned);
    m_soundBlock = std::malloc(m_sizes.sound);
    if (!m_mainBlock || !m_sharedBlock || !m_soundBlock) {
        std::free(m_mainBlock);
        std::free(m_sharedBlock);
        std::free(m_soundBlock);
        m_mainBlock = m_sharedBlock = m_soundBlock = nullptr;
        return false;
    }
    auto* shared = static_cast<std::uint8_t*>(m_sharedBlock);
    m_main->setupHeap(m_mainBlock, m_sizes.main, 16);
    m_default->setupHeap(shared, m_sizes.defaultHeap, 16);
    m_unaligned->setupHeap(shared + m_sizes.defaultHeap, m_sizes.unaligned, 1);
    m_sound->setupHeap(m_soundBlock, m_sizes.sound, 16);
    m_growable->setupHeap(nullptr, 0, 16);
    return true;
}

void VNFramework::releaseHeaps() {
    if (m_sound && m_soundBlock) {
        m_sound->releaseHeap();
        std::free(m_soundBlock);
        m_soundBlock = nullptr;
    }
    if (m_default && m_unaligned && m_sharedBlock) {
        m_default->releaseHeap();
        m_unaligned->releaseHeap();
        std::free(m_sharedBlock);
        m_sharedBlock = nullptr;
    }
    if (m_main && m_mainBlock) {
        m_main->releaseHeap();
        std::free(m_mainBlock);
        m_mainBlock = nullptr;
    }
    if (m_growable && m_growable->getHeapBase()) m_growable->releaseHeap();
}

void VNFramework::finalizeMemory() {
    if (!m_system) return;
    setGlobalNewHeap(nullptr);
    if (stdAllocator == m_unaligned) setStdAllocator(nullptr);
    for (std::int32_t type = HEAP_SYSTEM; type <= HEAP_SOUND; ++type) setHeapForType(type, nullptr);

    releaseHeaps();
    destroyAllocator(m_sound);
    destroyAllocator(m_growable);
    destroyAllocator(m_default);
    destroyAllocator(m_unaligned);
    destroyAllocator(m_main);
    mgfx::safeRelease(m_section);

    m_system->release();
    m_system = nullptr;
    std::free(m_systemBlock);
    m_systemBlock = nullptr;
}

}  // namespace vantor
