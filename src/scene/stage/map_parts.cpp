// The part set: building the parts and locators of a map from its placement data and object
// package, advancing, moving and releasing them.
#include "scene/stage/map_parts.h"

#include <cstddef>
#include <string>

#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/model_object.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/manager/scene_manager.h"
#include "scene/services/scene_queries.h"
#include "scene/stage/map_parts_detail.h"
#include "system/files/file_faults.h"
#include "system/files/resource_opl2.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Turns a map's placement data into field objects and locators and owns them until release. The
// build waits for the object package, makes one part per object instance from the package entries
// its group names, then adds a locator per effect instance. A part gets its model first, then
// motion, placement, collision and light map, and goes to the scene manager before the tags in its
// combined name set shadows, culling, shader number, touch box and animation. References taken for
// a part pass to it as it is built. The part list and the heap list run in parallel, so an index
// means the same part in both.
constexpr std::uint32_t kMapPartStreamWaterBit = 1u << 27;
constexpr std::uint32_t kMapPartNoShadowBit = 1u << 0;
// Bits 5 to 7 make the mask 0xE0; any one of them is enough for a touch box.
constexpr std::uint32_t kMapPartTouchBits = (1u << 5) | (1u << 6) | (1u << 7);

bool mapPartHas(const std::string& name, const char* tag) {
    return name.find(tag) != std::string::npos;
}

// Entry index of the object package; none for a missing package or an index out of range.
VNResourceHandle* mapPartEntry(VNResourceHandle* package, std::int32_t index) {
    if (package == nullptr || index < 0) return nullptr;
    const std::vector<VNResourceHandle*>& entries = package->subHandles();
    const auto i = static_cast<std::size_t>(index);
    return i < entries.size() ? entries[i] : nullptr;
}

// Passes null through, so a failed entry lookup can be wrapped directly and leaves an empty slot.
VNResourceHandle* mapPartTakeRef(VNResourceHandle* handle) {
    if (handle != nullptr) handle->addRef();
    return handle;
}

// Clears the caller's pointer as well, so dropping the same slot twice releases it only once.
void mapPartDropRef(VNResourceHandle*& handle) {
    if (handle != nullptr) handle->release();
    handle = nullptr;
}

// Group words: the object package entries of the part's resources.
constexpr int kMapPartCollisionWord = 3;
constexpr int kMapPartMotionWord = 4;
constexpr int kMapPartLightMapWord = 5;

// The signed cast turns a word of 0xFFFFFFFF into -1, which the entry lookup treats as no entry.
std::int32_t mapPartIndex(const VNResourceOpl2::Group& group, int word) {
    return static_cast<std::int32_t>(group.words[word]);
}

// Instance words 4k .. 4k + 2 as a vector (k: 0 position, 1 rotation, 2 scale); the fourth word
// is not read.
Vector4 mapPartVector(const VNResourceOpl2::Instance& instance, int k) {
    const std::uint32_t* w = instance.words + 4 * k;
    return {opl2Float(w[0]), opl2Float(w[1]), opl2Float(w[2]), 0.0f};
}

// Where a part is drawn: list 0 uses the second group of coordinators (kinds 5 to 9); the
// light-map list only has coordinators for kinds 0 to 4, so a light-mapped part keeps its kind
// there (any other kind becomes the opaque one).
std::int32_t mapPartKindForList(std::int32_t kind, bool lightMapped) {
    // Kind 2 becomes 7 in list 0 but stays 2 in the light-map list. The mapping must run once per
    // part: a second pass would turn 7 into 5.
    const bool small = kind >= 1 && kind <= 4;
    if (lightMapped) return small ? kind : 0;
    return small ? kind + 5 : 5;
}

}  // namespace

// The entries one part is made of, each with one reference for the part (collision: borrowed,
// the part takes its own).
struct VNMapPartSet::PartEntries {
    VNResourceHandle* models[3] = {};
    VNResourceHandle* shared = nullptr;
    VNResourceHandle* motion = nullptr;
    VNResourceHandle* collision = nullptr;
    VNResourceHandle* lightMap = nullptr;
    std::int32_t lightMapValue = 0;
    VNResourceHandle* streamWater = nullptr;

    // Leaves collision and streamWater alone, because no reference was taken for either.
    void dropAll() {
        for (VNResourceHandle*& model : models) mapPartDropRef(model);
        mapPartDropRef(shared);
        mapPartDropRef(motion);
        mapPartDropRef(lightMap);
    }
};

