// The framework's start-up and shut-down: memory, graphics system, device, loading thread.
#include "app/framework/framework.h"

#include <cstdlib>
#include <new>

#include "app/framework/framework_services.h"
#include "app/framework/locks.h"
#include "app/memory/allocation_tracker.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/effect/effect_data.h"
#include "gfx/model/model_resources.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_loader.h"
#include "gfx/shader/shader_factory.h"
#include "gfx/shader/terrain_shader.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

// Not an owning pointer. The constructor sets it, so the most recently constructed framework is
// the one getFramework returns.
VNFramework* g_framework = nullptr;
constexpr mgfx::S_ALLOCATION_INFO kFrameworkInfo{mgfx::ALLOC_TAG_FRAMEWORK, 0};
// Device quality levels of the creation trials; below 6 without multisampling.
constexpr std::int32_t kTrialLevels[] = {6, 8, 7, 3, 2, 0};
// Compared with the trial level in createDevice: 6, 8 and 7 keep the requested multisampling,
// while 3, 2 and 0 drop it.
constexpr std::int32_t kLowestMultiSampleLevel = 6;
constexpr win32::DWORD kShutdownPauseMs = 100;

// The graphics system's configuration from display-parameter words 30 to 35.
mgfx::S_SYSTEM_CONFIG systemConfigOf(const std::uint32_t (&words)[6]) {
    // The words are matched by position, so their order is part of the contract with both callers.
    // With the default words, words[1] = 5 becomes the handle count and words[3] = 1 the worker
    // priority.
    mgfx::S_SYSTEM_CONFIG config{};
    config.fileSystem.flags = static_cast<std::int32_t>(words[0]);
    config.fileSystem.handleCount = static_cast<std::int32_t>(words[1]);
    config.fileSystem.mountCount = static_cast<std::int32_t>(words[2]);
    config.fileSystem.workerPriority = static_cast<std::int32_t>(words[3]);
    config.fileSystem.blockCacheBytes = static_cast<std::int32_t>(words[4]);
    config.fileSystem.discCacheEntries = static_cast<std::int32_t>(words[5]);
    config.existing = nullptr;
    return config;
}

// The graphics system over a block of its own from the C runtime; false (nothing kept) when
// either cannot be had.
bool startSystem(std::size_t size, const std::uint32_t (&words)[6], void*& block,
                 mgfx::CDX9System*& system) {
    // The system is built inside this block, so the block must outlive it: finalizeMemory releases
    // the system first and frees the block afterwards.
    block = std::malloc(size);
    if (!block) return false;
    const mgfx::S_SYSTEM_CONFIG config = systemConfigOf(words);
    system = mgfx::createSystemInBlock(block, size, &config);
    if (!system) {
        std::free(block);
        block = nullptr;
        return false;
    }
    return true;
}

void routeHeaps(mgfx::CDX9System* system, VNMemoryAllocator* main, VNMemoryAllocator* unaligned,
                VNMemoryAllocator* def, VNMemoryAllocator* sound) {
    // Call this after setupHeaps, because allocations start to go to these heaps at once.
    // Containers draw from the unaligned heap and global new from the default heap; the growable
    // heap gets no route here.
    setHeapForType(HEAP_SYSTEM, system->getAllocator());
    setHeapForType(HEAP_MAIN, main);
    setHeapForType(HEAP_UNALIGNED, unaligned);
    setHeapForType(HEAP_DEFAULT, def);
    setHeapForType(HEAP_SOUND, sound);
    setStdAllocator(unaligned);
    setGlobalNewHeap(def);
}

}  // namespace

// In order 18, 373, 19, 32 and 128 MiB. The values are matched by position, so reordering the
// members of HeapSizes would silently change which heap gets which size.
HeapSizes HeapSizes::standard() { return {0x1200000, 0x17500000, 0x1300000, 0x2000000, 0x8000000}; }

// The names follow the order of the heap arrays in measureHeapUsage and reportHeapsAtStartUp.
// Change all three together, or the report puts figures under the wrong heap.
const char* HeapUsage::name(int heap) {
    static constexpr const char* kNames[COUNT] = {"main", "unaligned", "default", "growable",
                                                  "sound"};
    return heap >= 0 && heap < COUNT ? kNames[heap] : "?";
}

