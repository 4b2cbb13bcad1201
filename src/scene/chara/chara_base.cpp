// The character: construction, set-up from its resource handles, the per-update work, the
// per-frame bones and world matrix, and the release of everything it took.
#include "scene/chara/chara_base.h"

#include <cstddef>
#include <cstdlib>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/model_object.h"
#include "gfx/model/shape_data.h"
#include "gfx/scene/scene.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Turns a set of resource handles into drawable model objects, then keeps their bones and world
// matrices current until everything is given back. createModelObject stores the handles, and
// update waits for them and builds the models, parts, bone buffer and material copies until it
// sets active; after that it rebinds shaders and poses the bones. update and updateBones raise
// worldDirty, which updateWorldMatrix clears while it pulls the parent's matrix up to date first.
// releaseResources undoes the set-up, taking the models off their data before the handles and
// memory behind them go.
constexpr mgfx::S_ALLOCATION_INFO kCharaBoneBufferInfo{mgfx::ALLOC_TAG_NEW, 0};

// Every block the character allocates starts with the heap it came from (null: the C
// runtime), so that it goes back there whatever heaps are registered by then.
struct alignas(16) CharaBlockHead {
    mgfx::IMemoryAllocator* heap;
};
// The pointer alone is smaller than this; the alignment pads it to 16, so the address just past
// the head is still 16-byte aligned for the caller.
static_assert(sizeof(CharaBlockHead) == 16);

// Returns the address behind the head, so a block from here must go back through charaBlockFree.
// With a null heap the C runtime is used if runtimeFallback is set; otherwise the result is null.
void* charaBlockAllocate(mgfx::IMemoryAllocator* heap, std::size_t bytes,
                         const mgfx::S_ALLOCATION_INFO& info, bool runtimeFallback) {
    // Head plus payload, rounded up to a multiple of 16 as aligned_alloc requires: 20 bytes give
    // 16 + 20 + 15 = 51, cut down to 48.
    const std::size_t total = (sizeof(CharaBlockHead) + bytes + 15) & ~std::size_t{15};
    void* memory = nullptr;
    if (heap != nullptr) {
        memory = allocatorNewAligned(total, heap, 16, &info);
    } else if (runtimeFallback) {
        memory = std::aligned_alloc(16, total);
    }
    if (memory == nullptr) return nullptr;
    auto* head = static_cast<CharaBlockHead*>(memory);
    head->heap = heap;
    return head + 1;
}

// Steps back over the head to reach the real start of the block and returns it to the heap
// recorded there. Null is accepted.
void charaBlockFree(void* block) {
    if (block == nullptr) return;
    CharaBlockHead* head = static_cast<CharaBlockHead*>(block) - 1;
    if (head->heap != nullptr) {
        allocatorDelete(head, head->heap);
    } else {
        std::free(head);
    }
}

// A model object from the engine default heap (tag 45); null when out of memory.
mgfx::CModelObject* charaNewModelObject() {
    // The fallback is on here, so model objects can still be made while no default heap is
    // registered.
    void* memory = charaBlockAllocate(heapForType(HEAP_DEFAULT), sizeof(mgfx::CModelObject),
                                      kObjectAllocInfo, true);
    return memory != nullptr ? new (memory) mgfx::CModelObject() : nullptr;
}

// The object was built by placement new 16 bytes into its block, so its destructor is run by hand
// and the block freed separately; a plain delete would hand back the wrong address.
void charaDeleteModelObject(mgfx::CModelObject* object) {
    if (object == nullptr) return;
    object->~CModelObject();
    charaBlockFree(object);
}

// A null handle or one in any other state counts as not loading, so releaseResources does not wait
// on it.
bool charaStillLoading(const VNResourceHandle* handle) {
    if (handle == nullptr) return false;
    const int state = handle->state();
    return state == RESOURCE_CREATED || state == RESOURCE_LOADING || state == RESOURCE_QUEUED;
}

// Waits for the handle; false when the application is quitting.
bool charaWaitFor(const VNResourceHandle* handle) {
    if (handle != nullptr) handle->wait();
    return !sceneQuitting();
}

// Package item i (null past the items, for a skipped entry or an item still loading).
VNResourceHandle* charaItemHandle(VNResourceHandle* package, std::size_t i) {
    const std::vector<VNResourceHandle*>& items = package->subHandles();
    return i < items.size() ? items[i] : nullptr;
}

// Null for a missing item as well as for an item without an object. Callers pass the result
// straight to dynamic_cast, which turns null or another type into null.
mgfx::CResource* charaItemObject(VNResourceHandle* package, std::size_t i) {
    VNResourceHandle* item = charaItemHandle(package, i);
    return item != nullptr ? item->get() : nullptr;
}