VNMapPartSet::~VNMapPartSet() { release(); }

void VNMapPartSet::build(const VNResourceOpl2* placement, const char* objectPackagePath,
                         VNResourceHandle* sharedData, VNResourceHandle* streamWater,
                         VNSceneManager* sceneManager, VNCollisionScene* collisionScene) {
    if (placement == nullptr) return;
    VNResourceHandle* package =
        objectPackagePath != nullptr ? requestPackageGroups(objectPackagePath, 0) : nullptr;
    // A failed package is reported but does not stop the build; the sub-handles are read only
    // after this wait.
    if (package != nullptr && package->wait() == RESOURCE_FAILED) {
        const std::string path = "RES:" + std::string(objectPackagePath);
        reportUnreadableFile("field object package", path.c_str());
    }
    if (sceneQuitting()) {
        // The entries are not final while the package may still be loading.
        mapPartDropRef(package);
        return;
    }

    for (const VNResourceOpl2::Group& group : placement->objectGroups()) {
        const std::size_t n = group.instances.size();
        for (std::size_t i = 0; i < n; ++i) {
            PartEntries entries;
            for (int k = 0; k < 3; ++k) {
                entries.models[k] = mapPartTakeRef(mapPartEntry(package, mapPartIndex(group, k)));
            }
            entries.shared = mapPartTakeRef(sharedData);
            entries.motion =
                mapPartTakeRef(mapPartEntry(package, mapPartIndex(group, kMapPartMotionWord)));
            // Borrowed from the package, which stays referenced until both loops are done.
            entries.collision = mapPartEntry(package, mapPartIndex(group, kMapPartCollisionWord));
            entries.lightMap =
                mapPartTakeRef(mapPartEntry(package, mapPartIndex(group, kMapPartLightMapWord)));
            if (entries.lightMap != nullptr) {
                // Counts down through the group: with three instances the values are 2, 1 and 0.
                entries.lightMapValue = static_cast<std::int32_t>(n - 1 - i);
            }
            entries.streamWater = streamWater;
            const VNResourceOpl2::Instance& instance = group.instances[i];
            const PartPlacement at{mapPartVector(instance, 0), mapPartVector(instance, 1),
                                   mapPartVector(instance, 2), instance.name.c_str()};
            addPart(entries, at, sceneManager, collisionScene);
        }
    }

    for (const VNResourceOpl2::Group& group : placement->effectGroups()) {
        // Looked up once per group, since its instances share the group name and therefore the
        // number.
        const std::int32_t effect = VNNumberedResourceTable::findEffectNumber(group.name.c_str());
        for (const VNResourceOpl2::Instance& instance : group.instances) {
            addLocator(effect, mapPartVector(instance, 0), mapPartVector(instance, 1),
                       mapPartVector(instance, 2), instance.name.c_str());
        }
    }

    // The parts hold their own references on the entries they use, so the package's can go now.
    mapPartDropRef(package);
}