DisplayParams DisplayParams::defaults() {
    DisplayParams params{};  // the device's own defaults: 640 x 480, 2 buffers, level 9, ...
    params.device.adapter = 0;
    params.device.deviceType = 1;
    params.device.behaviorFlags = 64;
    params.device.present.windowed = 1;
    params.device.present.swapEffect = 1;
    params.device.present.quadCount = 256;
    // These six words go through systemConfigOf in initialize. The memory-only start-up in
    // initializeMemory does not read them; it has its own set.
    params.system[0] = 0x20007;
    params.system[1] = 5;
    params.system[2] = 0;
    params.system[3] = 1;
    params.system[4] = 0;
    params.system[5] = 0;
    return params;
}

VNFramework* getFramework() { return g_framework; }

// Registering at construction makes getFramework work during start-up, where createEngineShadowMap
// uses it to find the main allocator.
VNFramework::VNFramework() { g_framework = this; }

// By the time this runs the derived part is already destroyed, so virtual calls made from here
// reach this class's versions. A derived framework that needs its own hooks at shut-down must be
// finalized before it is destroyed.
VNFramework::~VNFramework() {
    // An owner that skipped finalize still gets everything back.
    if (m_device) finalize();
    // Covers a framework that has memory but no device, after initializeMemory or a start-up that
    // failed early. After a completed finalize it returns at once, because m_system is null.
    finalizeMemory();
    releaseWindow();
    if (g_framework == this) g_framework = nullptr;
}

int VNFramework::onUpdate(float) { return 0; }

// ---- memory ----------------------------------------------------------------------------------

VNMemoryAllocator* VNFramework::createAllocator() {
    // Needs a live m_system, which supplies both the lock and the memory. The object is built with
    // placement new, so it must be ended through destroyAllocator and not with delete. If the
    // memory cannot be had, the lock is released here, as no allocator exists to take it.
    mgfx::CDX9CriticalSection* lock = mgfx::createCriticalSection(m_system);
    if (!lock) return nullptr;
    void* memory = m_system->getAllocator()->allocate(sizeof(VNMemoryAllocator), &kFrameworkInfo);
    if (!memory) {
        lock->release();
        return nullptr;
    }
    return new (memory) VNMemoryAllocator(lock);
}

// Undoes createAllocator by hand: destructor first, then the memory back to the system's
// allocator, which must still exist. Nulling the caller's pointer through the reference makes a
// repeated call harmless.
void VNFramework::destroyAllocator(VNMemoryAllocator*& allocator) {
    if (!allocator) return;
    allocator->~VNMemoryAllocator();
    m_system->getAllocator()->free(allocator);
    allocator = nullptr;
}

bool VNFramework::initializeMemory(const HeapSizes& sizes) {
    // A second call succeeds without doing anything, so the sizes passed to it are ignored.
    if (m_system) return true;
    m_sizes = sizes;
    mgfx::setAllocatorMode(false, false, false, false);
    // The framework's own file-system figures (words 30 to 35 as start-up sets them).
    static constexpr std::uint32_t kWords[6] = {0x20002, 12, 7, 1, 0, 0};
    if (!startSystem(m_sizes.systemBlock, kWords, m_systemBlock, m_system)) return false;

    m_section = mgfx::createCriticalSection(m_system);
    m_main = createAllocator();
    m_unaligned = createAllocator();
    m_default = createAllocator();
    m_growable = createAllocator();
    m_sound = createAllocator();
    // The creations above are not checked one by one. finalizeMemory checks the heaps and
    // allocators for null before it touches them, so it can clean up whichever subset was made.
    if (!m_section || !m_main || !m_unaligned || !m_default || !m_growable || !m_sound ||
        !setupHeaps()) {
        finalizeMemory();
        return false;
    }
    routeHeaps(m_system, m_main, m_unaligned, m_default, m_sound);
    reportHeapsAtStartUp();
    return true;
}

bool VNFramework::setupHeaps() {
    // Blocks from the C runtime are checked: a missing one fails start-up.
    m_mainBlock = std::malloc(m_sizes.main);
    // One block serves two heaps, so neither part can be freed without the other; finalizeMemory
    // has to judge them together.
    m_sharedBlock = std::malloc(m_sizes.defaultHeap + m_sizes.unaligned);
    m_soundBlock = std::malloc(m_sizes.sound);
    if (!m_mainBlock || !m_sharedBlock || !m_soundBlock) {
        // free accepts null, so the blocks can be freed without asking which of them failed.
        // Nulling the members afterwards keeps the later clean-up from freeing them again.
        std::free(m_mainBlock);
        std::free(m_sharedBlock);
        std::free(m_soundBlock);
        m_mainBlock = m_sharedBlock = m_soundBlock = nullptr;
        return false;
    }
    auto* shared = static_cast<std::uint8_t*>(m_sharedBlock);
    m_main->setupHeap(m_mainBlock, m_sizes.main, 16);
    // The default heap takes the front of the shared block and the unaligned heap the rest. With
    // sizes of 0x1000 and 0x400, the block has 0x1400 bytes and the unaligned heap starts at
    // offset 0x1000. Keeping the 16-aligned heap in front leaves its start at the block's own
    // address.
    m_default->setupHeap(shared, m_sizes.defaultHeap, 16);
    m_unaligned->setupHeap(shared + m_sizes.defaultHeap, m_sizes.unaligned, 1);
    m_sound->setupHeap(m_soundBlock, m_sizes.sound, 16);
    // This heap is given no block, so its base can be null even though the allocator exists. That
    // is why the usage and release code asks for getHeapBase first.
    m_growable->setupHeap(nullptr, 0, 16);
    return true;
}

