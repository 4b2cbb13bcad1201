// Framework start-up and shut-down: the order of the steps, the services each step leaves
// running, and the failure paths.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/framework/engine_shadow_map.h"
#include "app/framework/framework_test_support.h"
#include "app/framework/locks.h"
#include "app/framework/now_loading.h"
#include "app/input/input.h"
#include "app/memory/cpu_info.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/world/collision_world.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/light_map.h"
#include "gfx/shader/shader_accessory.h"
#include "gfx/shader/shader_parameter_block.h"
#include "save/achievement/store_bridge.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/posteffect/render_targets.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "scene/services/engine_scene.h"
#include "scene/shader_list/shader_list.h"
#include "sound/bgm/bgm_channel_set.h"
#include "sound/se/sound_effect_player.h"
#include "sound/system/sound_system.h"
#include "sound/voice/voice_player_object.h"
#include "system/files/engine_files.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/mgfx/debug_log.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/failing_allocator.h"
#include "testing/height_field_writer.h"

namespace vantor::framework_test {
namespace {

using Steps = std::vector<std::string>;

// What the services looked like when the application's hooks ran.
struct Seen {
    bool fileLayerOnMain = false;
    bool resourceService = false;
    bool input = false;
    bool soundOnSoundHeap = false;
    bool soundObjects = false;  // the three engine sound objects on the system's device
    bool shaderList = false;
    // Stays -1 only in a snapshot that was never taken: look() stores 0 when there is no shadow
    // texture, so the two cases can be told apart.
    std::int32_t shadowWidth = -1;
    bool shadowMapperOnMain = false;  // the engine mapper, from the main allocator
    // Kept for its address alone: the test compares the pointers of two snapshots to see that the
    // same mapper lived from start to stop, and never reads through them after the release.
    const mgfx::CShadowMapper* shadowMapper = nullptr;
    // The engine's collision world: the library's one world, on the main allocator with the
    // engine's settings, and the resource service's collision loader carrying it.
    const mgfx::CCollisionWorld* collisionWorld = nullptr;
    bool collisionWorldAsEngine = false;  // the engine's, on the main allocator
    bool collisionWorldParallel = false;
    std::uint32_t collisionSpaceCapacity = 0;
    std::uint32_t collisionProxiesPerBlock = 0;
    const void* collisionLoaderWorld = nullptr;
    bool primitiveBuffer = false;
    bool prim2D = false;
    std::int32_t renderTargetHeight = 0;
    std::int32_t renderTargetWidth = 0;
    bool effectSystem = false;
    bool storeBridge = false;
    bool cpuInfo = false;
    bool deviceIsGlobal = false;
    bool stdOnUnaligned = false;
    bool postEffects = false;  // the system with its texture creator
};

// Takes a snapshot of the services inside each hook. The "app:" prefix separates the hook's own
// log entry from the framework's trace step of the same name, which is logged just before the hook
// is called.
class RecordingFramework : public VNFramework {
public:
    int onInitialize() override {
        StepLog::instance().add("app:onInitialize");
        atInitialize = look();
        return 0;
    }
    // Runs on the loading thread, so it reports through an atomic and adds no step to the log. A
    // step from here could land anywhere among those of the main thread and break the exact
    // comparison with kStartSteps.
    int onLoad() override {
        loadRan.store(true);
        return 0;
    }
    int onFinalize() override {
        StepLog::instance().add("app:onFinalize");
        atFinalize = look();
        return 0;
    }

