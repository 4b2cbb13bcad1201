// Private steps shared by the pad and the keyboard: finding and setting up a DirectInput device,
// and the registry of the open devices of a class.
#pragma once

#include <cstdint>

#include "system/input/standard_devices.h"
#include "platform/dinput/dinput.h"

namespace mgfx::detail {

constexpr std::uint32_t kRegistrySlots = 16;

// The open devices of one class: a list, an open count and a 16-slot mask. Changed only under
// the system lock.
struct DeviceRegistry {
    CDX9InputDevice* head = nullptr;
    std::uint8_t count = 0;
    std::uint16_t slots = 0;

    bool isFull() const { return count >= kRegistrySlots; }
    // True when an open device has this instance identifier.
    bool isOpen(const dinput::GUID& instance) const;
};

struct FoundDevice {
    dinput::IDirectInputDevice8A* device = nullptr;
    dinput::GUID instance{};
    dinput::GUID product{};
    std::uint8_t subtype = 0;  // second byte of the device type
};

// Creates the first attached device of the class that the registry does not hold (and whose
// type byte is typeByte, unless it is negative) and whose capabilities can be read, then sets
// its data format and cooperative level. On failure answers false with no device left open.
bool openFirstDevice(const S_DX9_INPUT_CREATE_PARAM& param, dinput::DWORD deviceClass, int typeByte,
                     const DeviceRegistry& registry, const dinput::DIDATAFORMAT& format,
                     FoundDevice* out);

// Gives a new device object what was found, links it at the head and takes the lowest free slot.
void registerDevice(DeviceRegistry& registry, CDX9InputDevice* device, const FoundDevice& found);
// The release of a device at count 0, under the system lock: unacquires and releases the
// DirectInput device, unlinks, frees the slot, destroys the object and frees its memory through
// the system allocator.
void releaseDevice(DeviceRegistry& registry, CDX9InputDevice* device);

}  // namespace mgfx::detail
