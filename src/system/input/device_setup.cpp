// Finding, creating and setting up the first free DirectInput device of a class.
#include "system/input/device_setup.h"

#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx::detail {
namespace {

// Takes the first attached DirectInput device of a class that passes the callback's checks, and
// keeps it in a registry until its release. openFirstDevice sends an EnumContext through the
// enumeration, and enumDevice writes its hit into the FoundDevice that the context points to. The
// caller hands that result to registerDevice, and releaseDevice later undoes the registration.
// List, slot mask and count describe the same devices, so they change together under the system
// lock.
struct EnumContext {
    dinput::IDirectInput8A* directInput;
    int typeByte;
    const DeviceRegistry* registry;
    FoundDevice* found;
};

// Refuses a candidate by answering DIENUM_CONTINUE, so one unusable device does not end the
// search. The result is filled in after the last check, which lets a null device mean that nothing
// matched.
dinput::BOOL enumDevice(const dinput::DIDEVICEINSTANCEA* instance, void* context) {
    auto* ctx = static_cast<EnumContext*>(context);
    if (ctx->typeByte >= 0 &&
        (instance->dwDevType & 0xFF) != static_cast<unsigned>(ctx->typeByte)) {
        return dinput::DIENUM_CONTINUE;
    }
    if (ctx->registry->isOpen(instance->guidInstance)) return dinput::DIENUM_CONTINUE;

    dinput::IDirectInputDevice8A* device = nullptr;
    if (dinput::FAILED(ctx->directInput->CreateDevice(instance->guidInstance, &device, nullptr)) ||
        device == nullptr) {
        return dinput::DIENUM_CONTINUE;
    }
    dinput::DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    if (dinput::FAILED(device->GetCapabilities(&caps))) {
        // The created interface already holds a reference, which must go before the next candidate
        // is tried.
        device->Release();
        return dinput::DIENUM_CONTINUE;
    }
    ctx->found->device = device;
    ctx->found->instance = instance->guidInstance;
    ctx->found->product = instance->guidProduct;
    // For example, a dwDevType of 0x0412 has type byte 0x12 and subtype 0x04.
    ctx->found->subtype = static_cast<std::uint8_t>(instance->dwDevType >> 8);
    return dinput::DIENUM_STOP;
}

}  // namespace

bool openFirstDevice(const S_DX9_INPUT_CREATE_PARAM& param, dinput::DWORD deviceClass, int typeByte,
                     const DeviceRegistry& registry, const dinput::DIDATAFORMAT& format,
                     FoundDevice* out) {
    *out = FoundDevice{};
    if (param.directInput == nullptr) return false;
    EnumContext ctx{param.directInput, typeByte, &registry, out};
    const dinput::HRESULT hr =
        param.directInput->EnumDevices(deviceClass, enumDevice, &ctx, dinput::DIEDFL_ATTACHEDONLY);
    // An enumeration that finds nothing can still succeed, hence the null test. The chain stops at
    // the first failing step.
    bool ok = dinput::SUCCEEDED(hr) && out->device != nullptr;
    ok = ok && dinput::SUCCEEDED(out->device->SetDataFormat(&format));
    ok = ok &&
         dinput::SUCCEEDED(out->device->SetCooperativeLevel(param.window, param.cooperativeFlags));
    if (!ok && out->device != nullptr) {
        out->device->Release();
        out->device = nullptr;
    }
    return ok;
}

bool DeviceRegistry::isOpen(const dinput::GUID& instance) const {
    for (const CDX9InputDevice* d = head; d != nullptr; d = d->m_next) {
        if (d->m_instance == instance) return true;
    }
    return false;
}

// Expects a fresh object, whose m_prev is still null, and a registry that is not full; with 16
// bits taken the slot would stay -1.
void registerDevice(DeviceRegistry& registry, CDX9InputDevice* device, const FoundDevice& found) {
    device->m_device = found.device;
    device->m_instance = found.instance;
    device->m_product = found.product;
    device->m_next = registry.head;
    if (registry.head != nullptr) registry.head->m_prev = device;
    registry.head = device;
    device->m_slot = -1;
    // With slots at 0b0101, bit 1 is the first one clear: the device gets slot 1 and the mask
    // becomes 0b0111.
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kRegistrySlots); ++slot) {
        const auto bit = static_cast<std::uint16_t>(1u << slot);
        if ((registry.slots & bit) == 0) {
            registry.slots = static_cast<std::uint16_t>(registry.slots | bit);
            device->m_slot = slot;
            break;
        }
    }
    ++registry.count;
}

void releaseDevice(DeviceRegistry& registry, CDX9InputDevice* device) {
    CDX9System* system = getSystem();
    if (system != nullptr) system->lockSystem();
    if (device->m_device != nullptr) {
        device->m_device->Unacquire();
        device->m_device->Release();
        device->m_device = nullptr;
    }
    if (device->m_prev != nullptr) device->m_prev->m_next = device->m_next;
    if (device->m_next != nullptr) device->m_next->m_prev = device->m_prev;
    // Needs m_next, so the unlinking comes before the destructor.
    if (registry.head == device) registry.head = device->m_next;
    if (device->m_slot >= 0 && device->m_slot < static_cast<std::int32_t>(kRegistrySlots)) {
        registry.slots = static_cast<std::uint16_t>(registry.slots & ~(1u << device->m_slot));
    }
    if (registry.count > 0) --registry.count;
    // Keeps the address for the allocator, since the object may not be used once destroyed.
    void* memory = device;
    device->~CDX9InputDevice();  // virtual: destroys the whole device
    if (system != nullptr) {
        system->getAllocator()->free(memory);
        system->unlockSystem();
    }
}

}  // namespace mgfx::detail
