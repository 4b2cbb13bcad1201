// The game's characters: built from their rows, counted per character id, and the UI's model
// nodes' holdings of them.
#include "event/chara/chara_services.h"

#include <algorithm>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_registry.h"
#include "event/chara/chara_weapon_holder.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "scene/services/scene_queries.h"
#include "system/files/engine_files.h"
#include "system/files/file_faults.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace {

// Every Chara the factory made and that still lives.
std::vector<Chara*>& liveCharas() {
    // Charas enter in createChara and leave in destroyFactoryChara or retireGameCharas; a pointer
    // not in here was not made by the factory or is already gone.
    static std::vector<Chara*> list;
    return list;
}

std::vector<Chara*>::iterator findLiveChara(const vantor::VNCharacterBase* chara) {
    std::vector<Chara*>& list = liveCharas();
    return std::find(list.begin(), list.end(), chara);
}

// The UI services that hold Charas, linked through themselves (no storage outlives them): told
// when every Chara is deleted at once.
vantor::EventCharaServices* g_firstCharaServices = nullptr;

// Characters still living when a heap retires are deleted first: the registry's lists are
// emptied and every other holder forgets its handles.
void retireGameCharas(mgfx::IMemoryAllocator* /*heap*/) {
    // The lists are cleared without deleting: their Charas are factory-made, so the loop over the
    // live list below deletes them, once. The buildLater flags keep their values.
    for (std::int32_t index = 0; index < 2; ++index) {
        if (CharaRegistryList* list = charaRegistryList(index))
            std::vector<Chara*>().swap(list->charas);
    }
    for (vantor::EventCharaServices* services = g_firstCharaServices; services != nullptr;
         services = services->nextServices()) {
        // Runs before the deletes, so that no service can release a Chara that no longer exists.
        services->forgetAll();
    }
    std::vector<Chara*> list;
    // Taking the whole list first means a destroyFactoryChara call made during these deletes finds
    // nothing and returns instead of deleting twice.
    list.swap(liveCharas());
    for (Chara* chara : list) vantor::deleteObject(chara);
}

// The model package: item 0 the model, 1 its textures, 2 its bone names, then the parts and the
// face data.
vantor::VNResourceHandle* requestCharaModel(const std::string& path, std::int32_t requestTag,
                                            std::int32_t charaId) {
    vantor::VNModelArchiveParams params;
    params.set(requestTag, charaResourceGroup(charaId));
    return vantor::requestModelArchive(path.c_str(), 1, params);
}

// The motion set's package (Motion1..Motion3 of the model row), or null.
const std::string* charaMotionSetName(const CharaBaseRow& base, std::int32_t motionSet) {
    // Sets count from 0 while the row's columns count from 1: set 0 is motion1. A number outside 0
    // to 2 gives null, and createChara then loads no motion set.
    switch (motionSet) {
        case 0:
            return &base.motion1;
        case 1:
            return &base.motion2;
        case 2:
            return &base.motion3;
        default:
            return nullptr;
    }
}

// The motion package of the folder when its name is given and its file exists, else null.
vantor::VNResourceHandle* requestCharaMotionIfPresent(const std::string& motionFolder,
                                                      const std::string& name,
                                                      std::int32_t requestTag) {
    if (name.empty()) return nullptr;
    const std::string path = motionFolder + name + ".vantor.gz";
    if (!vantor::fileExists(("RES:" + path).c_str())) return nullptr;
    return vantor::requestMotion(path.c_str(), 1, requestTag);
}

}  // namespace

// ---- Creation -----------------------------------------------------------------------------------

