// The scene manager: construction and destruction, the render lists and the camera update.
#include "scene/manager/scene_manager.h"

#include <algorithm>
#include <cmath>

#include "app/memory/memory_allocator.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/scene/primset.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/services/shadow_map.h"
#include "scene/coordinator/scene_coordinators.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {

VNSceneManager::VNSceneManager() {
    auto* shadow = defaultHeapNew<VNSceneCoordinatorNormal>(m_coordinatorHeaps[kShadowSlot]);
    // Cleared for the shadow-caster slot alone; makeCoordinator does not touch the flag of the
    // Normal coordinators in slots 10 and 13.
    if (shadow != nullptr) shadow->flag = false;
    coordinators[kShadowSlot] = shadow;
}

VNSceneManager::~VNSceneManager() {
    auto releaseSlot = [this](std::uint32_t j) {
        defaultHeapDestroy(coordinators[j], m_coordinatorHeaps[j]);
        coordinators[j] = nullptr;
    };
    // One pass covers slots 0..13 and 14..27. Slot 28 waits until the scene and its context are
    // gone.
    for (std::uint32_t j = 0; j < kKinds; ++j) {
        releaseSlot(j);
        releaseSlot(kLightMapSlots + j);
    }
    // The block starts workBufferUsed words before workBuffer.
    if (workBuffer != nullptr) allocatorDelete(workBuffer - workBufferUsed, heapForType(HEAP_MAIN));
    workBuffer = nullptr;
    workBufferUsed = 0;
    workBufferCapacity = 0;
    // The scene may still point at m_shadowListener. That is a member, so it outlives this body
    // and the pointer stays valid during the release.
    mgfx::safeRelease(scene);
    mgfx::safeRelease(sceneContext);
    releaseSlot(kShadowSlot);
    if (dummyLightMap != nullptr) dummyLightMap->release();
    dummyLightMap = nullptr;
}

namespace {

constexpr std::uint32_t kSceneBuckets = 128;
constexpr std::uint32_t kSceneContextCapacity = 0x8082;  // 2 directional, 8 point, ambient
constexpr std::size_t kSceneRenderListReserve = 1024;
constexpr std::size_t kSceneCasterBoundsBytes = 768;
constexpr mgfx::S_ALLOCATION_INFO kSceneWorkBufferInfo{mgfx::ALLOC_TAG_NEW, 0};
constexpr const char* kSceneDummyLightMap = "Shader/texture/lm_dummy_white.v9t";

}  // namespace

template <class Coordinator>
void VNSceneManager::makeCoordinator(std::uint32_t slot, std::uint32_t capacity) {
    // Overwrites the slot without destroying what was there, so the slot must be empty. The heap
    // stored beside it is what the destructor hands to defaultHeapDestroy.
    auto* coordinator = defaultHeapNew<Coordinator>(m_coordinatorHeaps[slot]);
    coordinators[slot] = coordinator;
    if (coordinator != nullptr) {
        // The same capacity is passed twice; the shadow coordinator is the one that gets two
        // different values in setup.
        coordinator->init(heapForType(HEAP_MAIN), kSceneBuckets, capacity, capacity);
    }
}