    // Reads the state through getters and checks for null before following a pointer, because the
    // start-up test also calls it after finalize, when the services are gone. A missing service
    // then shows as false, 0 or null.
    Seen look() {
        Seen s;
        // The null check matters after shut-down: two null heaps would compare equal and pass for
        // a running file layer.
        s.fileLayerOnMain = getFileHeap() == getMainAllocator() && getFileHeap() != nullptr;
        s.resourceService = isResourceServiceRunning();
        s.input = getInputEnvelope() != nullptr;
        // The qualified call names the namespace's function, while the unqualified one is looked
        // up in the class first, so the sound system's allocator can be compared with the
        // framework's own.
        s.soundOnSoundHeap =
            isSoundSystemRunning() && vantor::getSoundAllocator() == getSoundAllocator();
        s.soundObjects = getSoundEffectPlayer().isInitialized() &&
                         getVoicePlayer().isInitialized() && getBgmChannelSet().hasDevice();
        s.shaderList = hasShaderList();
        const mgfx::CDX9Texture* shadowTexture = getEngineShadowTexture();
        s.shadowWidth = shadowTexture ? shadowTexture->m_record.width : 0;
        s.shadowMapper = getShadowMapper();
        // A count of 1 means a single owner, so the engine's release at shut-down is the one that
        // destroys the mapper.
        s.shadowMapperOnMain = s.shadowMapper != nullptr && getMainAllocator() != nullptr &&
                               s.shadowMapper->allocator() == getMainAllocator() &&
                               s.shadowMapper->getRefCount() == 1;
        const mgfx::CCollisionWorld* world = mgfx::getCollisionWorld();
        s.collisionWorld = world;
        // Holds only if the library's current world is the very object the engine acquired; a
        // world made by someone else would leave it false.
        s.collisionWorldAsEngine = world != nullptr && world == getEngineCollisionWorld() &&
                                   world->getAllocator() == getMainAllocator();
        s.collisionWorldParallel = world != nullptr && world->isParallel();
        s.collisionSpaceCapacity = world != nullptr ? world->spaceCapacity() : 0;
        s.collisionProxiesPerBlock = world != nullptr ? world->proxyPool().elementsPerBlock() : 0;
        s.collisionLoaderWorld = currentCollisionWorld();
        s.primitiveBuffer = hasPrimitiveBuffer();
        s.prim2D = getPrim2DVertexPool() != nullptr;
        // The height has a getter of its own, apart from the texture, so it is asked for only
        // while target 0 exists. The check after shut-down relies on getting 0 here.
        s.renderTargetHeight = getRenderTargetTexture(0) != nullptr ? getRenderTargetHeight() : 0;
        s.renderTargetWidth = getRenderTargetTexture(0) ? getRenderTargetTexture(0)->m_width : 0;
        s.effectSystem = isEffectSystemRunning();
        s.storeBridge = CSteamAchievements::instance() != nullptr;
        s.cpuInfo = getCpuInfo() != nullptr;
        s.deviceIsGlobal = getDevice() != nullptr && getGraphicsDevice() == getDevice();
        s.stdOnUnaligned = stdAllocator != nullptr && stdAllocator == getUnalignedAllocator();
        const mgfx::CPostEffectSystem* effects = mgfx::CPostEffectSystem::getInstance();
        // The cast gives null for a creator of another class as well as for a system without one,
        // so postEffects needs the system, the right kind of creator and its pool of 16.
        const auto* creator =
            effects != nullptr
                ? dynamic_cast<const mgfx::CPostEffectTextureCreator*>(effects->getTextureCreator())
                : nullptr;
        s.postEffects = creator != nullptr && creator->poolSize() == 16;
        return s;
    }

