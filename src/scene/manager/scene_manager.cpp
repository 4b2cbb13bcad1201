// The scene manager: construction and destruction, the render lists and the camera update.
#include "scene/manager/scene_manager.h"

#include <algorithm>
#include <cmath>

#include "app/memory/memory_allocator.h"
#include "gfx/model/camera.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "scene/coordinator/scene_coordinators.h"
#include "system/files/resource_service.h"

namespace vantor {

VNSceneManager::VNSceneManager() {
    auto* shadow = defaultHeapNew<VNSceneCoordinatorNormal>(m_coordinatorHeaps[kShadowSlot]);
    if (shadow != nullptr) shadow->flag = false;
    coordinators[kShadowSlot] = shadow;
}

VNSceneManager::~VNSceneManager() {
    auto releaseSlot = [this](std::uint32_t j) {
        defaultHeapDestroy(coordinators[j], m_coordinatorHeaps[j]);
        coordinators[j] = nullptr;
    };
    for (std::uint32_t j = 0; j < kKinds; ++j) {
        releaseSlot(j);
        releaseSlot(kLightMapSlots + j);
    }
    // The block starts workBufferUsed words before workBuffer.
    if (workBuffer != nullptr) allocatorDelete(workBuffer - workBufferUsed, heapForType(HEAP_MAIN));
    workBuffer = nullptr;
    workBufferUsed = 0;
    workBufferCapacity = 0;
    mgfx::safeRelease(scene);
    mgfx::safeRelease(sceneContext);
    releaseSlot(kShadowSlot);
    if (dummyLightMap != nullptr) dummyLightMap->release();
    dummyLightMap = nullptr;
}

void VNSceneManager::update(float value) {
    frameValue = value;
    if (camera == nullptr) return;
    for (float* point : {camera->eye, camera->target}) {
        for (int k = 0; k < 3; ++k) {
            if (std::isnan(point[k])) point[k] = 0.0f;
        }
    }
    if (camera->eye[0] == camera->target[0] && camera->eye[2] == camera->target[2]) {
        camera->eye[2] += 1.0f;
        camera->viewDirty = true;
        camera->update(true, true);
    }
    charaLight.refreshDirections(camera);
}

void VNSceneManager::addObject(VNCharacterBase* drawable, std::int32_t list) {
    if (list != 0 && list != 1) return;
    renderLists[list].push_back(drawable);
}

void VNSceneManager::removeObject(VNCharacterBase* drawable) {
    if (drawable == nullptr) return;
    for (std::vector<VNCharacterBase*>& list : renderLists) {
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
