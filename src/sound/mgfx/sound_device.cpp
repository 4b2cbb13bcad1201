// The sound device and the device table.
#include "sound/mgfx/sound_device.h"

#include <new>

#include "sound/mgfx/sound_resource_detail.h"
#include "sound/msnd/msnd_device_core.h"

namespace mgfx {

using sound_detail::SystemLock;

namespace {

CSoundDevice* g_devices[kSoundDeviceSlots] = {};

bool inTable(int slot) { return slot >= 0 && slot < kSoundDeviceSlots; }

// The sound library's plain device: the default output, stereo, no effects or sends.
constexpr msnd::SDeviceCoreParams kDefaultCoreParams{0, 0, 2, 0, 0};

}  // namespace

// The slot's device with a reference added, or null when the slot is empty (under the lock).
static CSoundDevice* takeSlotDevice(int slot) {
    if (g_devices[slot] == nullptr) return nullptr;
    g_devices[slot]->addRef();
    return g_devices[slot];
}

CSoundDevice* createSoundDevice(int slot, const SSoundDeviceDesc* desc,
                                IMemoryAllocator* allocator) {
    if (!inTable(slot)) return nullptr;
    {
        SystemLock lock;
        if (desc != nullptr && desc->existingDevice != nullptr) {
            g_devices[slot] = desc->existingDevice;
            desc->existingDevice->addRef();
            return desc->existingDevice;
        }
        if (CSoundDevice* present = takeSlotDevice(slot)) return present;
    }
    allocator = sound_detail::readyAllocator(allocator);
    if (allocator == nullptr) return nullptr;

    // The core is made outside the graphics system's lock: it takes locks of its own that the
    // players later hold while they take the system's.
    const msnd::SDeviceCoreParams* params =
        desc != nullptr && desc->params != nullptr ? desc->params : &kDefaultCoreParams;
    msnd::CMsndDeviceCore* external = desc != nullptr ? desc->externalCore : nullptr;
    const std::size_t objectBytes = sound_detail::objectBytes<CSoundDevice>();
    const std::size_t coreBytes =
        external != nullptr ? 0 : msnd::CMsndDeviceCore::getRequiredMemorySize(params);
    void* block = allocator->allocateAligned(objectBytes + coreBytes, sound_detail::kBlockAlignment,
                                             &sound_detail::kObjectInfo);
    if (block == nullptr) return nullptr;

    auto* device = new (block) CSoundDevice();
    device->m_allocator = allocator;
    device->m_slot = static_cast<std::uint8_t>(slot);
    if (external != nullptr) {
        device->m_core = external;
        device->m_ownsCore = 0;
    } else {
        msnd::CMsndDeviceCore* core = nullptr;
        if (msnd::CMsndDeviceCore::create(
                &core, params, static_cast<std::uint8_t*>(block) + objectBytes, coreBytes) != 0 ||
            core == nullptr) {
            device->~CSoundDevice();
            allocator->free(block);
            return nullptr;
        }
        device->m_core = core;
        device->m_ownsCore = 1;
    }
    device->m_streamPlayerDesc = SSoundStreamPlayerDesc{0, kSoundStreamBufferBytes, nullptr, 1};
    device->m_inMemoryPlayerDesc = SSoundInMemoryPlayerDesc{0, kDefaultInMemoryVoices, 0, 0, 1};
    CSoundDevice* present = nullptr;
    {
        SystemLock lock;
        present = takeSlotDevice(slot);
        if (present == nullptr) {
            g_devices[slot] = device;
            device->addRef();
        }
    }
    if (present == nullptr) return device;
    // Another thread filled the slot meanwhile: its device is the slot's.
    if (device->m_ownsCore != 0) msnd::CMsndDeviceCore::destroy(device->m_core);
    device->~CSoundDevice();
    allocator->free(block);
    return present;
}

CSoundDevice* getSoundDevice(int slot) {
    if (!inTable(slot)) return nullptr;
    SystemLock lock;
    return g_devices[slot];
}

void CSoundDevice::onFinalRelease() {
    {
        SystemLock lock;
        // Every slot it was put in (a description may have named it for another slot).
        for (CSoundDevice*& entry : g_devices) {
            if (entry == this) entry = nullptr;
        }
    }
    if (m_ownsCore != 0) msnd::CMsndDeviceCore::destroy(m_core);
    m_core = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CSoundDevice();
    allocator->free(this);
}

msnd::CMsndDeviceCore* CSoundDevice::getCore() const { return m_core; }

int CSoundDevice::getSlot() const { return m_slot; }

void CSoundDevice::update(std::uint32_t mask) {
    // -1 only for a core that is not initialised; the frame has no one to tell.
    if (m_core != nullptr) m_core->update(mask);
}

}  // namespace mgfx