// Gives the object a fresh instance of the model data with the texture set.
void charaSetModelData(mgfx::CModelObject* object, mgfx::CModelData* data,
                       mgfx::CDX9TexContext* textureSet) {
    if (object == nullptr || data == nullptr) return;
    mgfx::CModelData* instance = data->createInstance();
    if (instance == nullptr) return;
    object->setData(instance, nullptr, nullptr, nullptr);
    instance->release();  // the object holds its own reference
    // setData drops the texture set, so it comes after.
    object->setTextureSet(textureSet);
}

// Takes the pointer by reference and clears it, so releasing the same field a second time does
// nothing.
void charaRelease(VNResourceHandle*& handle) {
    if (handle != nullptr) handle->release();
    handle = nullptr;
}

}  // namespace

// Starts the attach matrix as the identity, so it is a valid matrix before any parent is set.
VNCharacterBase::VNCharacterBase() {
    attachMatrix = Matrix4{};
    attachMatrix.m[0] = attachMatrix.m[5] = attachMatrix.m[10] = attachMatrix.m[15] = 1.0f;
}

// An earlier releaseResources call is harmless: it leaves the handles, slots and buffer null and
// the parts empty, so this pass finds nothing to free twice.
VNCharacterBase::~VNCharacterBase() { releaseResources(); }

// The handles are taken over without adding a reference; releaseResources gives them back. An
// existing slot 0 object is reused, and model is just a second name for that slot.
void VNCharacterBase::createModelObject(const CharacterResourceSet& set) {
    resources = set;
    if (modelSlots[0] == nullptr) modelSlots[0] = charaNewModelObject();
    model = modelSlots[0];
}

// Null handles count as loaded. With a package the separate model handles are ignored, matching
// the choice update makes, and the motion controller must be loaded too.
bool VNCharacterBase::isLoaded() const {
    if (resources.textureSet != nullptr && !resources.textureSet->isLoaded()) return false;
    if (resources.package != nullptr) {
        if (!resources.package->isLoaded()) return false;
    } else {
        for (VNResourceHandle* handle : resources.models) {
            if (handle != nullptr && !handle->isLoaded()) return false;
        }
    }
    return motionController.isLoaded();
}