    Seen atInitialize;
    Seen atFinalize;
    // Written by the loading thread and read by the test's thread, hence atomic.
    std::atomic<bool> loadRan{false};
};

// Compared as a whole, so a step that is added, dropped or moved in the start-up must change here
// too. From "initFileSystem" on, the names are those traced by startEngineSubsystems, with
// "app:onInitialize" following "onInitialize" because a step is traced before it runs.
const Steps kStartSteps = {
    "allocatorCallBack", "window", "loadPcConfig", "createWindow", "createSystem",
    "createAllocators", "createGraphicsDevice", "setupHeaps", "createDevice", "createLocks",
    "setupGraphicsDefaults",
    // the accessory creators and the light-map parameter, in order
    "registerBillboardAccessories", "registerTextureAnimationAccessories",
    "registerToneMapAccessory", "registerAmbientOcclusionAccessory", "registerEmissiveAccessory",
    "registerPatternMapAccessory", "createLightMapParameter", "registerLightMapAccessory",
    "registerProductAccessories", "initFileSystem", "startResourceService", "initInput",
    "initSoundSystem", "initShaderList", "initTaskLists", "createEngineShadowMap",
    "acquireEngineCollisionWorld", "createPrimitiveBuffer", "createPrim2DVertexPool",
    "createRenderTargets", "initializeEffectSystem", "createStoreBridge", "createCpuInfo",
    "onInitialize", "app:onInitialize", "startLoadingThread"};

// Not an exact mirror of the start. The graphics defaults go right after the wait for the load
// step, the application's hook runs while most services are still up, and the collision world
// outlives the resource service that loads with it.
const Steps kStopSteps = {"waitLoaded",
                          "releaseGraphicsDefaults",
                          "shutdownTaskLists",
                          "onFinalize",
                          "app:onFinalize",
                          "destroyCpuInfo",
                          "shutdownStoreApi",
                          "stopNowLoading",
                          "releaseRenderTargets",
                          "finalizeEffectSystem",
                          "destroyPrim2DVertexPool",
                          "releaseEngineShadowMap",
                          "releaseShaderList",
                          "finalizeSoundSystem",
                          "shutdownInput",
                          "shutdownResourceService",
                          "releaseEngineCollisionWorld",
                          "releasePrimitiveBuffer",
                          "shutdownFileSystem",
                          "releaseLocks",
                          "releaseDevice",
                          "releaseHeaps",
                          "destroyAllocators",
                          "releaseSystem",
                          "releaseWindow"};

// The creators of the graphics set-up's registration steps (kStartSteps gives their order), and
// those it leaves out.
const char* const kRegisteredCreators[] = {
    "Billboard",
    "BillboardShadow",
    "TexAnimationColor0",
    "TexAnimationColor1",
    "TexAnimationColor2",
    "TexAnimationColor3",
    "TexAnimationNormalMap",
    "TexAnimationShader0",
    "TexAnimationShader1",
    "TexAnimationShader2",
    "TexAnimationShader3",
    "TexAnimationEmissiveMap",
    "TexAnimationGlossinessMap",
    "TexAnimationOcclusionMap",
    "ToneMap",
    "AmbientOcc",
    "EmiMap",
    "PatternMap",
    "LightMap",
    "cvMaskConstant",
    "cvHighLight",
    "cvDoubleMask",
};
const char* const kUnregisteredCreators[] = {"Dir", "BlendColor", "TexAnimationAll"};

// Walks the library's linked list of creators and compares the text of the names, not their
// addresses, so equal literals from different modules still match.
bool isRegistered(const char* name) {
    for (mgfx::CShaderAccessoryCreator* c = mgfx::accessoryCreatorHead(); c; c = c->next()) {
        if (std::string(c->name()) == name) return true;
    }
    return false;
}

// What the graphics set-up leaves: every creator of its steps registered, and exactly the
// framework's light-map values current (one reference here, one kept by the set-up).
void expectGraphicsDefaults() {
    for (const char* name : kRegisteredCreators) EXPECT_TRUE(isRegistered(name)) << name;
    for (const char* name : kUnregisteredCreators) EXPECT_FALSE(isRegistered(name)) << name;

    const mgfx::CLightMapParameter* p = getShaderConstantTable();
    // An ASSERT in a helper leaves only the helper, not the test that called it. It is needed here
    // because the lines below read through the pointer.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getRefCount(), 2);
    EXPECT_EQ(mgfx::liveLightMapParameters(), 1u);
    // Turns a vector into a list of floats, which the test library can compare and print when a
    // value differs.
    const auto values = [](const Vector4& v) { return std::vector<float>{v.x, v.y, v.z, v.w}; };
    const std::vector<float> black = {0, 0, 0, 1};
    const std::vector<float> white = {1, 1, 1, 1};
    // Scaler 3 is the one white diffuse entry; the others are black with a w of 1, so comparing
    // all four components also checks that w is not cleared.
    for (std::uint32_t i = 0; i < mgfx::CLightMapParameter::kDiffuseScalers; ++i)
        EXPECT_EQ(values(p->diffuseScaler(i)), i == 3 ? white : black) << "diffuse " << i;
    EXPECT_EQ(values(p->specularScaler(0)), white);
    EXPECT_EQ(values(p->specularScaler(1)), black);
    EXPECT_EQ(values(p->specularScaler(2)), black);
    EXPECT_EQ(values(p->shadowScaler()), white);
    // Applied with (false, false) before the values were set: the block shows the defaults.
    const mgfx::CShaderParameterBlock* block = mgfx::existingLightMapBlock();
    ASSERT_NE(block, nullptr);
    // The block and the parameter disagree on purpose. Diffuse 2 is black in the parameter but 1
    // in the block, and diffuse 3 is white in the parameter but 0 in the block. Applying the
    // parameter after its values were set would turn these round.
    EXPECT_EQ(block->slot(mgfx::LM_DIFFUSE0 + 2)->value.f[0], 1.0f);
    EXPECT_EQ(block->slot(mgfx::LM_DIFFUSE0 + 3)->value.f[0], 0.0f);
    EXPECT_EQ(block->slot(mgfx::LM_SHADOW)->value.f[0], 0.0f);
}

using FrameworkStartUp = FrameworkFixture;

TEST_F(FrameworkStartUp, RenderTargetsTakeTheScreenTypeOfTheSettingsFile) {
    struct Case {
        std::int32_t type, width, height;
    };
    // Type 9 lies outside the known range of 0 to 4 and must get the same size as type 0.
    const Case cases[] = {{0, 1280, 720},  {1, 1600, 900},  {2, 1920, 1080},
                          {3, 2560, 1440}, {4, 3840, 2160}, {9, 1280, 720}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The file has to be written before initialize, which reads the configuration in its
        // "loadPcConfig" step; a later change would not reach the render targets of this run.
        writeSettings("[APP]\nScreenType=" + std::to_string(c.type) + "\nShadowType=0\n");
        RecordingFramework framework;
        prepare(framework);
        ASSERT_EQ(framework.initialize(0, 0), 0);
        EXPECT_EQ(framework.atInitialize.renderTargetWidth, c.width);
        EXPECT_EQ(framework.atInitialize.renderTargetHeight, c.height);
        framework.finalize();
        // Each case must leave no target behind, or the next one could pass or fail on the size of
        // the one before.
        EXPECT_EQ(getRenderTargetTexture(0), nullptr);
        // Empties the shared step log, so that the steps of one case do not pile up into the next.
        StepLog::instance().take();
    }
}

TEST_F(FrameworkStartUp, StartsEveryServiceInOrderAndStopsThemInReverse) {
    RecordingFramework framework;
    prepare(framework);
    // Room for the sound objects' blocks and players, and for the collision world's first
    // block of 32768 proxies.
    HeapSizes sizes = smallHeapSizes();
    // 8 << 20 is 8388608 bytes (8 MiB) and the main heap's 16 << 20 is 16777216 (16 MiB). The
    // sizes must be set before initialize, which makes the heaps.
    sizes.sound = 8 << 20;
    sizes.main = 16 << 20;
    framework.setHeapSizes(sizes);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    // Taking the steps also clears the log, so the comparison with kStopSteps further down sees
    // nothing of the start-up.
    EXPECT_EQ(StepLog::instance().take(), kStartSteps);

    const Seen& up = framework.atInitialize;
    EXPECT_TRUE(up.fileLayerOnMain);
    EXPECT_TRUE(up.resourceService);
    EXPECT_TRUE(up.input);
    EXPECT_TRUE(up.soundOnSoundHeap);
    EXPECT_TRUE(up.soundObjects);
    EXPECT_TRUE(up.shaderList);
    EXPECT_EQ(up.shadowWidth, 2048);  // no settings file: shadow type 2
    EXPECT_TRUE(up.shadowMapperOnMain);
    EXPECT_TRUE(up.collisionWorldAsEngine);
    EXPECT_TRUE(up.collisionWorldParallel);
    EXPECT_EQ(up.collisionProxiesPerBlock, 32768u);
    EXPECT_EQ(up.collisionSpaceCapacity, 1u);
    // Loads must build their collision data in the same world that the scene queries, so the
    // loader's pointer has to equal the library's current world.
    EXPECT_EQ(up.collisionLoaderWorld, up.collisionWorld);
    EXPECT_TRUE(up.primitiveBuffer);
    EXPECT_TRUE(up.prim2D);
    EXPECT_EQ(up.renderTargetHeight, 720);
    EXPECT_TRUE(up.effectSystem);
    EXPECT_TRUE(up.storeBridge);
    EXPECT_TRUE(up.cpuInfo);
    EXPECT_TRUE(up.deviceIsGlobal);
    EXPECT_TRUE(up.stdOnUnaligned);
    EXPECT_TRUE(up.postEffects);

    // The sound area asks the framework's quit flag.
    while (framework.loaded.load() == 0) std::this_thread::yield();
    EXPECT_FALSE(isSoundQuitRequested());
    // The sound area reads this flag through the quit query installed at start-up. The load step
    // has already finished here, so raising the flag for a moment cannot disturb it.
    framework.exitRequested.store(1);
    EXPECT_TRUE(isSoundQuitRequested());
    // Lowered again so that the shut-down below starts from the normal state and not from a
    // requested exit.
    framework.exitRequested.store(0);

    // The shader kinds of the classes that exist have their creation callbacks.
    EXPECT_NE(getShaderCreateCallback(SHADER_KIND_STANDARD), nullptr);
    EXPECT_NE(getShaderCreateCallback(SHADER_KIND_SHADOW_MAP), nullptr);
    EXPECT_NE(getShaderCreateCallback(SHADER_KIND_MGFX_EFFECT), nullptr);
    // Terrains load through the resource service, and their height fields through the
    // collision library's reader.
    EXPECT_NE(getTerrainLoader(), nullptr);
    const mgfx::TerrainHeightFieldReader reader = mgfx::CTerrain::heightFieldReader();
    ASSERT_NE(reader, nullptr);
    {
        // Two cells along x need three samples in a row, so the six heights form the rows 0 1 2
        // and 3 4 5. The far corner at (2, 1) is therefore 5, the value checked below.
        z64test::HeightFieldSource source;
        source.cellsX = 2;
        source.heights = {0, 1, 2, 3, 4, 5};
        const std::vector<std::uint8_t> file = z64test::heightFieldFile(source);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
        z64test::FailingAllocator heightFieldAllocator;
        mgfx::CCollisionHeightFieldData* field = reader(&stream, &heightFieldAllocator);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->cellsX(), 2);
        EXPECT_NEAR(field->heightAt(2.0f, 1.0f), 5.0f, 1e-5f);
        field->release();
        // The field was made from this allocator alone, so a live count of 0 after its release
        // shows that all of its blocks came back. The release has to come before the allocator
        // goes out of scope.
        EXPECT_EQ(heightFieldAllocator.live(), 0);
    }

