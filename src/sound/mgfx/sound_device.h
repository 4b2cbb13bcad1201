// The graphics library's sound device: the sound library's device core in one block with the
// object, shared by slot through the device table (slot 0 is the engine's), counted under the
// graphics system's lock. createSoundDevice answers the slot's device with a reference added,
// making it first when the slot is empty; the last release destroys the core (when owned),
// clears the slot and frees the block. Game thread, except the counts.
#pragma once

#include <cstdint>

#include "system/mgfx/resource.h"

namespace msnd {
class CMsndDeviceCore;
struct SDeviceCoreParams;
}  // namespace msnd

namespace mgfx {

class IMemoryAllocator;

constexpr int kSoundDeviceSlots = 4;

struct SSoundDeviceDesc {
    // When set, this device goes into the slot (with a reference) and nothing is created.
    class CSoundDevice* existingDevice = nullptr;
    // The core's parameters (null: the defaults of the sound library).
    const msnd::SDeviceCoreParams* params = nullptr;
    // When set, this core is used as it is and not destroyed with the device.
    msnd::CMsndDeviceCore* externalCore = nullptr;
};

class CSoundDevice : public CSafeResource {
public:
    void onFinalRelease() override;
    msnd::CMsndDeviceCore* getCore() const;
    int getSlot() const;
    // The per-frame update (mask as the sound library's update takes it).
    void update(std::uint32_t mask);
};

// The device with one reference added, or null (slot outside the table, allocator not ready,
// the core refused).
CSoundDevice* createSoundDevice(int slot, const SSoundDeviceDesc* desc,
                                IMemoryAllocator* allocator);
// The slot's device without a reference, or null.
CSoundDevice* getSoundDevice(int slot);

}  // namespace mgfx