Chara* createChara(std::int32_t requestTag, std::int32_t charaId, std::int32_t modelId,
                   mgfx::CScene* scene, std::int32_t motionSet, std::int32_t weaponNo,
                   bool deferUpdate) {
    // The model row belongs to modelId and the character row to charaId. Either may be null: each
    // later use checks for it, and a Chara is still made, just without the parts that row
    // describes.
    const CharaBaseRow* base = getCharaBaseRow(modelId);
    const CharaDataRow* row = getCharaRow(charaId);
    const std::string folder = base != nullptr ? base->directory + "/" : std::string();

    vantor::addHeapRetireHook(&retireGameCharas);
    Chara* chara = vantor::newObject<Chara>(charaId, scene);
    if (chara == nullptr) return nullptr;
    liveCharas().push_back(chara);
    chara->charaId = charaId;
    chara->rowCharaId = charaId;
    chara->modelId = modelId;
    if (chara->weaponHolder != nullptr) chara->weaponHolder->attach(chara, modelId);
    if (row != nullptr) chara->castsShadow = !row->isHideShadow;
    chara->createEventExecs();

    // Record 2 holds the model's fixed offset.
    vantor::VNCharacterMatrix& offset = chara->transforms[2];
    // The row's size becomes the scale and its high the second component of the translation: size
    // 2, 2, 2 and high 0.5 give scale 2, 2, 2, 0 and translation 0, 0.5, 0, 0. Without a row the
    // record is left as it was.
    if (row != nullptr) {
        offset.scale[0] = row->size.x;
        offset.scale[1] = row->size.y;
        offset.scale[2] = row->size.z;
        offset.scale[3] = 0.0f;
        offset.translation = Vector4{0.0f, row->high, 0.0f, 0.0f};
    }
    chara->updateBounds();
    if (row != nullptr) chara->boundsScale = row->bbScale;
    if (chara->weaponHolder != nullptr) chara->weaponHolder->setWeaponNo(weaponNo);

    vantor::CharacterResourceSet resources;
    if (base != nullptr && !base->model.empty()) {
        resources.package =
            requestCharaModel(folder + base->model + ".vantor.gz", requestTag, charaId);
    }
    // Needs both rows: the folder comes from the model's, the texture name from the character's.
    // Folder d/ and name t request d/t.v9t.
    if (base != nullptr && row != nullptr && !row->loadTexture.empty()) {
        resources.textureSet =
            vantor::requestTexture((folder + row->loadTexture + ".v9t").c_str(), 1, requestTag);
    }
    chara->createModelObject(resources);
    // A package that failed, or that brought no model, leaves the character without one.
    if (resources.package != nullptr &&
        (resources.package->wait() == vantor::RESOURCE_FAILED || chara->model == nullptr))
        vantor::reportUnreadableFile("character model package",
                                     ("RES:" + resources.package->name()).c_str());

    if (base != nullptr) {
        const std::string motionFolder = folder + base->fileHead + "/";
        const std::string* motions = charaMotionSetName(*base, motionSet);
        if (motions != nullptr && !motions->empty()) {
            const std::string path = motionFolder + *motions + ".vantor.gz";
            vantor::VNResourceHandle* package = vantor::requestMotion(path.c_str(), 1, requestTag);
            // The package goes to the motion controller before its load is waited for, so a failed
            // one has been handed over too; the failure is only reported.
            if (package != nullptr) chara->motionController.addMotionResource(package, false);
            if (package != nullptr && package->wait() == vantor::RESOURCE_FAILED)
                vantor::reportUnreadableFile("character motion package", ("RES:" + path).c_str());
        }
        // The neck motion plays over the model's neck bones.
        vantor::VNResourceHandle* neck =
            requestCharaMotionIfPresent(motionFolder, base->neck, requestTag);
        if (neck != nullptr) {
            chara->motionController.setOverlayPackage(neck);
            // The bone list ends at the first negative number: 4, 5, -1 counts 2. A null list
            // gives a count of 0.
            const std::int32_t* bones = getCharaNeckBones(modelId);
            std::uint32_t count = 0;
            while (bones != nullptr && bones[count] >= 0) ++count;
            chara->motionController.setOverlayBones(bones, count);
        }
        vantor::VNResourceHandle* facial =
            requestCharaMotionIfPresent(motionFolder, base->facial, requestTag);
        if (facial != nullptr) chara->motionController.setExpressionPackage(facial);
    }

    // A deferred Chara gets neither a first update nor attachments. attachmentsReady then stays 0,
    // and getOrCreateChara makes up for it when a registered Chara is next asked for with a scene
    // and no deferral.
    if (!deferUpdate && !vantor::sceneQuitting()) {
        chara->update(scene);
        // Asked again because quitting may have begun during the update.
        if (scene != nullptr && !vantor::sceneQuitting()) chara->setupAttachments();
    }
    return chara;
}

// ---- Acquire and release ----------------------------------------------------------------------

