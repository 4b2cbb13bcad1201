// The DirectInput game pad: creation, polls, reads, key-log records and the pad registry.
#include <new>

#include "system/input/device_setup.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"

namespace mgfx {
namespace {

// Canonical button of each record bit.
constexpr std::uint8_t kRecordButtons[16] = {10, 11, 21, 22, 23, 24, 6, 7, 4, 5, 1, 3, 2, 0, 8, 9};
// DirectInput marks a pressed button with the high bit of its byte. Layout and playback write the
// same value, while the readers accept anything that is not zero.
constexpr std::uint8_t kDown = 0x80;
// Turns the -128..127 axis range into about -1..1. An inverted Y can reach 129, which gives
// 1.0078125.
constexpr float kStickScale = 1.0f / 128.0f;
constexpr S_ALLOCATION_INFO kPadAllocation{ALLOC_TAG_CHUNK_STREAM, 0};  // tag 3

// Pad registry; changed only under the system lock.
detail::DeviceRegistry g_pads;

// X axes read 0 inside the band; Y axes are inverted so that up is positive.
std::int32_t stickX(std::int32_t raw, std::int32_t low, std::int32_t high) {
    // Both ends belong to the band: with limits -38 and 38, raw 38 reads 0 and raw 39 reads 39.
    return (low <= raw && raw <= high) ? 0 : raw;
}
std::int32_t stickY(std::int32_t raw, std::int32_t low, std::int32_t high) {
    if (low <= raw && raw <= high) return 0;
    return static_cast<std::int32_t>(1u - static_cast<std::uint32_t>(raw));  // wraps, never UB
}

// Dead-zone band limit: trunc(fraction x scale), kept far from the int32 limits.
std::int32_t bandLimit(float fraction, float scale) {
    // The limit of 1e9 keeps the conversion to int32 defined for huge fractions and leaves room
    // for the + 1 in setDeadZone. Truncation goes towards zero: 0.3 x 128 = 38.4 becomes 38.
    const double v = static_cast<double>(fraction) * static_cast<double>(scale);
    if (!(v == v)) return 0;  // NaN
    constexpr double kLimit = 1.0e9;
    return static_cast<std::int32_t>(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

// Writes just the low bytes, so a negative value cut to two bytes keeps its two's complement form:
// -126 becomes 0x82 0xFF.
void putLe(std::uint8_t* out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
std::uint32_t getLe(const std::uint8_t* in, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}
// The step through int16 restores the sign that getLe drops: 0x80 0xFF reads as 0xFF80 and becomes
// -128.
std::int32_t getLe16Signed(const std::uint8_t* in) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(getLe(in, 2)));
}

// Neutral layout: buttons stay in device order; the first hat becomes buttons 21-24 (up, right,
// down, left), diagonals pressing two of them.
void neutralLayout(S_DX9_PAD_STATE* pad, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {
    const dinput::DWORD pov = pad->state.rgdwPOV[0];
    bool up = false, right = false, down = false, left = false;
    // DirectInput reports a centred hat with 0xFFFF in the low word; the four buttons then stay
    // released.
    if ((pov & 0xFFFF) != 0xFFFF) {
        // Hat angles are hundredths of a degree, clockwise from up. The ranges share their ends,
        // so 4500 gives up and right together; up needs an "or" because its range crosses 0.
        const dinput::DWORD a = pov % 36000;
        up = a >= 31500 || a <= 4500;
        right = a >= 4500 && a <= 13500;
        down = a >= 13500 && a <= 22500;
        left = a >= 22500 && a <= 31500;
    }
    pad->state.rgbButtons[21] = up ? kDown : 0;
    pad->state.rgbButtons[22] = right ? kDown : 0;
    pad->state.rgbButtons[23] = down ? kDown : 0;
    pad->state.rgbButtons[24] = left ? kDown : 0;
}

// Sets one axis to -128..127 by id; a failure stops the enumeration.
dinput::BOOL setAxisRange(const dinput::DIDEVICEOBJECTINSTANCEA* object, void* context) {
    auto* device = static_cast<dinput::IDirectInputDevice8A*>(context);
    dinput::DIPROPRANGE range{};
    // DirectInput expects both the size of the whole property and that of its header.
    range.diph.dwSize = sizeof range;
    range.diph.dwHeaderSize = sizeof range.diph;
    range.diph.dwObj = object->dwType;
    range.diph.dwHow = dinput::DIPH_BYID;
    range.lMin = -128;
    range.lMax = 127;
    if (dinput::FAILED(device->SetProperty(dinput::DIPROP::RANGE, &range.diph))) {
        // Stopping does not make the enumeration itself fail, so creation goes on with the
        // remaining axes left at the range they had.
        return dinput::DIENUM_STOP;
    }
    return dinput::DIENUM_CONTINUE;
}

// The dead-zone bands assume positions, not movement since the last read. DIPH_DEVICE with object
// 0 applies the mode to the whole device.
bool setAbsoluteAxes(dinput::IDirectInputDevice8A* device) {
    dinput::DIPROPDWORD mode{};
    mode.diph.dwSize = sizeof mode;
    mode.diph.dwHeaderSize = sizeof mode.diph;
    mode.diph.dwObj = 0;
    mode.diph.dwHow = dinput::DIPH_DEVICE;
    mode.dwData = dinput::DIPROPAXISMODE_ABS;
    return dinput::SUCCEEDED(device->SetProperty(dinput::DIPROP::AXISMODE, &mode.diph));
}

}  // namespace

// Returns a pad holding one reference for the caller, or null when there is no system, no
// parameter block, no free slot, no usable device or no memory.
CDX9StandardPad* createStandardPad(const S_DX9_INPUT_CREATE_PARAM* param) {
    CDX9System* system = getSystem();
    if (system == nullptr || param == nullptr) return nullptr;
    system->lockSystem();
    // The lambda lets each early return reach the single unlock below. The lock spans both the
    // search and the registration, so two callers cannot claim the same slot or device.
    CDX9StandardPad* pad = [&]() -> CDX9StandardPad* {
        if (g_pads.isFull()) return nullptr;
        detail::FoundDevice found;
        if (!detail::openFirstDevice(*param, dinput::DI8DEVCLASS_GAMECTRL, -1, g_pads,
                                     dinput::c_dfDIJoystick2, &found)) {
            return nullptr;
        }
        dinput::IDirectInputDevice8A* device = found.device;
        void* memory = nullptr;
        // Memory is asked for last, so whichever step fails, releasing the device is the whole
        // clean-up.
        if (dinput::FAILED(device->EnumObjects(setAxisRange, device, dinput::DIDFT_AXIS)) ||
            !setAbsoluteAxes(device) ||
            (memory = system->getAllocator()->allocateZeroed(sizeof(CDX9StandardPad),
                                                             &kPadAllocation)) == nullptr) {
            device->Release();
            return nullptr;
        }
        auto* created = new (memory) CDX9StandardPad();
        detail::registerDevice(g_pads, created, found);
        created->setDeadZone(0.3f);
        created->m_layout = neutralLayout;
        created->addRef();
        // The result is not needed: a poll that cannot read the device tries to acquire it again.
        device->Acquire();
        return created;
    }();
    system->unlockSystem();
    return pad;
}

void CDX9StandardPad::onFinalRelease() { detail::releaseDevice(g_pads, this); }

// Takes one state from the attached player or else from the device, then passes a valid state to
// the recorder. True means that the state is valid.
bool CDX9StandardPad::poll() {
    // The old state is saved first because isPressed compares the two. Clearing valid leaves the
    // old buttons and axes in place, so readers must test it.
    m_previous = m_current;
    m_current.valid = 0;

    // An attached player shuts out the device even after its log has ended; polls then return
    // false until it is detached.
    if (m_player != nullptr && m_player->isAttached()) {
        std::uint8_t record[kPadRecordBytes];
        if (m_player->readRecord(record)) {
            unpackRecord(record, &m_current);
            m_current.valid = 1;
        }
    } else if (m_device != nullptr) {
        const dinput::HRESULT hr = m_device->Poll();
        if ((hr == dinput::DI_OK || hr == dinput::DI_NOEFFECT) &&
            dinput::SUCCEEDED(m_device->GetDeviceState(sizeof m_current.state, &m_current.state))) {
            m_current.valid = 1;
            // Runs before recording, so records hold the rearranged buttons. Playback skips it
            // because records are already in that order.
            if (m_layout != nullptr) m_layout(&m_current, m_xLow, m_yLow, m_xHigh, m_yHigh);
        } else {
            // This poll still reports false; fresh data can come with the next one.
            m_device->Acquire();
        }
    }

    if (m_current.valid != 0 && m_recorder != nullptr && m_recorder->isAttached()) {
        std::uint8_t record[kPadRecordBytes];
        packRecord(m_current, m_xLow, m_yLow, m_xHigh, m_yHigh, record);
        m_recorder->writeRecord(static_cast<std::uint32_t>(m_slot), record);
    }
    return m_current.valid != 0;
}

bool CDX9StandardPad::isHeld(std::uint32_t button) const {
    // DIJOYSTATE2 has 128 buttons, so larger numbers read as released instead of running past the
    // array.
    return m_current.valid != 0 && button < 128 && m_current.state.rgbButtons[button] != 0;
}

bool CDX9StandardPad::isPressed(std::uint32_t button) const {
    return m_current.valid != 0 && button < 128 && m_current.state.rgbButtons[button] != 0 &&
           m_previous.state.rgbButtons[button] == 0;
}

void CDX9StandardPad::getLeftStick(std::int32_t* x, std::int32_t* y) const {
    const bool valid = m_current.valid != 0;
    *x = valid ? stickX(m_current.state.lX, m_xLow, m_xHigh) : 0;
    *y = valid ? stickY(m_current.state.lY, m_yLow, m_yHigh) : 0;
}

void CDX9StandardPad::getRightStick(std::int32_t* x, std::int32_t* y) const {
    const bool valid = m_current.valid != 0;
    *x = valid ? stickX(m_current.state.lZ, m_xLow, m_xHigh) : 0;
    *y = valid ? stickY(m_current.state.lRz, m_yLow, m_yHigh) : 0;
}

void CDX9StandardPad::getLeftStickF(float* x, float* y) const {
    std::int32_t ix = 0, iy = 0;
    getLeftStick(&ix, &iy);
    *x = static_cast<float>(ix) * kStickScale;
    *y = static_cast<float>(iy) * kStickScale;
}

void CDX9StandardPad::getRightStickF(float* x, float* y) const {
    std::int32_t ix = 0, iy = 0;
    getRightStick(&ix, &iy);
    *x = static_cast<float>(ix) * kStickScale;
    *y = static_cast<float>(iy) * kStickScale;
}

// stickY computes 1 - raw, so its raw band sits one higher. With 0.3 the X band is -38..38 and the
// Y band -37..39, which maps onto the same -38..38 after inversion.
void CDX9StandardPad::setDeadZone(float fraction) {
    m_deadZone = fraction;
    m_xLow = bandLimit(fraction, -128.0f);
    m_xHigh = bandLimit(fraction, 128.0f);
    m_yLow = m_xLow + 1;
    m_yHigh = m_xHigh + 1;
}

void CDX9StandardPad::packRecord(const S_DX9_PAD_STATE& state, std::int32_t xLow, std::int32_t yLow,
                                 std::int32_t xHigh, std::int32_t yHigh,
                                 std::uint8_t record[kPadRecordBytes]) {
    const dinput::DIJOYSTATE2& s = state.state;
    const std::int32_t sticks[4] = {stickX(s.lX, xLow, xHigh), stickY(s.lY, yLow, yHigh),
                                    stickX(s.lZ, xLow, xHigh), stickY(s.lRz, yLow, yHigh)};
    // Bytes 0 to 7 hold the sticks as 16-bit values with dead zone and inversion already applied.
    for (int i = 0; i < 4; ++i) putLe(record + 2 * i, static_cast<std::uint32_t>(sticks[i]), 2);
    std::uint32_t bits = 0;
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        if (s.rgbButtons[kRecordButtons[bit]] != 0) bits |= 1u << bit;
    }
    putLe(record + 8, bits, 4);
}

// The record fixes the whole state: what it does not carry reads as released and centred.
void CDX9StandardPad::unpackRecord(const std::uint8_t record[kPadRecordBytes],
                                   S_DX9_PAD_STATE* state) {
    dinput::DIJOYSTATE2& s = state->state;
    s = dinput::DIJOYSTATE2{};
    // A hat value of 0 would mean up, so the cleared state needs the centred value put back.
    for (dinput::DWORD& pov : s.rgdwPOV) pov = 0xFFFFFFFFu;
    s.lX = getLe16Signed(record);
    // Undoes the inversion of stickY: a stored 129 returns to raw -128, and a stored 0 becomes raw
    // 1, which reads as 0 again.
    s.lY = 1 - getLe16Signed(record + 2);
    s.lZ = getLe16Signed(record + 4);
    s.lRz = 1 - getLe16Signed(record + 6);
    const std::uint32_t bits = getLe(record + 8, 4);
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        s.rgbButtons[kRecordButtons[bit]] = (bits >> bit) & 1u ? kDown : 0;
    }
}

std::uint32_t getOpenPadCount() { return g_pads.count; }

}  // namespace mgfx
