// Private steps shared by the pad and the keyboard: finding and setting up a DirectInput device
// and the 16-slot mask of a device registry.
#pragma once

#include <cstdint>

#include "app/input/standard_devices.h"
#include "platform/dinput/dinput.h"

namespace mgfx::detail {

constexpr std::uint32_t kRegistrySlots = 16;

bool sameGuid(const dinput::GUID& a, const dinput::GUID& b);

// Asked for each attached device before it is created: true when an open device uses it.
using IsOpenFn = bool (*)(const dinput::GUID& instance);

struct FoundDevice {
    dinput::IDirectInputDevice8A* device = nullptr;
    dinput::GUID instance{};
    dinput::GUID product{};
    std::uint8_t subtype = 0;  // second byte of the device type
};

// Creates the first attached device of the class that is not open (and whose type byte is
// typeByte, unless it is negative) and whose capabilities can be read, then sets its data
// format and cooperative level. On failure answers false with no device left open.
bool openFirstDevice(const S_DX9_INPUT_CREATE_PARAM& param, dinput::DWORD deviceClass, int typeByte,
                     IsOpenFn isOpen, const dinput::DIDATAFORMAT& format, FoundDevice* out);

// The lowest free slot of the mask, marked used; -1 when all 16 are used.
std::int32_t takeSlot(std::uint16_t* mask);
void freeSlot(std::uint16_t* mask, std::int32_t slot);

}  // namespace mgfx::detail