Chara* getOrCreateChara(const CharaCreateRequest& request) {
    if (request.charaId < 0) return nullptr;
    Chara* found = findRegisteredChara(request.charaId);
    // Matters for a new Chara alone: a registered one keeps the model it was made with.
    const std::int32_t modelId = substituteCharaModel(request.modelId);
    // First request for the player: fills list 0 so that later requests share the Chara. If list 0
    // holds someone else, for instance an earlier player, nothing is added and the caller gets an
    // unregistered Chara from createChara.
    if (!request.noPlayerEntry && found == nullptr && request.charaId == charaRegistryPlayerId()) {
        if (CharaRegistryList* list = charaRegistryList(0)) {
            list->buildLater = false;
            if (list->charas.empty()) {
                // The registered Chara is made without the caller's scene, weapon or motion set.
                // noPlayerEntry makes the nested call skip this branch, so the recursion goes one
                // level deep. The scene and weapon are applied by the reuse steps at the end; the
                // motion set is not.
                CharaCreateRequest entry;
                entry.noPlayerEntry = true;
                entry.charaId = request.charaId;
                entry.modelId = charaModelIdOf(request.charaId);
                entry.motionSet = 0;
                Chara* player = getOrCreateChara(entry);
                if (player != nullptr) list->charas.push_back(player);
            }
            found = findRegisteredChara(request.charaId);
        }
    }
    if (found == nullptr) {
        return createChara(request.requestTag, request.charaId, modelId, request.scene,
                           request.motionSet, request.weaponNo, request.deferUpdate);
    }
    if (!request.deferUpdate) {
        found->update(request.scene);
        if (request.scene != nullptr && found->attachmentsReady == 0) found->setupAttachments();
    }
    found->setWeaponNo(request.weaponNo);
    // Clears the lowest bit and keeps the others: 3 becomes 2.
    found->cullFlags &= ~1u;
    return found;
}

CharaCreateRequest charaRequestOf(std::int32_t charaId, mgfx::CScene* scene, std::int32_t motionSet,
                                  std::int32_t weaponNo, bool deferUpdate) {
    // noPlayerEntry is left at its default, which lets an acquire of the player fill list 0.
    CharaCreateRequest request;
    request.charaId = charaId;
    request.modelId = charaModelIdOf(charaId);
    request.scene = scene;
    request.motionSet = motionSet;
    request.weaponNo = weaponNo;
    request.deferUpdate = deferUpdate;
    return request;
}

Chara* acquireChara(std::int32_t charaId, mgfx::CScene* scene, std::int32_t motionSet,
                    std::int32_t weaponNo, bool deferUpdate) {
    // No count is kept for a registered Chara: two acquires return the same object, and the first
    // release already resets it.
    return getOrCreateChara(charaRequestOf(charaId, scene, motionSet, weaponNo, deferUpdate));
}

Chara* acquireCharaSimple(std::int32_t charaId, std::int32_t /*ignored*/, mgfx::CScene* scene,
                          std::int32_t motionSet, std::int32_t weaponNo, bool deferUpdate) {
    return acquireChara(charaId, scene, motionSet, weaponNo, deferUpdate);
}

void releaseChara(Chara*& handle) {
    Chara* chara = handle;
    handle = nullptr;
    if (chara == nullptr) return;
    // Only this very object in a list is kept: another Chara of a registered id is its
    // holder's, and is deleted.
    if (isCharaInRegistry(chara)) {
        chara->reset();
        chara->resetLookAt();
        return;
    }
    destroyFactoryChara(chara);
}

void destroyFactoryChara(Chara* chara) {
    // A Chara the factory did not make, or one already destroyed, is not found and nothing is
    // deleted.
    auto it = findLiveChara(chara);
    if (it == liveCharas().end()) return;
    liveCharas().erase(it);
    // A holder the UI services still have would point at a deleted Chara.
    for (vantor::EventCharaServices* services = g_firstCharaServices; services != nullptr;
         services = services->nextServices()) {
        // Must come before the delete, as EventCharaServices::holders reads charaId through the
        // stored pointer.
        services->forget(chara);
    }
    // The list's storage lives in the program's heap: none is kept once no character lives.
    if (liveCharas().empty()) std::vector<Chara*>().swap(liveCharas());
    vantor::deleteObject(chara);
}

void playCharaMotionRaw(Chara* handle, std::int32_t motion, float blendTime, float start, float end,
                        bool loop, float speed) {
    if (handle == nullptr) return;
    vantor::playCharacterMotion(*handle, motion, blendTime, start, end, loop, speed);
}

