// The effect manager and its bank places.
#include "sound/mgfx/sound_effect_manager.h"

#include <new>

#include "sound/mgfx/sound_bank_data.h"
#include "sound/mgfx/sound_device.h"
#include "sound/mgfx/sound_forwarding.h"
#include "sound/mgfx/sound_resource_detail.h"

namespace mgfx {

// Builds the effect manager in one block and keeps the banks registered with it referenced while
// the library's manager may use their payloads. The library's manager decides what is registered,
// and the table of places follows it: adding registers first and then records, removing
// unregisters first and then compares. The last release empties the places before the library's
// manager is destroyed.
CSoundEffectManager* CSoundDevice::createEffectManager(const msnd::SSeManagerParams* desc,
                                                       IMemoryAllocator* allocator) {
    // Larger tables than the library takes are refused before anything is allocated.
    if (desc == nullptr || desc->groupCount > msnd::kSeMaxGroups ||
        desc->banksPerGroup > msnd::kSeMaxBanksPerGroup) {
        return nullptr;
    }
    allocator = sound_detail::readyAllocator(allocator);
    if (allocator == nullptr) return nullptr;
    const std::size_t objectBytes = sound_detail::objectBytes<CSoundEffectManager>();
    // The rounding keeps the place table, which starts right after the manager's memory, on the
    // block alignment.
    const std::size_t managerBytes =
        sound_detail::roundUp(seManagerGetCreateSize(desc), sound_detail::kBlockAlignment);
    const std::size_t places = std::size_t{desc->groupCount} * desc->banksPerGroup;
    void* block = allocator->allocateAligned(
        objectBytes + managerBytes + places * sizeof(CSoundEffectManager::Place),
        sound_detail::kBlockAlignment, &sound_detail::kObjectInfo);
    if (block == nullptr) return nullptr;
    auto* bytes = static_cast<std::uint8_t*>(block);
    msnd::CMsndSeManager* manager = nullptr;
    // The library's manager is made before the object, so a failure has only the block to free: no
    // destructor to run, no reference to return.
    if (seManagerCreate(&manager, m_core, desc, bytes + objectBytes, managerBytes) != 0 ||
        manager == nullptr) {
        allocator->free(block);
        return nullptr;
    }
    auto* object = new (block) CSoundEffectManager();
    object->m_device = this;
    object->m_allocator = allocator;
    object->m_manager = manager;
    object->m_params = *desc;
    object->m_places =
        reinterpret_cast<CSoundEffectManager::Place*>(bytes + objectBytes + managerBytes);
    // A null header marks a place as empty, so the raw memory must be set before any bank call
    // reads it.
    for (std::size_t i = 0; i < places; ++i) {
        new (&object->m_places[i]) CSoundEffectManager::Place{nullptr, nullptr};
    }
    addRef();
    object->addRef();
    return object;
}

// Places lie group by group: with 4 banks per group, group 2 slot 1 is index 9. Both numbers are
// checked, since slot 4 of group 0 would otherwise land on slot 0 of group 1.
CSoundEffectManager::Place* CSoundEffectManager::placeOf(std::uint32_t group,
                                                         std::uint32_t slot) const {
    if (group >= m_params.groupCount || slot >= m_params.banksPerGroup) return nullptr;
    return &m_places[std::size_t{group} * m_params.banksPerGroup + slot];
}

// Gives up a place's references only if the library's manager fails to report a bank there or
// reports other payload pointers; while it still holds this pair, the payloads must stay alive.
void CSoundEffectManager::dropStalePlace(std::uint32_t group, std::uint32_t slot) {
    Place* place = placeOf(group, slot);
    if (place == nullptr || place->header == nullptr) return;
    msnd::SSeBankPair pair{};
    if (seManagerGetBank(m_manager, group, slot, &pair) == 0 &&
        pair.header == place->header->getPayload() && pair.data == place->data->getPayload()) {
        return;
    }
    const Place old = *place;
    *place = Place{nullptr, nullptr};
    old.header->release();
    old.data->release();
}

bool CSoundEffectManager::addBank(std::uint32_t group, std::uint32_t slot,
                                  CSoundBankHeaderData* header, CSoundBankData* data) {
    if (header == nullptr || data == nullptr) return false;
    // Taken before registering, so the payloads are held from the moment the manager has their
    // addresses. Adding the same pair to its place again is also fine: releasing the old
    // references below leaves the new ones.
    header->addRef();
    data->addRef();
    const msnd::SSeBankPair pair{header->getPayload(), data->getPayload(), header->getPayloadSize(),
                                 data->getPayloadSize()};
    if (seManagerRegisterBank(m_manager, group, slot, &pair) != 0) {
        header->release();
        data->release();
        // A refused bank may still have emptied the place.
        dropStalePlace(group, slot);
        return false;
    }
    Place* place = placeOf(group, slot);
    const Place old = *place;
    *place = Place{header, data};
    if (old.header != nullptr) old.header->release();
    if (old.data != nullptr) old.data->release();
    return true;
}

void CSoundEffectManager::removeBank(std::uint32_t group, std::uint32_t slot) {
    // The result is not needed, because the next call asks the manager what it still holds.
    seManagerUnregisterBank(m_manager, group, slot);
    dropStalePlace(group, slot);
}

void CSoundEffectManager::removeAllBanks() {
    for (std::uint32_t group = 0; group < m_params.groupCount; ++group) {
        for (std::uint32_t slot = 0; slot < m_params.banksPerGroup; ++slot) {
            if (placeOf(group, slot)->header != nullptr) removeBank(group, slot);
        }
    }
}

void CSoundEffectManager::onFinalRelease() {
    // The manager must still exist here, as emptying the places calls into it.
    removeAllBanks();
    seManagerDestroy(m_manager);
    m_manager = nullptr;
    CSoundDevice* device = m_device;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundEffectManager();
    allocator->free(this);
    device->release();
}

}  // namespace mgfx
