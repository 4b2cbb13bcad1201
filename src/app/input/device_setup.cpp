// Finding, creating and setting up the first free DirectInput device of a class.
#include "app/input/device_setup.h"

#include <cstring>

namespace mgfx::detail {
namespace {

// Walks the attached DirectInput devices of one class, keeps the first usable one and prepares it
// for reading. openFirstDevice hands an EnumContext through EnumDevices to enumDevice, which
// filters, creates and probes each candidate and stores the accepted one in the caller's
// FoundDevice. On success the caller holds the device's reference and must release it. The slot
// functions are separate bookkeeping on a 16-bit mask that the caller keeps.
struct EnumContext {
    dinput::IDirectInput8A* directInput;
    int typeByte;
    IsOpenFn isOpen;
    FoundDevice* found;
};

dinput::BOOL enumDevice(const dinput::DIDEVICEINSTANCEA* instance, void* context) {
    auto* ctx = static_cast<EnumContext*>(context);
    // The low byte of dwDevType is the type and the next byte the subtype: 0x0215 gives type 0x15
    // and subtype 0x02.
    if (ctx->typeByte >= 0 &&
        (instance->dwDevType & 0xFF) != static_cast<unsigned>(ctx->typeByte)) {
        return dinput::DIENUM_CONTINUE;
    }
    if (ctx->isOpen(instance->guidInstance)) return dinput::DIENUM_CONTINUE;

    dinput::IDirectInputDevice8A* device = nullptr;
    if (dinput::FAILED(ctx->directInput->CreateDevice(instance->guidInstance, &device, nullptr)) ||
        device == nullptr) {
        return dinput::DIENUM_CONTINUE;
    }
    dinput::DIDEVCAPS caps{};
    caps.dwSize = sizeof caps;
    // Nothing else holds the device yet, so a rejected one must be released here before the search
    // goes on.
    if (dinput::FAILED(device->GetCapabilities(&caps))) {
        device->Release();
        return dinput::DIENUM_CONTINUE;
    }
    ctx->found->device = device;
    ctx->found->instance = instance->guidInstance;
    ctx->found->product = instance->guidProduct;
    ctx->found->subtype = static_cast<std::uint8_t>(instance->dwDevType >> 8);
    return dinput::DIENUM_STOP;
}

}  // namespace

bool sameGuid(const dinput::GUID& a, const dinput::GUID& b) {
    return std::memcmp(&a, &b, sizeof(dinput::GUID)) == 0;
}

bool openFirstDevice(const S_DX9_INPUT_CREATE_PARAM& param, dinput::DWORD deviceClass, int typeByte,
                     IsOpenFn isOpen, const dinput::DIDATAFORMAT& format, FoundDevice* out) {
    *out = FoundDevice{};
    if (param.directInput == nullptr) return false;
    EnumContext ctx{param.directInput, typeByte, isOpen, out};
    const dinput::HRESULT hr =
        param.directInput->EnumDevices(deviceClass, enumDevice, &ctx, dinput::DIEDFL_ATTACHEDONLY);
    // EnumDevices also succeeds when no device was accepted, hence the pointer test. The later
    // steps run only while ok holds, so they never call through null.
    bool ok = dinput::SUCCEEDED(hr) && out->device != nullptr;
    ok = ok && dinput::SUCCEEDED(out->device->SetDataFormat(&format));
    ok = ok &&
         dinput::SUCCEEDED(out->device->SetCooperativeLevel(param.window, param.cooperativeFlags));
    // After a failure here the identifiers in out stay filled; only the null device marks it as
    // unusable.
    if (!ok && out->device != nullptr) {
        out->device->Release();
        out->device = nullptr;
    }
    return ok;
}

std::int32_t takeSlot(std::uint16_t* mask) {
    // With mask 0x0007, slots 0 to 2 are taken, so slot 3 is returned and the mask becomes 0x000F.
    for (std::int32_t slot = 0; slot < static_cast<std::int32_t>(kRegistrySlots); ++slot) {
        const auto bit = static_cast<std::uint16_t>(1u << slot);
        if ((*mask & bit) == 0) {
            *mask = static_cast<std::uint16_t>(*mask | bit);
            return slot;
        }
    }
    return -1;
}

void freeSlot(std::uint16_t* mask, std::int32_t slot) {
    // This also absorbs the -1 that takeSlot gives for a full mask; shifting by it would be
    // undefined.
    if (slot < 0 || slot >= static_cast<std::int32_t>(kRegistrySlots)) return;
    *mask = static_cast<std::uint16_t>(*mask & ~(1u << slot));
}

}  // namespace mgfx::detail
