// The least game characters of the model nodes: counted per character number.
#include "event/chara_services.h"

#include <algorithm>
#include <new>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/object_heap.h"
#include "event/chara.h"
#include "event/chara/player_chara_list.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"

namespace vantor {

// Shares characters and counts their holders in two separate sets: VNCharacterBase objects in a
// services object's entries, and Chara objects in a process-wide list. In both, an acquire finds
// or makes the object and adds a holder, and a release clears the caller's handle, drops a holder
// and deletes at zero. Acquires and releases must therefore pair up. The heap hooks delete what is
// left regardless of its count, so handles still held then dangle.
EventCharaServices::~EventCharaServices() { releaseAll(); }

void EventCharaServices::releaseAll() {
    for (Entry& entry : m_entries) delete entry.character;
    // Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
    // A second call finds no entries, so the destructor may follow an explicit release.
    std::vector<Entry>().swap(m_entries);
}

VNCharacterBase* EventCharaServices::acquireChara(std::int32_t number, VNSceneManager* scene) {
    if (number < 0) return nullptr;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [number](const Entry& entry) { return entry.number == number; });
    if (it == m_entries.end()) {
        VNCharacterBase* character = new (std::nothrow) VNCharacterBase();
        if (character == nullptr) return nullptr;
        // Starts at 0 holders because the shared increment below counts this caller: two acquires
        // of number 5 give 1, then 2.
        m_entries.push_back(Entry{number, character, 0});
        // push_back may move the storage, so the iterator is taken again from the new last entry.
        it = m_entries.end() - 1;
    }
    ++it->holders;
    // Runs on each acquire, not just the first, so a character shared by two scenes is added to
    // both.
    if (scene != nullptr) scene->addObject(it->character, 0);
    return it->character;
}

void EventCharaServices::releaseChara(VNCharacterBase*& handle) {
    VNCharacterBase* character = handle;
    // Cleared before any early return, so the caller's handle ends up null even when it is unknown
    // here.
    handle = nullptr;
    if (character == nullptr) return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [character](const Entry& entry) {
        return entry.character == character;
    });
    if (it == m_entries.end()) return;
    // With 2 holders, the first release leaves 1 and returns; the second reaches 0 and goes on to
    // delete.
    if (--it->holders > 0) return;
    delete it->character;
    m_entries.erase(it);
}

void EventCharaServices::playCharaMotionRaw(VNCharacterBase* handle, std::int32_t motion,
                                            float blendTime, float start, float end, bool loop,
                                            float speed) {
    if (handle != nullptr) playCharacterMotion(*handle, motion, blendTime, start, end, loop, speed);
}

std::int32_t EventCharaServices::holders(std::int32_t number) const {
    for (const Entry& entry : m_entries) {
        if (entry.number == number) return entry.holders;
    }
    return 0;
}

namespace {

EventCharaServices* installedEventCharaServices = nullptr;

// The characters and the list live in the engine heaps: dropped before a heap goes.
void retireEventCharaServices(mgfx::IMemoryAllocator* /*heap*/) {
    // The heap argument plays no part: whichever heap retires, all the characters are dropped.
    if (installedEventCharaServices != nullptr) installedEventCharaServices->releaseAll();
}

}  // namespace

void installEventCharaServices() {
    static EventCharaServices services;
    installedEventCharaServices = &services;
    addHeapRetireHook(&retireEventCharaServices);
    setUICharaServices(&services);
}

}  // namespace vantor

// ---- The game's characters ------------------------------------------------------------------

namespace {

struct LiveChara {
    Chara* chara;
    std::int32_t holders;
};

std::vector<LiveChara>& liveCharas() {
    static std::vector<LiveChara> list;
    return list;
}

std::vector<LiveChara>::iterator findLiveChara(const Chara* chara) {
    std::vector<LiveChara>& list = liveCharas();
    return std::find_if(list.begin(), list.end(),
                        [chara](const LiveChara& entry) { return entry.chara == chara; });
}

// Characters still living when a heap retires are deleted first.
void retireGameCharas(mgfx::IMemoryAllocator* /*heap*/) { emptyAllCharaRegistries(); }

}  // namespace

Chara* acquireChara(std::int32_t charaId, mgfx::CScene* parent, std::int32_t /*placement*/,
                    std::int32_t /*placementIndex*/, std::int32_t /*placementFlags*/) {
    if (charaId < 0) return nullptr;
    std::vector<LiveChara>& list = liveCharas();
    for (LiveChara& entry : list) {
        // On a match parent is not used; it matters only when a new character is made.
        if (entry.chara->charaId() == charaId) {
            ++entry.holders;
            return entry.chara;
        }
    }
    vantor::addHeapRetireHook(&retireGameCharas);
    Chara* chara = vantor::newObject<Chara>(charaId, parent);
    if (chara == nullptr) return nullptr;
    list.push_back({chara, 1});
    return chara;
}

void releaseChara(Chara*& handle) {
    Chara* chara = handle;
    handle = nullptr;
    if (chara == nullptr) return;
    auto it = findLiveChara(chara);
    if (it == liveCharas().end()) return;
    if (--it->holders > 0) return;
    // Taken off the list before the delete, so a look-up made during destruction cannot find the
    // dying character. The local pointer is still good after the erase, unlike the iterator.
    liveCharas().erase(it);
    // The list's storage lives in the program's heap: none is kept once no character lives.
    if (liveCharas().empty()) std::vector<LiveChara>().swap(liveCharas());
    vantor::deleteObject(chara);
}

void playCharaMotionRaw(Chara* handle, std::int32_t motion, float blendTime, float start, float end,
                        bool loop, float speed) {
    if (handle == nullptr) return;
    // The six values are kept on the character as given, before the controller acts on them.
    handle->rawMotion = {motion, blendTime, start, end, loop, speed};
    vantor::playCharacterMotion(*handle, motion, blendTime, start, end, loop, speed);
}

void emptyAllCharaRegistries() {
    std::vector<LiveChara> list;
    // The shared list is emptied before the first delete, so a release made during destruction
    // finds no entry and cannot delete the same character twice.
    list.swap(liveCharas());
    for (LiveChara& entry : list) vantor::deleteObject(entry.chara);
    std::vector<LiveChara>().swap(liveCharas());
    charaRegistryLog().push_back("empty all");
}

std::size_t liveCharaCount() { return liveCharas().size(); }

std::int32_t charaHolders(std::int32_t charaId) {
    for (const LiveChara& entry : liveCharas()) {
        if (entry.chara->charaId() == charaId) return entry.holders;
    }
    return 0;
}