// Uses up the references in entries on every path: they go to the part, or are dropped when no
// part can be allocated.
void VNMapPartSet::addPart(PartEntries& entries, const PartPlacement& at,
                           VNSceneManager* sceneManager, VNCollisionScene* collisionScene) {
    mgfx::IMemoryAllocator* heap = nullptr;
    // Also reports in heap where the memory came from; release needs that same heap to destroy the
    // part.
    VNFieldObject* part = defaultHeapNew<VNFieldObject>(heap);
    if (part == nullptr) {
        entries.dropAll();
        return;
    }
    part->castsShadow = false;

    CharacterResourceSet set;
    for (int k = 0; k < 3; ++k) set.models[k] = entries.models[k];
    set.textureSet = entries.shared;
    part->createModelObject(set);
    part->update(sceneManager != nullptr ? sceneManager->scene : nullptr);

    if ((part->renderFlags & kMapPartStreamWaterBit) != 0) {
        // A provisional kind: the list mapping further down turns it into 7, or keeps 2 for a
        // light-mapped part.
        part->coordinatorKind = 2;
        if (entries.streamWater != nullptr && part->model != nullptr) {
            // The texture is fetched only after the wait. A resource of another type makes the
            // cast yield null.
            entries.streamWater->wait();
            part->model->setExtraTexture(
                dynamic_cast<mgfx::CDX9TexContext*>(entries.streamWater->get()));
        }
    }

    if (entries.motion != nullptr) {
        part->motionController.addMotionResource(entries.motion, false);
        // The reference now belongs to the motion controller, so the slot is emptied.
        entries.motion = nullptr;
        part->update(nullptr);
    }

    VNCharacterMatrix& placement = part->transforms[0];
    placement.translation = at.position;
    part->moved = true;
    part->updateBounds();
    placement.rotation = at.rotation;
    part->moved = true;
    placement.scale[0] = at.scale.x;
    placement.scale[1] = at.scale.y;
    placement.scale[2] = at.scale.z;
    placement.scale[3] = 0.0f;
    part->moved = true;
    part->updateBounds();

    // Comes after the placement because the collision object is put at the part's position.
    part->attachCollision(entries.collision, collisionScene);

    // Remembered here because the slot is cleared below, while the kind mapping and the choice of
    // list still need the answer.
    const bool lightMapped = entries.lightMap != nullptr;
    if (lightMapped) {
        part->setLightMap(entries.lightMap, entries.lightMapValue);
        entries.lightMap = nullptr;
    }

    m_parts.push_back(part);
    m_heaps.push_back(heap);

    // Settled before the scene manager receives the part.
    part->coordinatorKind = mapPartKindForList(part->coordinatorKind, lightMapped);
    if (sceneManager != nullptr) sceneManager->addObject(part, lightMapped ? 1 : 0);

    // A tag counts whether it was written in the instance name or added from a render flag.
    const std::string name = mapPartCombinedName(at.name, part->renderFlags);
    // The no-shadow bit wins over the tag. It is bit 0, which has no tag in the combined name, so
    // it is tested directly.
    part->castsShadow = mapPartHas(name, "xDS_") && (part->renderFlags & kMapPartNoShadowBit) == 0;
    if (mapPartHas(name, "xFR_")) part->cullFlags &= ~1u;
    // With several of these tags the last test wins: xS1_ together with xS3_ gives shader number
    // 2.
    if (mapPartHas(name, "xS1_")) part->setShaderNumber(0);
    if (mapPartHas(name, "xS2_")) part->setShaderNumber(1);
    if (mapPartHas(name, "xS3_")) part->setShaderNumber(2);
    // An unnamed part stays in the part list but cannot be found through the name index.
    if (!name.empty()) m_nameIndex.emplace_back(name, part);

    if ((part->renderFlags & kMapPartTouchBits) != 0 || mapPartHas(name, "xCT_") ||
        mapPartHas(name, "xCT2_") || mapPartHas(name, "xCT3_")) {
        part->buildTouchBox();
    }

    if (mapPartHas(name, "xAM_")) {
        part->animationStart = -1.0f;
        part->animationEnd = -1.0f;
        part->animationSpeed = 1.0f;
        part->animated = true;
        playCharacterMotion(*part, 0, 0.0f, -1.0f, -1.0f, true, 1.0f);
    }
}

// Does not take the parts out of the scene manager. Call removeFromScene first, since it walks the
// part list that is emptied here. The name index holds plain pointers to the parts and must be
// cleared with them.
void VNMapPartSet::release() {
    for (std::size_t i = 0; i < m_parts.size(); ++i) defaultHeapDestroy(m_parts[i], m_heaps[i]);
    m_word = 0;
    m_parts = {};
    m_heaps = {};
    m_unused = {};
    m_nameIndex = {};
    m_locators = {};
}

void VNMapPartSet::update(float dt) {
    for (VNFieldObject* part : m_parts) part->advance(dt);
}

// Only unregisters the parts; the set still owns them until release.
void VNMapPartSet::removeFromScene(VNSceneManager* sceneManager) {
    if (sceneManager == nullptr) return;
    for (VNFieldObject* part : m_parts) sceneManager->removeObject(part);
}

// Moves parts only; locators keep the positions they were built with.
void VNMapPartSet::offsetPositions(const Vector4& offset) {
    for (VNFieldObject* part : m_parts) part->offsetPosition(offset);
}

// Appending may move the stored locators, so pointers collected earlier must not be used after
// this call. A null name leaves the locator's name empty.
void VNMapPartSet::addLocator(std::int32_t effectNumber, const Vector4& position,
                              const Vector4& rotation, const Vector4& scale, const char* name) {
    VNLocator locator;
    locator.present = 1;
    locator.effectNumber = effectNumber;
    locator.position = position;
    locator.rotation = rotation;
    locator.scale = scale;
    if (name != nullptr) locator.name = name;
    m_locators.push_back(std::move(locator));
}

}  // namespace vantor