void VNFramework::releaseHeaps() {
    // Within each pair the heap is released before its block is freed, since the heap manages that
    // memory. When finalizeMemory has already dealt with the shared block, m_sharedBlock is null
    // and the middle branch is skipped.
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
    // The system is the last thing taken down here and the first made at start-up, so its pointer
    // tells whether there is memory to give back. This makes repeated calls harmless.
    if (!m_system) return;
    // Its entries live in the heaps released below.
    allocationTracker().destroyMap();
    // Has to come before the heaps are released, because it measures them live, and after the
    // tracker's map is gone, so that the map's entries do not count as blocks left over.
    reportHeapsAtShutDown();
    // The routes are cut before any heap is released; otherwise an allocation made during the
    // tear-down could be sent to a heap that no longer has memory.
    setGlobalNewHeap(nullptr);
    // Cleared only when it is still this framework's allocator, so one installed by someone else
    // stays in place.
    if (stdAllocator == m_unaligned) setStdAllocator(nullptr);
    for (std::int32_t type = HEAP_SYSTEM; type <= HEAP_SOUND; ++type) setHeapForType(type, nullptr);

    traceFrameworkStep("releaseHeaps");
    // Unrouted, the heaps behind global new and the containers only lose blocks from here on.
    // Blocks still in them (statics, platform state) may be used and deleted later: their
    // shared block is then kept for the process's life; an empty one goes back.
    if (m_default && m_unaligned && m_sharedBlock) {
        const std::size_t sharedSize = m_sizes.defaultHeap + m_sizes.unaligned;
        // Must be read before the two releaseHeap calls below. A single block left in either heap
        // keeps the whole shared block, because both heaps lie in the same C runtime allocation.
        const bool keep = m_default->holdsBlocks() || m_unaligned->holdsBlocks();
        m_default->releaseHeap();
        m_unaligned->releaseHeap();
        if (keep) {
            if (!retireHeapBlock(m_sharedBlock, sharedSize, true)) {
                debugPrint(
                    "z64: the block of the default and unaligned heaps still holds "
                    "blocks and cannot be recorded; it is kept untracked\n");
            }
        } else {
            retireHeapBlock(m_sharedBlock, sharedSize, false);
            std::free(m_sharedBlock);
        }
        m_sharedBlock = nullptr;
    }
    releaseHeaps();
    traceFrameworkStep("destroyAllocators");
    // The allocator objects live in memory from the system's allocator, so they have to go before
    // the system is released.
    destroyAllocator(m_sound);
    destroyAllocator(m_growable);
    destroyAllocator(m_default);
    destroyAllocator(m_unaligned);
    destroyAllocator(m_main);
    mgfx::safeRelease(m_section);

    traceFrameworkStep("releaseSystem");
    m_system->release();
    m_system = nullptr;
    std::free(m_systemBlock);
    m_systemBlock = nullptr;
}

// ---- heap report -------------------------------------------------------------------------------

HeapUsage VNFramework::measureHeapUsage() const {
    HeapUsage usage;
    VNMemoryAllocator* const heaps[HeapUsage::COUNT] = {m_main, m_unaligned, m_default, m_growable,
                                                        m_sound};
    for (int i = 0; i < HeapUsage::COUNT; ++i) {
        // A heap without a base counts as 0 bytes, which covers a missing allocator and a growable
        // heap that has no memory yet.
        usage.used[i] = heaps[i] && heaps[i]->getHeapBase() ? heaps[i]->getExactUsedSize() : 0;
    }
    return usage;
}

