/*
 * Loads packages of models into four layers and keeps their characters placed, scaled and coloured
 * together. Loading turns each model and texture pair into a character, registers it with the
 * scene manager and appends it to three vectors that share one index: character, unscaled colour
 * and heap. Colour changes go to the stored colour first and reach the character multiplied by the
 * colour scale. Releasing a layer undoes the loading with those same indices, so the three vectors
 * must keep equal lengths.
 */
#include "scene/manager/model_layer_set.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/memory/memory_allocator.h"
#include "gfx/model/camera.h"
#include "gfx/model/model_object.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "scene/services/scene_queries.h"
#include "system/files/file_faults.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

bool layerSetValid(int layer) { return layer >= 0 && layer < VNModelLayerSet::kLayers; }

Vector4 layerSetScaled(const Vector4& color, const Vector4& scale) {
    return {color.x * scale.x, color.y * scale.y, color.z * scale.z, color.w * scale.w};
}

}  // namespace

VNModelLayerSet::VNModelLayerSet() {
    // Six is only reserved capacity; a layer may hold more characters.
    for (int i = 0; i < kLayers; ++i) {
        layerCharacters[i].reserve(6);
        layerColors[i].reserve(6);
        m_heaps[i].reserve(6);
    }
}

// Release calls removeObject through the stored scene manager pointer, so that manager must still
// exist here unless the layers were released before.
VNModelLayerSet::~VNModelLayerSet() { release(); }

void VNModelLayerSet::load(const char* prefix, const char* name0, const char* name1,
                           const char* name2, const char* name3, VNSceneManager* scene) {
    // Set before the layers load, because loadLayer takes the scene from it and registers the
    // characters with it.
    sceneManager = scene;
    loadLayer(0, prefix, name0);
    loadLayer(1, prefix, name1);
    loadLayer(2, prefix, name2);
    loadLayer(3, prefix, name3);
    // The alphas come after loading because they are stored per character and an empty layer keeps
    // none. Layers that were already loaded are reset by this too.
    setLayerAlpha(0, 1.0f);
    setLayerAlpha(1, 0.0f);
    setLayerAlpha(2, 0.0f);
    setLayerAlpha(3, 1.0f);
}