std::size_t liveCharaCount() { return liveCharas().size(); }

// Counts living Charas of the id, registered or not, rather than acquires: a registered player
// acquired twice counts 1, and a further one from createChara makes 2.
std::int32_t charaHolders(std::int32_t charaId) {
    return static_cast<std::int32_t>(
        std::count_if(liveCharas().begin(), liveCharas().end(),
                      [charaId](const Chara* chara) { return chara->charaId == charaId; }));
}

// ---- The UI's model nodes -----------------------------------------------------------------------

namespace vantor {

EventCharaServices::EventCharaServices() : m_next(g_firstCharaServices) {
    // Made first so that it outlives the services.
    liveCharas();
    g_firstCharaServices = this;
}

EventCharaServices::~EventCharaServices() {
    // The instance is still linked here, so deletes caused by the release can call forget on it;
    // it is unlinked afterwards.
    releaseAll();
    for (EventCharaServices** link = &g_firstCharaServices; *link != nullptr;
         link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
}

void EventCharaServices::releaseAll() {
    std::vector<Entry> entries;
    // Releasing can lead to destroyFactoryChara and from there to forget, which erases from
    // m_entries; the swap keeps that away from the vector being walked. An entry is released once
    // however many holders it counts.
    entries.swap(m_entries);
    for (Entry& entry : entries) {
        Chara* handle = entry.chara;
        ::releaseChara(handle);
    }
}

VNCharacterBase* EventCharaServices::acquireChara(std::int32_t number, VNSceneManager* scene) {
    Chara* chara = ::acquireChara(number, scene != nullptr ? scene->scene : nullptr);
    if (chara == nullptr) return nullptr;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [chara](const Entry& entry) { return entry.chara == chara; });
    // One entry per Chara: two nodes asking for the registered player share an entry with holders
    // 2, while an unregistered id gives a new Chara and a new entry each time.
    if (it == m_entries.end()) {
        m_entries.push_back(Entry{chara, 1});
    } else {
        ++it->holders;
    }
    if (scene != nullptr) scene->addObject(chara, 0);
    return chara;
}

void EventCharaServices::releaseChara(VNCharacterBase*& handle) {
    VNCharacterBase* character = handle;
    handle = nullptr;
    if (character == nullptr) return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [character](const Entry& entry) {
        return static_cast<VNCharacterBase*>(entry.chara) == character;
    });
    if (it == m_entries.end()) return;
    // Copied out because the erase below ends the entry it is read from; the erase itself comes
    // before the release, since that can call forget on this same vector.
    Chara* chara = it->chara;
    if (--it->holders > 0) return;
    m_entries.erase(it);
    // The list's storage lives in the program's heap: none is kept once nothing is held.
    if (m_entries.empty()) std::vector<Entry>().swap(m_entries);
    ::releaseChara(chara);
}

void EventCharaServices::playCharaMotionRaw(VNCharacterBase* handle, std::int32_t motion,
                                            float blendTime, float start, float end, bool loop,
                                            float speed) {
    if (handle != nullptr) playCharacterMotion(*handle, motion, blendTime, start, end, loop, speed);
}

void EventCharaServices::forget(const Chara* chara) {
    // Drops the entry whatever its holder count. A node that still has the handle can pass it to
    // releaseChara, which then just clears it.
    std::erase_if(m_entries, [chara](const Entry& entry) { return entry.chara == chara; });
    if (m_entries.empty()) std::vector<Entry>().swap(m_entries);
}

std::int32_t EventCharaServices::holders(std::int32_t number) const {
    std::int32_t count = 0;
    for (const Entry& entry : m_entries) {
        if (entry.chara->charaId == number) count += entry.holders;
    }
    return count;
}

namespace {

EventCharaServices* installedEventCharaServices = nullptr;

// The holdings live in the engine heaps: dropped before a heap goes.
void retireEventCharaServices(mgfx::IMemoryAllocator* /*heap*/) {
    if (installedEventCharaServices != nullptr) installedEventCharaServices->releaseAll();
}

}  // namespace

void installEventCharaServices() {
    // Built on the first call and shared by later ones, so calling this again installs the same
    // object.
    static EventCharaServices services;
    installedEventCharaServices = &services;
    addHeapRetireHook(&retireEventCharaServices);
    setUICharaServices(&services);
}

}  // namespace vantor
