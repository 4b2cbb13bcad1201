// The least game characters of the model nodes: counted per character number.
#include "event/chara_services.h"

#include <algorithm>
#include <new>

#include "app/memory/memory_allocator.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"

namespace vantor {

EventCharaServices::~EventCharaServices() { releaseAll(); }

void EventCharaServices::releaseAll() {
    for (Entry& entry : m_entries) delete entry.character;
    std::vector<Entry>().swap(m_entries);
}

VNCharacterBase* EventCharaServices::acquireChara(std::int32_t number, VNSceneManager* scene) {
    if (number < 0) return nullptr;
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [number](const Entry& entry) { return entry.number == number; });
    if (it == m_entries.end()) {
        VNCharacterBase* character = new (std::nothrow) VNCharacterBase();
        if (character == nullptr) return nullptr;
        m_entries.push_back(Entry{number, character, 0});
        it = m_entries.end() - 1;
    }
    ++it->holders;
    if (scene != nullptr) scene->addObject(it->character, 0);
    return it->character;
}

void EventCharaServices::releaseChara(VNCharacterBase*& handle) {
    VNCharacterBase* character = handle;
    handle = nullptr;
    if (character == nullptr) return;
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [character](const Entry& entry) {
        return entry.character == character;
    });
    if (it == m_entries.end()) return;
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