void VNModelLayerSet::loadLayer(int layer, const char* prefix, const char* name) {
    // A layer that holds a package is left alone, even if that package failed. It can be loaded
    // again only after releaseLayer.
    if (name == nullptr || !layerSetValid(layer) || layerPackages[layer] != nullptr) return;
    char path[256];
    std::snprintf(path, sizeof(path), "%s%s", prefix != nullptr ? prefix : "", name);
    VNResourceHandle* package = requestModelData(path, 1, -1);
    // Stored before the wait, so releaseLayer gives the package up even when loading stops early.
    layerPackages[layer] = package;
    if (package == nullptr) return;
    const int state = package->wait();
    if (sceneQuitting()) return;
    // A package that failed, or that brought no model, leaves its layer empty: it is named.
    bool modelMade = false;
    // Run only after the loop, when modelMade is final. It captures by reference and so sees the
    // result of every pair. The early returns on quitting skip the report.
    auto reportEmptyLayer = [&] {
        if (state == RESOURCE_FAILED || !modelMade)
            reportUnreadableFile("sky model package", (std::string("RES:") + path).c_str());
    };

    mgfx::CScene* scene = sceneManager != nullptr ? sceneManager->scene : nullptr;
    const std::vector<VNResourceHandle*>& items = package->subHandles();
    // Models sit at even positions with their textures right after them. With five items the third
    // character gets item 4 and no texture set.
    for (std::size_t i = 0; i < items.size(); i += 2) {
        VNResourceHandle* modelItem = items[i];
        VNResourceHandle* textureItem = i + 1 < items.size() ? items[i + 1] : nullptr;
        mgfx::IMemoryAllocator* heap = nullptr;
        VNCharacterBase* character = defaultHeapNew<VNCharacterBase>(heap);
        if (character == nullptr) continue;
        // Each item gets one more reference before it goes into the character's resource set. The
        // package's own reference is given up separately in releaseLayer.
        if (modelItem != nullptr) modelItem->addRef();
        if (textureItem != nullptr) textureItem->addRef();
        character->castsShadow = false;
        CharacterResourceSet set;
        set.models[0] = modelItem;
        set.textureSet = textureItem;
        character->createModelObject(set);
        if (character->model != nullptr) modelMade = true;
        character->update(scene);

        // Layer 3 gets 13 whatever the model brought. In the other layers 1 becomes 11, 3 becomes
        // 12 and anything else 10. The kind is read after the model is created and updated, and
        // replaced before the character is registered.
        if (layer == 3) {
            character->coordinatorKind = 13;
        } else if (character->coordinatorKind == 1) {
            character->coordinatorKind = 11;
        } else if (character->coordinatorKind == 3) {
            character->coordinatorKind = 12;
        } else {
            character->coordinatorKind = 10;
        }

        if (sceneQuitting()) {
            // Loading stops here; the character was never registered.
            defaultHeapDestroy(character, heap);
            return;
        }
        if (sceneManager != nullptr) sceneManager->addObject(character, 0);
        if ((character->renderFlags & (1u << 10)) != 0) {
            playCharacterMotion(*character, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
        }
        // The three vectors grow together, since later code uses one index for all of them.
        layerCharacters[layer].push_back(character);
        layerColors[layer].push_back({1.0f, 1.0f, 1.0f, 1.0f});
        m_heaps[layer].push_back(heap);
    }
    reportEmptyLayer();
}

void VNModelLayerSet::update(float) {
    // Only x and z follow the camera. With reference (10, 5, 0) and camera target (100, 20, -30)
    // the characters stand at (110, 5, -30).
    Vector4 target = referencePosition;
    if (followCamera && sceneManager != nullptr && sceneManager->camera != nullptr) {
        const mgfx::CCamera* camera = sceneManager->camera;
        target.x = referencePosition.x + camera->target[0];
        target.z = referencePosition.z + camera->target[2];
    }
    for (std::vector<VNCharacterBase*>& characters : layerCharacters) {
        for (VNCharacterBase* character : characters) {
            character->transforms[0].translation = target;
            character->moved = true;
            character->updateBounds();
            if (character->model != nullptr) character->model->updateBoneMatrices();
            character->worldDirty = true;
        }
    }
}

// The scale is written to the present characters and not kept, so characters loaded later need
// another call.
void VNModelLayerSet::setScale(const Vector4& scale) {
    for (std::vector<VNCharacterBase*>& characters : layerCharacters) {
        for (VNCharacterBase* character : characters) {
            character->transforms[0].scale[0] = scale.x;
            character->transforms[0].scale[1] = scale.y;
            character->transforms[0].scale[2] = scale.z;
            character->transforms[0].scale[3] = scale.w;
            character->moved = true;
        }
    }
}

// The layer index is not checked here; callers do that. A stored (1, 1, 1, 0.5) with scale (0.5,
// 0.5, 0.5, 1) is passed on as (0.5, 0.5, 0.5, 0.5).
void VNModelLayerSet::applyLayerColors(int layer) {
    std::vector<VNCharacterBase*>& characters = layerCharacters[layer];
    for (std::size_t i = 0; i < characters.size(); ++i) {
        characters[i]->setColor(layerSetScaled(layerColors[layer][i], colorScale));
    }
}

void VNModelLayerSet::setLayerAlpha(int layer, float alpha) {
    if (!layerSetValid(layer)) return;
    // The stored colour is the one before scaling: reading back the scaled colour would
    // apply the scale again on every change.
    for (Vector4& stored : layerColors[layer]) stored.w = alpha;
    applyLayerColors(layer);
}

void VNModelLayerSet::setLayerColor(int layer, float r, float g, float b, float) {
    if (!layerSetValid(layer)) return;
    // The stored alpha is carried over, so colour and alpha can be set in either order.
    for (Vector4& stored : layerColors[layer]) stored = {r, g, b, stored.w};
    applyLayerColors(layer);
}

float VNModelLayerSet::getLayerAlpha(int layer) const {
    if (!layerSetValid(layer) || layerCharacters[layer].empty()) return 0.0f;
    // Read from the character and not from layerColors, so the colour scale is already in it.
    return layerCharacters[layer].front()->color.w;
}

void VNModelLayerSet::setColorScale(const Vector4& scale) {
    colorScale = scale;
    for (int layer = 0; layer < kLayers; ++layer) applyLayerColors(layer);
}

void VNModelLayerSet::collectByPattern(const char* text, std::vector<VNCharacterBase*>& out) const {
    if (text == nullptr) return;
    struct LayerSetPattern {
        const char* text;
        std::uint32_t bit;
    };
    static const LayerSetPattern kLayerSetPatterns[] = {
        {"xN1_", 11}, {"xN2_", 12}, {"xV1_", 13}, {"xV2_", 14},
        {"xV3_", 15}, {"xV4_", 16}, {"xV5_", 17},
    };
    std::uint32_t mask = 0;
    // The order of this table decides, not the position in the text: "xV1_xN2_" matches "xN2_"
    // first and gives the mask 1 << 12.
    for (const LayerSetPattern& pattern : kLayerSetPatterns) {
        if (std::strstr(text, pattern.text) != nullptr) {
            mask = 1u << pattern.bit;
            break;
        }
    }
    if (mask == 0) return;
    for (const std::vector<VNCharacterBase*>& characters : layerCharacters) {
        for (VNCharacterBase* character : characters) {
            if ((character->renderFlags & mask) != 0) out.push_back(character);
        }
    }
}

// Each character leaves the scene manager before it is destroyed, and goes back to the heap it
// came from. Pointers handed out by collectByPattern are invalid afterwards. A second call finds
// empty vectors and a null package and does nothing.
void VNModelLayerSet::releaseLayer(int layer) {
    if (!layerSetValid(layer)) return;
    std::vector<VNCharacterBase*>& characters = layerCharacters[layer];
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (sceneManager != nullptr) sceneManager->removeObject(characters[i]);
        defaultHeapDestroy(characters[i], m_heaps[layer][i]);
    }
    characters.clear();
    layerColors[layer].clear();
    m_heaps[layer].clear();
    if (layerPackages[layer] != nullptr) {
        layerPackages[layer]->release();
        layerPackages[layer] = nullptr;
    }
}

void VNModelLayerSet::release() {
    for (int layer = 0; layer < kLayers; ++layer) releaseLayer(layer);
}

}  // namespace vantor
