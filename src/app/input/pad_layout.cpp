// Pad identification by the plug-and-play list, and the canonical button layouts.
#include "app/input/pad_layout.h"

#include <cwchar>
#include <initializer_list>

#include "app/input/input.h"
#include "platform/dinput/wmi.h"

namespace vantor {

namespace {

// Raw button index for canonical 0-3, 4-7 and 8-11, per row. -1 marks a trigger read from
// the device Z axis (canonical 6: Z > 0, canonical 7: Z < 0).
constexpr int kFaceRows[5][4] = {
    {0, 1, 2, 3}, {3, 0, 2, 1}, {0, 3, 1, 2}, {2, 3, 0, 1}, {3, 2, 1, 0},
};
// Row 4 has no trigger buttons: its two -1 entries sit in columns 2 and 3, the slots for canonical
// 6 and 7.
constexpr int kShoulderRows[5][4] = {
    {4, 5, 6, 7}, {6, 7, 4, 5}, {4, 6, 5, 7}, {6, 8, 7, 9}, {4, 5, -1, -1},
};
// The last two rows reuse raw buttons that their partner shoulder row leaves free: row 5 takes raw
// 6 and 7 beside shoulder row 4, and row 4 takes raw 4 and 5 beside shoulder row 3.
constexpr int kRestRows[6][4] = {
    {8, 9, 10, 11}, {10, 11, 8, 9}, {10, 11, 9, 8}, {11, 10, 8, 9}, {10, 11, 4, 5}, {8, 9, 6, 7},
};

enum class AxisChange { None, RightFromRotation, RightFromRotationClear, SwapZRz };

struct Layout {
    // The three numbers are row indices into kFaceRows, kShoulderRows and kRestRows. Nothing
    // checks them at run time, so a new entry must stay within the tables.
    int face;
    int shoulder;
    int rest;
    AxisChange axes;
    bool padFromAxes;
};

struct ProductLayout {
    std::uint32_t product;
    Layout layout;
};

constexpr Layout kXInputLayout{3, 4, 5, AxisChange::RightFromRotationClear, false};
constexpr Layout kDefaultLayout{1, 1, 1, AxisChange::None, false};
constexpr std::uint32_t kCopiedPadProduct = 0x06676666;

// A new product that the directional-pad copy should also cover needs more than a row here,
// because applyPadLayout tests kCopiedPadProduct by itself.
constexpr ProductLayout kProducts[] = {
    {0x028E045E, kXInputLayout},
    {0x02FF045E, kXInputLayout},
    {0x000C0F0D, {3, 4, 5, AxisChange::RightFromRotation, false}},
    {0x00120E8F, {3, 2, 1, AxisChange::SwapZRz, false}},
    {0x30130D9D, {3, 2, 1, AxisChange::None, true}},
    {0xB0470583, {3, 0, 1, AxisChange::None, true}},
    {0x333111FF, {0, 0, 0, AxisChange::None, false}},
    {0x100405B8, {0, 0, 1, AxisChange::None, false}},
    {0xC00312BD, {4, 3, 4, AxisChange::None, false}},
    {0x88880925, {1, 1, 2, AxisChange::None, true}},
    {0x0268054C, {1, 1, 2, AxisChange::None, false}},
    {kCopiedPadProduct, {1, 1, 3, AxisChange::None, true}},
    {0xC216046D, {2, 0, 1, AxisChange::None, false}},
    {0x05C4054C, {2, 0, 1, AxisChange::None, false}},
    {0x004D0F0D, {2, 0, 1, AxisChange::None, false}},
    {0x00090F0D, {2, 0, 1, AxisChange::None, false}},
    {0x00030E8F, {1, 1, 1, AxisChange::None, true}},
};

// The flag outranks the table, so a listed pad that is flagged still gets the XInput layout. The
// reference points at static constants and stays valid.
const Layout& selectLayout(std::uint32_t productWord, bool xinput) {
    if (xinput) return kXInputLayout;
    for (const ProductLayout& p : kProducts) {
        if (p.product == productWord) return p.layout;
    }
    return kDefaultLayout;
}

constexpr int kPadUp = 21, kPadRight = 22, kPadDown = 23, kPadLeft = 24;
constexpr std::uint32_t kHatCentred = 0xFFFFFFFFu;

// Angles are hundredths of a degree clockwise from up and must match exactly: 4500 sets up and
// right, while 1000 or 36000 sets nothing. Bytes are set but not cleared, so a direction already
// down stays down.
void decodeHat(std::uint32_t hat, dinput::BYTE* buttons) {
    struct Direction {
        std::uint32_t angle;
        int first;
        int second;
    };
    static constexpr Direction kDirections[] = {
        {0, kPadUp, -1},       {4500, kPadUp, kPadRight},
        {9000, kPadRight, -1}, {13500, kPadRight, kPadDown},
        {18000, kPadDown, -1}, {22500, kPadDown, kPadLeft},
        {27000, kPadLeft, -1}, {31500, kPadLeft, kPadUp},
    };
    for (const Direction& d : kDirections) {
        if (d.angle != hat) continue;
        buttons[d.first] = 1;
        if (d.second >= 0) buttons[d.second] = 1;
        return;
    }
}

// Up to four hex digits right after the prefix; 0 when there are none.
std::uint32_t parseHexAfter(const wchar_t* text, const wchar_t* prefix) {
    const wchar_t* p = std::wcsstr(text, prefix);
    if (!p) return 0;
    p += std::wcslen(prefix);
    std::uint32_t value = 0;
    int digits = 0;
    // Stopping at four digits keeps the value within 16 bits, so the caller's shift by 16 loses
    // nothing. The terminating null is no hex digit and also ends the loop. "045E" builds 0, 4,
    // 0x45, 0x45E.
    for (; digits < 4; ++digits, ++p) {
        std::uint32_t d;
        if (*p >= L'0' && *p <= L'9') {
            d = static_cast<std::uint32_t>(*p - L'0');
        } else if (*p >= L'A' && *p <= L'F') {
            d = static_cast<std::uint32_t>(*p - L'A' + 10);
        } else if (*p >= L'a' && *p <= L'f') {
            d = static_cast<std::uint32_t>(*p - L'a' + 10);
        } else {
            break;
        }
        value = value * 16 + d;
    }
    return digits ? value : 0;
}

template <class T>
void releaseCom(T*& object) {
    if (object) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

// Call this once per fresh device state. The rewrite is a permutation, so a second pass would
// scramble it: with face row 1, slot 0 holds raw 3 after one pass and raw 1 after two.
void applyPadLayout(mgfx::S_DX9_PAD_STATE* state, std::uint32_t productWord, bool xinput) {
    if (!state) return;
    dinput::DIJOYSTATE2& js = state->state;
    dinput::BYTE raw[32];
    // The slots are overwritten while they are being reordered, so sources come from this copy.
    // With face row 1, slot 0 receives raw 3 first, and slot 1 would then read that instead of raw
    // 0.
    for (int i = 0; i < 32; ++i) raw[i] = js.rgbButtons[i];
    // Saved before the axis change, which may put the right stick into Z while the triggers still
    // need the device value.
    const dinput::LONG deviceZ = js.lZ;

    const Layout& layout = selectLayout(productWord, xinput);
    switch (layout.axes) {
        case AxisChange::None:
            break;
        case AxisChange::RightFromRotation:
            js.lZ = js.lRx;
            js.lRz = js.lRy;
            break;
        // Z 10, Rx 20, Ry 30, Rz 40 become Z 20, Rx 0, Ry 0, Rz 30. Without the clearing, Rx and
        // Ry would keep 20 and 30.
        case AxisChange::RightFromRotationClear:
            js.lZ = js.lRx;
            js.lRz = js.lRy;
            js.lRx = 0;
            js.lRy = 0;
            break;
        case AxisChange::SwapZRz: {
            const dinput::LONG z = js.lZ;
            js.lZ = js.lRz;
            js.lRz = z;
            break;
        }
    }
    // These bytes are a starting point: the hat can add directions below, and the axes can replace
    // all four.
    if (!xinput && productWord == kCopiedPadProduct) {
        js.rgbButtons[kPadUp] = raw[12];
        js.rgbButtons[kPadRight] = raw[11];
        js.rgbButtons[kPadDown] = raw[14];
        js.rgbButtons[kPadLeft] = raw[15];
    }

    for (int i = 0; i < 4; ++i) {
        js.rgbButtons[i] = raw[kFaceRows[layout.face][i]];
        const int s = kShoulderRows[layout.shoulder][i];
        if (s >= 0) {
            js.rgbButtons[4 + i] = raw[s];
        } else {
            // One signed axis carries both triggers, so they cannot both read as down. Z 127 gives
            // 1 in slot 6 and 0 in slot 7; Z 0 gives neither. Pressed is 1 here but the raw byte
            // elsewhere, so test for nonzero.
            js.rgbButtons[4 + i] = (i == 2) ? (deviceZ > 0) : (deviceZ < 0);
        }
        js.rgbButtons[8 + i] = raw[kRestRows[layout.rest][i]];
    }

    const std::uint32_t hat = js.rgdwPOV[0];
    decodeHat(hat, js.rgbButtons);

    // Z and Rz are compared after the axis change. Unlike the hat, this overwrites all four bytes,
    // so X 1 releases a right that was down, and X -2 with Y -2 gives up and left. With Z 0 and Rz
    // 1 the earlier bytes stay.
    if (layout.padFromAxes && hat == kHatCentred && js.lZ == js.lRz && js.lZ >= -1 && js.lZ <= 1) {
        js.rgbButtons[kPadUp] = js.lY < -1;
        js.rgbButtons[kPadRight] = js.lX > 1;
        js.rgbButtons[kPadDown] = js.lY > 1;
        js.rgbButtons[kPadLeft] = js.lX < -1;
    }
}

void padLayoutCallback(mgfx::S_DX9_PAD_STATE* state, std::int32_t, std::int32_t, std::int32_t,
                       std::int32_t) {
    applyPadLayout(state, getInputPadProduct(), isInputPadXInput());
}

// Blocks while it walks the device list, and each batch may wait up to kTimeoutMs, so keep it out
// of per-frame code. Every failure falls through to the shared cleanup at the end.
bool isXInputDevice(std::uint32_t productWord) {
    // S_FALSE, meaning COM was already initialised on this thread, counts as success and also
    // needs its CoUninitialize.
    const bool comInitialised = wmi::SUCCEEDED(wmi::CoInitialize(nullptr));

    wmi::IWbemLocator* locator = nullptr;
    wmi::IWbemServices* services = nullptr;
    wmi::IEnumWbemClassObject* enumerator = nullptr;
    wmi::BSTR nameSpace = wmi::SysAllocString(L"\\\\.\\root\\cimv2");
    wmi::BSTR className = wmi::SysAllocString(L"Win32_PNPEntity");
    wmi::BSTR deviceIdName = wmi::SysAllocString(L"DeviceID");
    bool found = false;

    void* created = nullptr;
    if (nameSpace && className && deviceIdName &&
        wmi::SUCCEEDED(wmi::CoCreateInstance(wmi::CLSID_WbemLocator, nullptr,
                                             wmi::CLSCTX_INPROC_SERVER, wmi::IID_IWbemLocator,
                                             &created)) &&
        created) {
        locator = static_cast<wmi::IWbemLocator*>(created);
    }
    if (locator && wmi::FAILED(locator->ConnectServer(nameSpace, nullptr, nullptr, nullptr, 0,
                                                      nullptr, nullptr, &services))) {
        services = nullptr;
    }
    if (services) {
        // A refused blanket leaves the default security; the query may still answer.
        wmi::CoSetProxyBlanket(services, wmi::RPC_C_AUTHN_WINNT, wmi::RPC_C_AUTHZ_NONE, nullptr,
                               wmi::RPC_C_AUTHN_LEVEL_CALL, wmi::RPC_C_IMP_LEVEL_IMPERSONATE,
                               nullptr, wmi::EOAC_NONE);
        if (wmi::FAILED(services->CreateInstanceEnum(className, 0, nullptr, &enumerator))) {
            enumerator = nullptr;
        }
    }

    constexpr wmi::ULONG kBatch = 20;
    constexpr wmi::LONG kTimeoutMs = 10000;
    while (enumerator && !found) {
        wmi::IWbemClassObject* objects[kBatch] = {};
        wmi::ULONG returned = 0;
        const wmi::HRESULT hr = enumerator->Next(kTimeoutMs, kBatch, objects, &returned);
        // A short batch does not end the scan; an empty one does. Without a match or a timeout, 45
        // devices arrive as 20, 20 and 5, and a fourth call returns none.
        if (wmi::FAILED(hr) || returned == 0) break;
        if (returned > kBatch) returned = kBatch;
        for (wmi::ULONG i = 0; i < returned; ++i) {
            // After a match the loop keeps running so that the remaining objects of the batch are
            // released.
            if (!found && objects[i]) {
                wmi::VARIANT value;
                wmi::VariantInit(&value);
                if (wmi::SUCCEEDED(objects[i]->Get(deviceIdName, 0, &value, nullptr, nullptr)) &&
                    value.vt == wmi::VT_BSTR && value.bstrVal &&
                    std::wcsstr(value.bstrVal, L"IG_")) {
                    const std::uint32_t vid = parseHexAfter(value.bstrVal, L"VID_");
                    const std::uint32_t pid = parseHexAfter(value.bstrVal, L"PID_");
                    // VID_045E with PID_028E gives 0x028E045E. A missing or unreadable id counts
                    // as 0 and can match a product word with 0 in that half.
                    if (((pid << 16) | vid) == productWord) found = true;
                }
                // Frees the string inside the variant, so both ids are parsed before this point.
                wmi::VariantClear(&value);
            }
            releaseCom(objects[i]);
        }
    }

    // Interfaces must be released before CoUninitialize closes the apartment they live in.
    releaseCom(enumerator);
    releaseCom(services);
    releaseCom(locator);
    for (wmi::BSTR text : {deviceIdName, className, nameSpace}) {
        if (text) wmi::SysFreeString(text);
    }
    if (comInitialised) wmi::CoUninitialize();
    return found;
}

}  // namespace vantor