void VNCharacterBase::update(mgfx::CScene* scene) {
    // Set-up branch. An early return leaves active false, so the next update comes here again.
    if (!active) {
        mgfx::CDX9TexContext* textureSet = nullptr;
        mgfx::CShapeData* foundFace = nullptr;
        if (resources.package != nullptr) {
            VNResourceHandle* package = resources.package;
            if (!charaWaitFor(package)) return;
            const std::size_t count = package->subHandles().size();
            if (resources.textureSet != nullptr) {
                if (!charaWaitFor(resources.textureSet)) return;
                textureSet = dynamic_cast<mgfx::CDX9TexContext*>(resources.textureSet->get());
            }
            mgfx::CModelData* data = nullptr;
            if (count > 0) {
                data = dynamic_cast<mgfx::CModelData*>(charaItemObject(package, 0));
                // Item 1 is the fallback, taken when no separate texture set was given or its
                // object was of another type.
                if (textureSet == nullptr)
                    textureSet = dynamic_cast<mgfx::CDX9TexContext*>(charaItemObject(package, 1));
                extraData = dynamic_cast<VNResourceOid*>(charaItemObject(package, 2));
            }
            // Parts are items 3 .. count - 2; the last item is the face data from four items on.
            if (count >= 4) {
                foundFace = dynamic_cast<mgfx::CShapeData*>(charaItemObject(package, count - 1));
            }
            charaSetModelData(model, data, textureSet);
            // Parts are made only once the main model has data: the set-up is retried until
            // then and must not collect them twice.
            if (model == nullptr || model->modelData == nullptr) return;
            // With 6 items, parts come from 3 and 4, and 5 is the face data; with 4 items there
            // are no parts and item 3 is the face data.
            for (std::size_t i = 3; i + 1 < count; ++i) {
                VNResourceHandle* item = charaItemHandle(package, i);
                auto* partData =
                    dynamic_cast<mgfx::CModelData*>(item != nullptr ? item->get() : nullptr);
                // Skipped items leave no gap in parts, so a part's index need not be its item
                // number minus 3: if item 4 has no model data, item 5 becomes part 1.
                if (partData == nullptr) continue;
                mgfx::CModelObject* partModel = charaNewModelObject();
                if (partModel == nullptr) continue;
                charaSetModelData(partModel, partData, textureSet);
                partModel->secondModel = model;  // draws with the main model's bones
                partModel->attachNode = -1;
                partModel->rootMatrix = nullptr;
                CharacterPart part;
                part.model = partModel;
                // Just the pointer is kept, so the part's name must not be read after the package
                // item has gone.
                part.name = item->name().c_str();
                part.visible = true;
                // The item's name decides how the part is drawn: "_xScAlphaBlend" sets bit 24, for
                // example, from which the next step gets kind 2.
                part.renderFlags = renderFlagsOfName(part.name);
                part.coordinatorKind = coordinatorKindOfFlags(part.renderFlags);
                parts.push_back(std::move(part));
            }
            // Overrides of this hook can use the parts, but renderFlags and faceData are not yet
            // set from this package.
            if (extraData != nullptr) onExtraData();
            VNResourceHandle* first = charaItemHandle(package, 0);
            renderFlags = first != nullptr ? renderFlagsOfName(first->name().c_str()) : 0;
            coordinatorKind = coordinatorKindOfFlags(renderFlags);
        } else {
            if (resources.textureSet != nullptr) {
                if (!charaWaitFor(resources.textureSet)) return;
                textureSet = dynamic_cast<mgfx::CDX9TexContext*>(resources.textureSet->get());
            }
            for (int j = 0; j < 3; ++j) {
                VNResourceHandle* handle = resources.models[j];
                if (handle == nullptr) continue;
                if (!charaWaitFor(handle)) return;
                // Slot 0 normally exists from createModelObject; slots 1 and 2 are made here when
                // they have a handle, so unused ones stay null.
                if (modelSlots[j] == nullptr) modelSlots[j] = charaNewModelObject();
                charaSetModelData(modelSlots[j], dynamic_cast<mgfx::CModelData*>(handle->get()),
                                  textureSet);
            }
            model = modelSlots[0];
            if (resources.models[0] != nullptr) {
                renderFlags = renderFlagsOfName(resources.models[0]->name().c_str());
                coordinatorKind = coordinatorKindOfFlags(renderFlags);
            }
        }

        // Covers the branch without a package, where slot 0 may be missing or have no data. The
        // steps below dereference the model and need its data.
        if (model == nullptr || model->modelData == nullptr) return;
        faceData = foundFace;
        if (!parts.empty() && faceData != nullptr && parts.front().model != nullptr) {
            // The face model makes its own vertex table for the face data and keeps it.
            parts.front().model->setShapeData(faceData);
        }
        // The models and face data are in place for this hook, while the bone matrices, bounds and
        // material copies are still to come.
        onModelsBound();

        if (sceneQuitting()) return;
        // One layer per face data part, or zero without face data.
        motionController.setLayerCount(
            faceData != nullptr ? static_cast<std::int32_t>(faceData->partCount) : 0);

        boneBufferUsed = 0;
        boneBufferSize = model->getInstanceBufferSize(0);
        if (boneBuffer == nullptr && boneBufferSize > 0) {
            // No runtime fallback here: without a main heap the buffer stays null and the model is
            // left without bone matrices.
            boneBuffer = charaBlockAllocate(heapForType(HEAP_MAIN), boneBufferSize,
                                            kCharaBoneBufferInfo, false);
        }
        if (boneBuffer == nullptr) boneBufferSize = 0;
        const mgfx::S_MODEL_MESH_GROUP* group = model->meshGroup();
        const std::uint64_t nodes =
            group != nullptr && group->skeleton != nullptr ? group->skeleton->nodeCount : 0;
        // The buffer is used only if a matrix for each skeleton node fits. With 64-byte matrices,
        // 50 nodes need 3200 bytes; one byte less gives null rather than writes past the end. The
        // 64-bit node count keeps the product from wrapping.
        model->boneMatrices = boneBuffer != nullptr && nodes * sizeof(Matrix4) <= boneBufferSize
                                  ? static_cast<Matrix4*>(boneBuffer)
                                  : nullptr;
        model->instanceTable = nullptr;
        model->instancing = nullptr;
        model->drawWords = mgfx::S_MODEL_DRAW_WORDS{};
        model->extraStreams = nullptr;
        model->extraStreamCount = 0;

        updateBounds();
        cloneMaterialParameters();
        if (scene != nullptr) bindShaders(scene);
        // Bit 0 comes from "xNS_" in the main model's name and turns the shadow off.
        if ((renderFlags & 1u) != 0) castsShadow = false;
        active = true;
    } else {
        // Repeated on active updates, so a character set up with a null scene gets its shaders
        // once a scene is passed.
        bindShaders(scene);
    }

    if (!sceneQuitting()) motionController.acceptLoadedMotions();
    // Bones first, then the controller's post-update, as in updateBones; the pose hook comes last
    // and sees the result of both.
    if (model != nullptr) model->updateBoneMatrices();
    motionController.postUpdate();
    worldDirty = true;
    onPoseApplied();
}