    // Must run before finalize, which drops the light-map parameter and its block.
    expectGraphicsDefaults();

    EXPECT_EQ(framework.finalize(), 0);
    EXPECT_TRUE(framework.loadRan.load());
    EXPECT_EQ(framework.loaded.load(), 1);
    EXPECT_EQ(StepLog::instance().take(), kStopSteps);

    // The application's finalise still sees the services the task lists do not own.
    const Seen& down = framework.atFinalize;
    EXPECT_TRUE(down.cpuInfo);
    EXPECT_TRUE(down.storeBridge);
    EXPECT_TRUE(down.fileLayerOnMain);
    EXPECT_TRUE(down.resourceService);
    EXPECT_NE(down.renderTargetHeight, 0);
    EXPECT_TRUE(down.postEffects);
    EXPECT_TRUE(down.soundOnSoundHeap) << "the sound system stops after the application";
    EXPECT_TRUE(down.soundObjects);
    EXPECT_TRUE(down.shadowMapperOnMain);
    // The same address in both hooks shows that the mapper was not released and made again in
    // between.
    EXPECT_EQ(down.shadowMapper, up.shadowMapper);
    EXPECT_TRUE(down.collisionWorldAsEngine);
    EXPECT_EQ(down.collisionWorld, up.collisionWorld);