void VNFramework::reportHeapsAtStartUp() {
    // Keeps the baseline that reportHeapsAtShutDown compares against.
    m_startUpUsage = measureHeapUsage();
    VNMemoryAllocator* const heaps[HeapUsage::COUNT] = {m_main, m_unaligned, m_default, m_growable,
                                                        m_sound};
    for (int i = 0; i < HeapUsage::COUNT; ++i) {
        debugPrint("z64: heap %s: %zu bytes, %zu in use\n", HeapUsage::name(i),
                   heaps[i] ? heaps[i]->getCapacity() : std::size_t{0}, m_startUpUsage.used[i]);
    }
}

void VNFramework::reportHeapsAtShutDown() {
    m_shutDownUsage = measureHeapUsage();
    int changed = 0;
    for (int i = 0; i < HeapUsage::COUNT; ++i) {
        const std::size_t now = m_shutDownUsage.used[i];
        const std::size_t then = m_startUpUsage.used[i];
        // A difference in either direction counts: a heap that went from 100 bytes to 90 is
        // reported as changed just like one that went to 110.
        if (now != then) ++changed;
        debugPrint("z64: heap report: %s %zu bytes in use, %zu at start-up\n", HeapUsage::name(i),
                   now, then);
    }
    if (changed == 0) {
        debugPrint("z64: heap report: every engine heap is back to its start-up usage\n");
    } else {
        debugPrint("z64: heap report: %d engine heap(s) not back to their start-up usage\n",
                   changed);
    }
    const GlobalNewFallbacks fallbacks = globalNewFallbacks();
    debugPrint(
        "z64: heap report: global new took %llu request(s), %llu bytes, from the C runtime "
        "when its heap was full\n",
        static_cast<unsigned long long>(fallbacks.count),
        static_cast<unsigned long long>(fallbacks.bytes));
}

// ---- device ----------------------------------------------------------------------------------

void VNFramework::reportDevice() const {
    if (!m_device) return;
    const mgfx::S_DX9_GD_DISPLAY_SETTING& display = m_device->getDisplaySetting();
    const mgfx::S_DX9_GD_PRESENT_BLOCK& present = m_device->getPresentBlock();
    // The trial level printed is the one createDevice left in m_params when its setup succeeded.
    debugPrint("z64: device %d x %d, %s, %d back buffer(s), multisample %d, trial level %d\n",
               display.width, display.height, present.windowed ? "windowed" : "full screen",
               display.backBufferCount, display.multiSample, m_params.display.modeWord);
}

// Sets the existing device up again from the given record, or from m_params when params is null.
// It makes one attempt without the fallback levels of createDevice, and a record passed in is not
// stored in m_params.
bool VNFramework::resetDevice(const DisplayParams* params) {
    if (!m_device ||
        m_device->testCooperativeLevel() == mgfx::CDX9GraphicsDevice::LEVEL_UNAVAILABLE) {
        return false;
    }
    const DisplayParams& record = params ? *params : m_params;
    // A copy: the device keeps its own settings, which the record may alias.
    const mgfx::S_DX9_GD_DISPLAY_SETTING display = record.display;
    m_device->setPresentBlock(record.device.present);
    return m_device->setupDevice(display, false);
}

bool VNFramework::createDevice(mgfx::CDX9GraphicsDevice* device) {
    // A reference, so the trials edit m_params itself. After success the record holds the level
    // and multisampling that worked, and resetDevice with null reuses exactly those.
    mgfx::S_DX9_GD_DISPLAY_SETTING& display = m_params.display;
    for (std::int32_t level : kTrialLevels) {
        display.modeWord = level;
        // The zero is not undone for later trials. With 4 samples requested, levels 6, 8 and 7 try
        // 4, and levels 3, 2 and 0 try 0; this relies on the high levels coming first in
        // kTrialLevels.
        if (level < kLowestMultiSampleLevel) display.multiSample = 0;
        device->setPresentBlock(m_params.device.present);
        if (device->setupDevice(display, true)) {
            device->applyDefaultStates();
            return true;
        }
    }
    return false;
}

// ---- start-up and shut-down -------------------------------------------------------------------