void VNSceneManager::setup(mgfx::CCamera* sceneCamera, std::int32_t capacity) {
    camera = sceneCamera;
    mgfx::IMemoryAllocator* mainHeap = heapForType(HEAP_MAIN);

    scene = mgfx::createScene(mgfx::CDX9GraphicsDevice::instance(), mainHeap);
    if (scene != nullptr) {
        registerShaderListWithScene(*scene);
        // The engine's shadow mapper hears when the scene begins and ends.
        if (mgfx::CShadowMapper* mapper = getShadowMapper()) {
            m_shadowListener.setMapper(mapper);
            scene->setListener(&m_shadowListener);
        }
    }

    for (std::vector<VNCharacterBase*>& list : renderLists) {
        // Room for 1024 drawables up front, so the vectors do not reallocate while they fill. It
        // is not a limit.
        if (list.capacity() < kSceneRenderListReserve) list.reserve(kSceneRenderListReserve);
    }

    sceneContext = mgfx::createSceneContext(kSceneContextCapacity, mainHeap);
    // A negative capacity counts as 0. The block is then still 16 + 32 = 48 bytes, or 12 words,
    // enough for the two header words written below.
    const std::int32_t records = std::max<std::int32_t>(capacity, 0);
    recordCapacity = records;
    shadowCasterCapacity = records;
    const std::size_t casterBytes =
        (static_cast<std::size_t>(records) * kSceneCasterBoundsBytes + 16 + 3) & ~std::size_t{3};
    const std::size_t bytes =
        static_cast<std::size_t>(records) * sizeof(mgfx::S_SG_MODEL_RECORD) + 32 + casterBytes;
    auto* block =
        mainHeap != nullptr
            ? static_cast<std::uint32_t*>(allocatorNew(bytes, mainHeap, &kSceneWorkBufferInfo))
            : nullptr;
    if (block != nullptr) {
        block[0] = 0;
        block[1] = 0;
        // Keeps the rule that workBuffer - workBufferUsed is the start of the block. The
        // destructor frees by that difference, so the pointer and the count have to move together.
        workBuffer = block + 1;
        workBufferUsed = 1;
        // The capacity is in 32-bit words and counts from the start of the block, including the
        // word already used.
        workBufferCapacity = static_cast<std::uint32_t>(bytes / 4);
    } else {
        workBuffer = nullptr;
        workBufferUsed = 0;
        workBufferCapacity = 0;
    }

    lightList.bindContext(sceneContext);

    auto* shadow = static_cast<VNSceneCoordinatorNormal*>(coordinators[kShadowSlot]);
    if (shadow != nullptr) {
        // Made by the constructor but sized here, because the record capacity is not known
        // earlier.
        shadow->init(mainHeap, kSceneBuckets, 1024, static_cast<std::uint32_t>(records));
    }

    makeCoordinator<VNSceneCoordinatorOpaqueLM>(14, 1024);
    makeCoordinator<VNSceneCoordinatorAlphaTestLM>(15, 512);
    makeCoordinator<VNSceneCoordinatorTransparentLM>(16, 128);
    makeCoordinator<VNSceneCoordinatorAlphaAddLM>(17, 64);
    makeCoordinator<VNSceneCoordinatorAlphaSubLM>(18, 32);
    for (std::uint32_t j = 19; j < kShadowSlot; ++j) coordinators[j] = nullptr;
    // Slots 0..4 and 5..9 repeat the same five coordinator types with different capacities, so a
    // change to one group does not reach the other.
    makeCoordinator<VNSceneCoordinatorOpaque>(0, 64);
    makeCoordinator<VNSceneCoordinatorAlphaTest>(1, 64);
    makeCoordinator<VNSceneCoordinatorTransparent>(2, 64);
    makeCoordinator<VNSceneCoordinatorAlphaAdd>(3, 64);
    makeCoordinator<VNSceneCoordinatorAlphaSub>(4, 32);
    makeCoordinator<VNSceneCoordinatorOpaque>(5, 1024);
    makeCoordinator<VNSceneCoordinatorAlphaTest>(6, 1024);
    makeCoordinator<VNSceneCoordinatorTransparent>(7, 128);
    makeCoordinator<VNSceneCoordinatorAlphaAdd>(8, 64);
    makeCoordinator<VNSceneCoordinatorAlphaSub>(9, 32);
    makeCoordinator<VNSceneCoordinatorNormal>(10, 32);
    makeCoordinator<VNSceneCoordinatorAlphaTest>(11, 32);
    makeCoordinator<VNSceneCoordinatorAlphaAdd>(12, 32);
    makeCoordinator<VNSceneCoordinatorNormal>(13, 32);

    charaLight.setup();

    dummyLightMap = requestTexture(kSceneDummyLightMap, 0);
    // Blocks until the request has finished, so setup does not return while the texture is still
    // loading.
    if (dummyLightMap != nullptr) dummyLightMap->wait();
}

void VNSceneManager::update(float value) {
    frameValue = value;
    if (camera == nullptr) return;
    // NaN compares unequal to everything, itself included, so it has to be cleared before the
    // equality test below can work.
    for (float* point : {camera->eye, camera->target}) {
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(point[k])) point[k] = 0.0f;
        }
    }
    // With y as the up axis, a vertical view leaves a look-at matrix without a sideways direction.
    // Height is not compared, so an eye below the target counts too: eye (3, 10, 7) over target
    // (3, 0, 7) moves to z = 8.
    if (camera->eye[0] == camera->target[0] && camera->eye[2] == camera->target[2]) {
        camera->eye[2] += 1.0f;
        camera->viewDirty = true;
        camera->update(true, true);
    }
    // Runs after the correction, so the light directions are taken from the adjusted eye.
    charaLight.refreshDirections(camera);
}

void VNSceneManager::addObject(VNCharacterBase* drawable, std::int32_t list) {
    if (list != 0 && list != 1) return;
    renderLists[list].push_back(drawable);
}

void VNSceneManager::removeObject(VNCharacterBase* drawable) {
    if (drawable == nullptr) return;
    for (std::vector<VNCharacterBase*>& list : renderLists) {
        // Compares addresses and never reads the drawable. One call removes one entry, so a
        // drawable added twice needs two calls; erase keeps the order of the rest.
        const auto it = std::find(list.begin(), list.end(), drawable);
        if (it != list.end()) {
            list.erase(it);
            return;
        }
    }
}

void VNSceneManager::setPostEffectManager(VNPostEffectManager* manager) {
    if (manager != nullptr) postEffectManager = manager;
}

}  // namespace vantor