    // Everything is gone afterwards.
    const Seen after = framework.look();
    EXPECT_FALSE(after.resourceService || after.input || after.shaderList || after.prim2D ||
                 after.effectSystem || after.storeBridge || after.cpuInfo ||
                 after.primitiveBuffer || after.renderTargetHeight != 0 || after.shadowWidth != 0 ||
                 after.shadowMapper != nullptr || isSoundSystemRunning() || after.soundObjects);
    EXPECT_EQ(after.collisionWorld, nullptr);
    EXPECT_EQ(getEngineCollisionWorld(), nullptr);
    EXPECT_EQ(getCollisionLoader(), nullptr);
    EXPECT_EQ(getShaderConstantTable(), nullptr);
    EXPECT_EQ(mgfx::liveLightMapParameters(), 0u);
    EXPECT_EQ(mgfx::existingLightMapBlock(), nullptr);
    EXPECT_EQ(mgfx::CPostEffectSystem::getInstance(), nullptr);
    EXPECT_EQ(getGraphicsDevice(), nullptr);
    EXPECT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(stdAllocator, nullptr);
    EXPECT_EQ(framework.getWindow(), nullptr);

    // The height-field reader stays for the whole run.
    EXPECT_EQ(mgfx::CTerrain::heightFieldReader(), reader);