int VNFramework::initialize(int, int) {
    // Returns 0 on success, 5 when the device cannot be made or set up, and 1 for the other
    // failures checked here. A failed start-up may leave the system and allocators in place;
    // finalize or the destructor gives them back.
    traceFrameworkStep("allocatorCallBack");
    mgfx::setAllocatorMode(false, false, false, false);
    mgfx::setAllocatorCallBack(&getMemoryAllocatorCallBack(), false);
    mgfx::setDebugLogMask(0xC3006);  // thread-id and tag prefixes; levels 12, 13, 18, 19

    traceFrameworkStep("window");
    if (!initializeWindow()) return 1;

    traceFrameworkStep("createSystem");
    // A system that already exists, for instance from initializeMemory, makes start-up fail.
    // Testing it first also keeps startSystem from overwriting the pointers to the live system and
    // its block.
    if (m_system || !startSystem(m_sizes.systemBlock, m_params.system, m_systemBlock, m_system)) {
        return 1;
    }
    traceFrameworkStep("createAllocators");
    m_section = mgfx::createCriticalSection(m_system);
    m_main = createAllocator();
    m_unaligned = createAllocator();
    m_default = createAllocator();
    m_growable = createAllocator();
    m_sound = createAllocator();
    if (!m_section || !m_main || !m_unaligned || !m_default || !m_growable || !m_sound) return 1;

    traceFrameworkStep("createGraphicsDevice");
    mgfx::S_DX9_GD_CREATE_PARAM param = m_params.device;
    // The device object takes its memory from the system's allocator, so it can be made before the
    // engine heaps have any. The display itself is not set up until createDevice below.
    m_device = mgfx::createGraphicsDevice(&param, m_system->getAllocator());
    if (!m_device) return 5;
    mgfx::registerTextureLoader();
    mgfx::registerModelLoader();
    registerShaderCreateCallbacks();
    registerTerrainShaderLoader();
    mgfx::registerTerrainLoader();
    // Terrain files carry their height field; the collision library reads it. Never removed.
    mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);

    traceFrameworkStep("setupHeaps");
    if (!setupHeaps()) {
        // m_device must be null again on failure: finalize takes a non-null device to mean that a
        // loading thread ran, and would wait for a loaded flag that nobody sets.
        mgfx::safeRelease(m_device);
        return 1;
    }
    routeHeaps(m_system, m_main, m_unaligned, m_default, m_sound);
    // The baseline is taken before the display setup, the locks and the subsystems, so whatever
    // those leave in the engine heaps shows up in the shut-down report.
    reportHeapsAtStartUp();

    traceFrameworkStep("createDevice");
    if (!createDevice(m_device)) {
        debugPrint("z64: no graphics device in any of the six trials\n");
        mgfx::safeRelease(m_device);
        return 5;
    }
    reportDevice();

    traceFrameworkStep("createLocks");
    // The locks exist before the graphics defaults and subsystems are started, and finalize
    // releases them after both have been stopped, in the reverse order of creation.
    createDeviceLock();
    createRenderLock();
    traceFrameworkStep("setupGraphicsDefaults");
    setupGraphicsDefaults(m_device);
    startEngineSubsystems();
    return 0;
}

int VNFramework::finalize() {
    // Only a framework whose start-up reached its services has a loading thread to wait for.
    if (m_device) {
        traceFrameworkStep("waitLoaded");
        while (loaded.load() == 0) win32::Sleep(1);
        win32::Sleep(kShutdownPauseMs);
        // The loaded flag says that onLoad has returned, not that the thread has ended, so the
        // join is still needed before the thread object is released. The pointer is null when
        // joinLoadingThread has already done this.
        if (m_loadingThread) {
            m_loadingThread->join();
            mgfx::safeRelease(m_loadingThread);
        }
        traceFrameworkStep("releaseGraphicsDefaults");
        releaseGraphicsDefaults();
        stopEngineSubsystems();
        win32::Sleep(kShutdownPauseMs);

        traceFrameworkStep("releaseLocks");
        // Runs while the device and both locks still exist; the three releases that follow depend
        // on this order.
        unbindDeviceStateLocked();
        releaseRenderLock();
        releaseDeviceLock();
        traceFrameworkStep("releaseDevice");
        mgfx::safeRelease(m_device);
    }
    // Comes after the device's release because the device object was allocated from the system
    // that is torn down here.
    finalizeMemory();
    traceFrameworkStep("releaseWindow");
    releaseWindow();
    return 0;
}

std::uint32_t VNFramework::loadingThreadMain(mgfx::CDX9SimpleThread*, void* framework) {
    // Entry point of the loading thread, which receives the framework as an untyped pointer. The
    // flag is stored last, so whoever reads 1 knows that onLoad has finished.
    auto* self = static_cast<VNFramework*>(framework);
    self->onLoad();
    self->loaded.store(1);
    return 0;
}

void VNFramework::joinLoadingThread() {
    // Does not wait for loading: while onLoad is still running it returns at once and can be
    // called again later. Once the flag is set, the join waits just for the thread's last
    // instructions.
    if (loaded.load() == 0 || !m_loadingThread) return;
    m_loadingThread->join();
    mgfx::safeRelease(m_loadingThread);
}

}  // namespace vantor