// A curve that is not running leaves its colour alone, so a value set directly is not overwritten.
// The setters are virtual, so derived classes see each step of a fade.
void VNCharacterBase::advance(float dt) {
    colorCurve.advance(dt);
    if (colorCurve.isRunning()) setColor(colorCurve.evaluate());
    colorCurve2.advance(dt);
    if (colorCurve2.isRunning()) setColor2(colorCurve2.evaluate());
    motionController.advance(dt);
}

void VNCharacterBase::updateBones(float) {
    if (model == nullptr || model->modelData == nullptr) return;
    // Without motions, movement or a parent the pose cannot have changed here, so the bones are
    // left as they are. Any one of the three forces the work.
    if (motionController.motions().empty() && !moved && parent == nullptr) return;
    model->updateBoneMatrices();
    motionController.postUpdate();
    moved = false;
    worldDirty = true;
}

void VNCharacterBase::updateWorldMatrix() {
    if (model == nullptr || model->modelData == nullptr || !worldDirty) return;
    // Cleared first, so that a parent chain that loops back here ends.
    worldDirty = false;
    Matrix4 own;
    composeCharacterMatrices(transforms, own);
    if (parent != nullptr) {
        // The parent goes first because its node matrix is read next; it returns at once if its
        // own matrix is already current.
        parent->updateWorldMatrix();
        const float* node = nullptr;
        if (parent->model != nullptr && parentBone >= 0) {
            node = parent->model->getNodeMatrixPointer(static_cast<std::uint32_t>(parentBone));
        }
        if (node != nullptr) {
            // The character's own matrix is applied first and the parent's bone second. Without a
            // usable bone, such as parentBone -1, the character stands by its own matrix and does
            // not follow the parent.
            mgfx::multiplyMatrix(attachMatrix.m, own.m, node);
        } else {
            attachMatrix = own;
        }
    }
    // With a parent the model's root matrix is the attach matrix, which it prefers.
    model->updateWorldMatrices(own.m);
}

// Does nothing without a scene. Parts are bound only with a package, as they are made from nothing
// else; empty slots and models without data are skipped.
void VNCharacterBase::bindShaders(mgfx::CScene* scene) {
    if (scene == nullptr) return;
    if (resources.package != nullptr) {
        for (CharacterPart& part : parts) {
            if (part.model != nullptr && part.model->modelData != nullptr)
                scene->bindModelShaders(*part.model->modelData, false);
        }
    }
    // The model headers name no vertex layouts: binding leaves nothing more to prepare.
    for (mgfx::CModelObject* slot : modelSlots) {
        if (slot != nullptr && slot->modelData != nullptr)
            scene->bindModelShaders(*slot->modelData, false);
    }
}

void VNCharacterBase::releaseResources() {
    // Unlinks the main model from any other model's bones and root matrix before those pointers
    // can go stale.
    if (model != nullptr) {
        model->secondModel = nullptr;
        model->attachNode = -1;
        model->rootMatrix = nullptr;
    }
    motionController.resetPlay();
    parentBone = -1;
    parent = nullptr;
    motionController.releaseResources();

    VNResourceHandle* handles[5] = {resources.package, resources.models[0], resources.models[1],
                                    resources.models[2], resources.textureSet};
    for (VNResourceHandle* handle : handles) {
        // A load still under way is waited for, so that no handle is given up in the middle of it.
        if (charaStillLoading(handle)) handle->wait();
    }

    // The models drop their data while the handles are still held; releasing the handles first
    // could take resources away from models still using them.
    for (mgfx::CModelObject* slot : modelSlots) {
        if (slot != nullptr && slot->modelData != nullptr) slot->releaseData();
    }
    // releaseData also unbinds the face data from the face model (its vertex table goes).
    for (CharacterPart& part : parts) {
        if (part.model != nullptr && part.model->modelData != nullptr) part.model->releaseData();
    }
    faceData = nullptr;

    charaRelease(resources.package);
    for (VNResourceHandle*& handle : resources.models) charaRelease(handle);
    charaRelease(resources.textureSet);
    extraData = nullptr;

    // Comes after releaseData because the model data uses these copies in place of its own
    // parameter tables.
    freeMaterialParameterCopies();

    // The model points into the buffer, so its pointer is cleared before the memory is freed.
    if (model != nullptr) model->boneMatrices = nullptr;
    charaBlockFree(boneBuffer);
    boneBuffer = nullptr;
    boneBufferUsed = 0;
    boneBufferSize = 0;

    // Parts go before the slots because their secondModel points at the main model.
    for (CharacterPart& part : parts) charaDeleteModelObject(part.model);
    parts.clear();
    for (mgfx::CModelObject*& slot : modelSlots) {
        charaDeleteModelObject(slot);
        slot = nullptr;
    }
    // An alias of slot 0, which is already deleted, so it is just cleared.
    model = nullptr;
    charaRelease(lightMap);
}

}  // namespace vantor