    // A second finalize does nothing more.
    EXPECT_EQ(framework.finalize(), 0);
    // The first finalize cleared what the other steps test for; the window step is traced each
    // time, with or without a window.
    EXPECT_EQ(StepLog::instance().take(), (Steps{"releaseWindow"}));
}

TEST_F(FrameworkStartUp, NoDeviceInAnyTrialAnswersFiveAndFinalizeIsSafe) {
    RecordingFramework framework;
    prepare(framework);
    // Six failures in a row use up every trial. With three, as in the next test, the fourth trial
    // still gets a device.
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 6);
    EXPECT_EQ(framework.initialize(0, 0), 5);
    const Steps steps = StepLog::instance().take();
    EXPECT_EQ(steps.back(), "createDevice");  // nothing after the trials
    EXPECT_EQ(framework.getDevice(), nullptr);
    EXPECT_EQ(mgfx::CDX9GraphicsDevice::instance(), nullptr);  // the device object was released

    EXPECT_EQ(framework.finalize(), 0);  // no loading thread to wait for
    // Only what the start-up had reached is taken down: no wait for a load, no engine services, no
    // locks and no device, since "createDevice" was the last step.
    EXPECT_EQ(StepLog::instance().take(),
              (Steps{"releaseHeaps", "destroyAllocators", "releaseSystem", "releaseWindow"}));
    EXPECT_FALSE(framework.loadRan.load());
    EXPECT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(stdAllocator, nullptr);
    EXPECT_EQ(heapForType(HEAP_MAIN), nullptr);
    EXPECT_EQ(framework.finalize(), 0);
}

