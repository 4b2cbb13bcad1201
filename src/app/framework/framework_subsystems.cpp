// The framework's engine services: started in a fixed order at start-up, stopped at shut-down.
#include "app/framework/engine_shadow_map.h"
#include "app/framework/framework.h"
#include "app/framework/framework_services.h"
#include "app/framework/now_loading.h"
#include "app/framework/pc_config.h"
#include "app/framework/sequence.h"
#include "app/input/input.h"
#include "app/memory/cpu_info.h"
#include "gfx/services/shadow_map.h"
#include "save/achievement/store_bridge.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/effect/effect_system.h"
#include "scene/posteffect/render_targets.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "scene/services/engine_scene.h"
#include "scene/shader_list/shader_list.h"
#include "scene/task/task.h"
#include "sound/mgfx/sound_device.h"
#include "sound/system/sound_system.h"
#include "system/files/engine_files.h"
#include "system/files/resource_service.h"
#include "system/mgfx/system.h"

namespace vantor {
namespace {

constexpr int kResourcePriorityBase = 5;
constexpr int kResourceCapacity = 64;
constexpr unsigned kLoadingThreadStack = 0x10000;
constexpr int kLoadingThreadPriority = 2;

// Installed as the quit query of both the resource service and the sound system. It answers false
// while there is no framework, so a query at such a time does not look like an exit.
bool frameworkExiting() {
    const VNFramework* framework = getFramework();
    return framework && framework->exitRequested.load() != 0;
}

void markFrameTimerReset() {
    if (VNFramework* framework = getFramework()) framework->resetFrameTimer.store(1);
}

}  // namespace

// Traces each step's name before running it, so the last name in the log is the step that was
// under way if the start-up stops. The test compares these names and their order exactly.
void VNFramework::startEngineSubsystems() {
    traceFrameworkStep("initFileSystem");
    initFileSystem(m_main);
    setPackMemoryHeap(m_growable);
    traceFrameworkStep("startResourceService");
    // Both queries are in place before the services that ask them are started, and stay until both
    // have been stopped.
    setResourceQuitQuery(&frameworkExiting);
    setSoundQuitQuery(&frameworkExiting);
    startResourceService(m_system->getAllocator(), kResourcePriorityBase, kResourceCapacity);
    traceFrameworkStep("initInput");
    setInputWindow(m_window);
    initInput();
    traceFrameworkStep("initSoundSystem");
    initSoundSystem(m_sound);
    traceFrameworkStep("initShaderList");
    initShaderList();
    traceFrameworkStep("initTaskLists");
    // The allocator must be known before the lists are created.
    setTaskListAllocator(m_default);
    createTaskLists();
    setFrameTimerResetHook(&markFrameTimerReset);

    const PcConfig& config = getPcConfig();
    traceFrameworkStep("createEngineShadowMap");
    createEngineShadowMap();
    traceFrameworkStep("acquireEngineCollisionWorld");
    // A missing world does not end the start-up: the method returns nothing, so the debug line is
    // the only report made here and the later steps still run.
    if (acquireEngineCollisionWorld(m_main) == nullptr)
        debugPrint("z64: collision world: not made\n");
    traceFrameworkStep("createPrimitiveBuffer");
    createPrimitiveBuffer();
    traceFrameworkStep("createPrim2DVertexPool");
    createPrim2DVertexPool();
    traceFrameworkStep("createRenderTargets");
    // The settings have to be in place before the targets are created. The function passed last
    // turns a screen type into a size, for example type 1 into 1600 x 900.
    setRenderTargetSettings(config.screenType, config.multiSample, &getScreenTypeSize);
    createRenderTargets();
    traceFrameworkStep("initializeEffectSystem");
    initializeEffectSystem();
    if (isEffectSystemRunning()) {
        int lists = 0;
        for (int layer = 0; layer < kEffectLayerCount; ++layer)
            lists += getEffectDisplayList(layer) != nullptr ? 1 : 0;
        debugPrint("z64: effect system: particle pool of %u bytes, %d layer lists\n",
                   kEffectSystemBudget, lists);
    } else {
        debugPrint("z64: effect system: not made\n");
    }
    traceFrameworkStep("createStoreBridge");
    CSteamAchievements::create();
    traceFrameworkStep("createCpuInfo");
    createCpuInfo();

    traceFrameworkStep("onInitialize");
    // Called with every service up and before the loading thread exists, so what the application
    // prepares here is ready when its load step begins. The returned value is not looked at.
    onInitialize();

    traceFrameworkStep("startLoadingThread");
    // The thread works on this object through the pointer it is given, so the framework must stay
    // alive until the load step is done; finalize waits for that before it stops the services.
    m_loadingThread =
        m_system->createThread(&VNFramework::loadingThreadMain, this, kLoadingThreadStack,
                               kLoadingThreadPriority, "m_pLoadingThread");
    if (m_loadingThread) {
        m_loadingThread->start();
    } else {
        // Without the thread nothing would ever report the load step as done.
        loaded.store(1);
    }
}

void VNFramework::stopEngineSubsystems() {
    traceFrameworkStep("shutdownTaskLists");
    // Tasks go first, while the services they may use are still running, and before their
    // allocator is taken away in the next line.
    destroyAllTasks();
    setTaskListAllocator(nullptr);
    setFrameTimerResetHook(nullptr);
    traceFrameworkStep("onFinalize");
    // The application's hook runs after its tasks are gone but before the services are released,
    // so it can still reach sound, files, render targets and the collision world.
    onFinalize();
    traceFrameworkStep("destroyCpuInfo");
    destroyCpuInfo();
    traceFrameworkStep("shutdownStoreApi");
    shutdownStoreApi();
    traceFrameworkStep("stopNowLoading");
    setNowLoadingDrawer(nullptr);

    traceFrameworkStep("releaseRenderTargets");
    releaseRenderTargets();
    traceFrameworkStep("finalizeEffectSystem");
    finalizeEffectSystem();
    debugPrint("z64: effect system: %s\n", isEffectSystemRunning() ? "still running" : "released");
    traceFrameworkStep("destroyPrim2DVertexPool");
    destroyPrim2DVertexPool();
    traceFrameworkStep("releaseEngineShadowMap");
    releaseEngineShadowMap();
    traceFrameworkStep("releaseShaderList");
    releaseShaderList();
    traceFrameworkStep("finalizeSoundSystem");
    finalizeSoundSystem();
    traceFrameworkStep("shutdownInput");
    shutdownInput();
    traceFrameworkStep("shutdownResourceService");
    shutdownResourceService();
    // Cleared only after the sound system and the resource service have stopped, so neither loses
    // its way to see an exit request while it is still working.
    setResourceQuitQuery(nullptr);
    setSoundQuitQuery(nullptr);
    // Only now can no load still be reading a collision file with the world.
    traceFrameworkStep("releaseEngineCollisionWorld");
    releaseEngineCollisionWorld();
    traceFrameworkStep("releasePrimitiveBuffer");
    releasePrimitiveBuffer();
    traceFrameworkStep("shutdownFileSystem");
    shutdownFileSystem();
    // The pack heap is withdrawn after the file system has shut down, the reverse of the order at
    // start-up.
    setPackMemoryHeap(nullptr);
}

mgfx::CSoundDevice* getSoundDeviceEntry(int index) { return mgfx::getSoundDevice(index); }

}  // namespace vantor