TEST_F(FrameworkStartUp, AFourthTrialRunsWithoutMultisampling) {
    RecordingFramework framework;
    prepare(framework);
    // The first three device creations fail and the fourth goes through, so initialize still
    // answers 0.
    factory->script().failNext(d3d9::Op::CreateDevice, d3d9::D3DERR_NOTAVAILABLE, 3);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    // After the fallback the two settings differ: the framework keeps the 3 it asked for, while
    // the device reports the 9 it was really made with.
    EXPECT_EQ(framework.displaySetting().modeWord, 3);
    EXPECT_EQ(framework.getDevice()->getDisplaySetting().modeWord, 9);
    framework.finalize();
}

TEST_F(FrameworkStartUp, AHeapBlockThatCannotBeHadAnswersOne) {
    RecordingFramework framework;
    prepare(framework);
    HeapSizes sizes = smallHeapSizes();
    // 2 to the power 46 bytes is 64 TiB, more than the block allocation can deliver. The operand
    // is a size_t because shifting a 32-bit int that far is undefined.
    sizes.main = std::size_t{1} << 46;
    framework.setHeapSizes(sizes);
    EXPECT_EQ(framework.initialize(0, 0), 1);
    // The heaps are set up before the device is created, so a failure there ends the start-up with
    // no device to release.
    EXPECT_EQ(framework.getDevice(), nullptr);
    EXPECT_EQ(framework.finalize(), 0);
    EXPECT_EQ(mgfx::getSystem(), nullptr);
    EXPECT_EQ(framework.getWindow(), nullptr);
}

TEST_F(FrameworkStartUp, FinalizeWaitsForALoadStepThatIsStillRunning) {
    class SlowLoad : public RecordingFramework {
    public:
        // Holds the loading thread until the test raises the flag, then runs the base version so
        // that loadRan is still set.
        int onLoad() override {
            while (!release.load()) win32::Sleep(1);
            return RecordingFramework::onLoad();
        }
        std::atomic<bool> release{false};
    };
    SlowLoad framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    // The load step is held; finalize on another thread must not get past its wait.
    std::atomic<bool> done{false};
    // finalize blocks until the load step is done, and this thread is the one that lets it finish,
    // so calling finalize here directly would deadlock.
    std::thread finalizer([&] {
        framework.finalize();
        done.store(true);
    });
    bool waiting = false;
    while (!waiting) {
        // take() empties the log, so each round sees only new steps, and |= keeps a match once
        // found. The name is logged just before the wait begins, which means the finalizer has
        // reached it.
        for (const std::string& step : StepLog::instance().take()) waiting |= step == "waitLoaded";
        std::this_thread::yield();
    }
    // Gives the finalizer up to 1000 chances to slip past the wait. A slow machine can make this
    // miss an error, but cannot make a correct finalize fail.
    for (int i = 0; i < 1000 && !done.load(); ++i) std::this_thread::yield();
    EXPECT_FALSE(done.load());
    EXPECT_EQ(framework.loaded.load(), 0);
    // Has to come before the join: the finalizer waits for the load step, and the load step waits
    // for this flag.
    framework.release.store(true);
    finalizer.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(framework.loadRan.load());
}

TEST_F(FrameworkStartUp, JoinLoadingThreadWaitsForLoaded) {
    RecordingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    while (framework.loaded.load() == 0) std::this_thread::yield();
    // The thread object outlives its work: loaded is already 1 here, yet the handle stays until
    // joinLoadingThread gives it up. finalize must then cope with there being no thread.
    ASSERT_NE(framework.getLoadingThread(), nullptr);
    framework.joinLoadingThread();
    EXPECT_EQ(framework.getLoadingThread(), nullptr);
    framework.finalize();
}

TEST_F(FrameworkStartUp, CaptureCopiesTheBackBufferBottomRowFirst) {
    RecordingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    d3d9::IDirect3DDevice9* d3d = framework.getDevice()->getD3DDevice();
    const std::uint32_t width = 1280;
    const std::uint32_t height = 720;
    // Blue everywhere, then the top row 0x112233.
    ASSERT_EQ(d3d->Clear(0, nullptr, 1, 0xFF0000FFu, 1.0f, 0), d3d9::D3D_OK);
    // Clear without rectangles covers the current viewport, so shrinking it to one row limits the
    // second colour to the top line of the picture.
    d3d9::D3DVIEWPORT9 top{0, 0, width, 1, 0.0f, 1.0f};
    ASSERT_EQ(d3d->SetViewport(&top), d3d9::D3D_OK);
    ASSERT_EQ(d3d->Clear(0, nullptr, 1, 0xFF112233u, 1.0f, 0), d3d9::D3D_OK);

    // Three bytes for each pixel make 1280 * 720 * 3 = 2764800 bytes. The filler 0xEE occurs in
    // neither colour, so a byte the capture skipped would show up.
    std::vector<std::uint8_t> buffer(width * height * 3, 0xEE);
    ASSERT_TRUE(framework.captureBackBuffer(buffer.data()));
    EXPECT_EQ(buffer[0], 0x00);  // bottom row first: blue
    EXPECT_EQ(buffer[2], 0xFF);
    // 719 * 1280 * 3 = 2760960 is the offset of the last row in the buffer. The bytes of 0x112233
    // follow there as 11, 22, 33, so a pixel is stored red, green, blue.
    const std::size_t last = (height - 1) * width * 3;  // the top row comes last
    EXPECT_EQ(buffer[last + 0], 0x11);
    EXPECT_EQ(buffer[last + 1], 0x22);
    EXPECT_EQ(buffer[last + 2], 0x33);
    EXPECT_EQ(buffer[buffer.size() - 1], 0x33);

    // A back buffer that cannot be locked must give false, and so must a capture after finalize,
    // when there is no device left.
    factory->script().failNext(d3d9::Op::Lock);
    EXPECT_FALSE(framework.captureBackBuffer(buffer.data()));
    framework.finalize();
    EXPECT_FALSE(framework.captureBackBuffer(buffer.data()));
}

TEST_F(FrameworkStartUp, SetsTheDebugLogMask) {
    const std::uint32_t saved = mgfx::getDebugLogMask();
    // Cleared first, so that the value found after initialize can only have been set by it. The
    // mask belongs to the whole process, hence the saved copy put back at the end.
    mgfx::setDebugLogMask(0);
    RecordingFramework framework;
    prepare(framework);
    EXPECT_EQ(framework.initialize(0, 0), 0);
    EXPECT_EQ(mgfx::getDebugLogMask(), 0xC3006u);
    framework.finalize();
    mgfx::setDebugLogMask(saved);
}

TEST_F(FrameworkStartUp, AllocationFailuresReachTheCallBack) {
    RecordingFramework framework;
    prepare(framework);
    ASSERT_EQ(framework.initialize(0, 0), 0);
    MemoryAllocatorCallBack& callBack = getMemoryAllocatorCallBack();
    // The callback is one global for the whole process and earlier tests may have counted
    // failures, so the test looks at the difference and not at the total.
    const std::uint32_t before = callBack.failureCount();
    const mgfx::S_ALLOCATION_INFO info{45, 3};
    // 2 to the power 40 bytes (1 TiB) is far beyond the heap. The allocator answers null, and the
    // size, tag 45 and flags 3 must all arrive in the callback's record.
    EXPECT_EQ(framework.getSystem()->getAllocator()->allocate(std::size_t{1} << 40, &info),
              nullptr);
    EXPECT_EQ(callBack.failureCount(), before + 1);
    EXPECT_EQ(callBack.lastFailure().size, std::size_t{1} << 40);
    EXPECT_EQ(callBack.lastFailure().info.tag, 45);
    EXPECT_EQ(callBack.lastFailure().info.flags, 3);
    framework.finalize();
}

}  // namespace
}  // namespace vantor::framework_test
