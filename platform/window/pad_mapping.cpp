// A standard controller's reading as the raw state of an XInput pad.
#include "platform/window/pad_mapping.h"

#include <cstdio>
#include <cstring>

namespace desktop {
namespace {

constexpr dinput::DWORD kHatCentred = 0xFFFFFFFFu;

// Raw button of each standard button that an XInput pad reports; -1 for none (the guide button
// and the extra buttons of newer controllers are not reported).
constexpr int kRawButtons[PAD_BUTTON_COUNT] = {
    0,  1,  2,  3,   // A, B, X, Y
    6,  -1, 7,       // back, guide, start
    8,  9,           // stick presses
    4,  5,           // shoulders
    -1, -1, -1, -1,  // the d-pad goes on the hat
    -1, -1, -1, -1, -1, -1,
};

// A value of -32768..32767 on the axis range: the full span maps onto the range evenly, so the
// centre of an even-sized range stays on the centre.
dinput::LONG scaled(int value, AxisRange range) {
    if (range.first == 0 && range.second == 0) range = {0, 65535};
    if (range.second < range.first) std::swap(range.first, range.second);
    const long long span = static_cast<long long>(range.second) - range.first + 1;
    const long long offset = (static_cast<long long>(value) + 32768) * span / 65536;
    return static_cast<dinput::LONG>(range.first + offset);
}

dinput::DWORD hatOf(const PadReading& reading) {
    const int up = reading.buttons[PAD_DPAD_UP] ? 1 : 0;
    const int down = reading.buttons[PAD_DPAD_DOWN] ? 1 : 0;
    const int left = reading.buttons[PAD_DPAD_LEFT] ? 1 : 0;
    const int right = reading.buttons[PAD_DPAD_RIGHT] ? 1 : 0;
    const int y = down - up;      // opposite directions cancel
    const int x = right - left;
    // Hundredths of a degree clockwise from up, by (x + 1, y + 1).
    static constexpr dinput::DWORD kAngles[3][3] = {
        {31500, 27000, 22500},  // x -1: up-left, left, down-left
        {0, kHatCentred, 18000},
        {4500, 9000, 13500},
    };
    return kAngles[x + 1][y + 1];
}

}  // namespace

void writePadState(const PadReading& reading, const PadRanges& ranges, dinput::DIJOYSTATE2& out) {
    out = dinput::DIJOYSTATE2{};
    for (int b = 0; b < PAD_BUTTON_COUNT; ++b) {
        if (kRawButtons[b] >= 0 && reading.buttons[b]) out.rgbButtons[kRawButtons[b]] = 0x80;
    }
    out.lX = scaled(reading.axes[PAD_LEFT_X], ranges.x);
    out.lY = scaled(reading.axes[PAD_LEFT_Y], ranges.y);
    out.lRx = scaled(reading.axes[PAD_RIGHT_X], ranges.rx);
    out.lRy = scaled(reading.axes[PAD_RIGHT_Y], ranges.ry);
    const int left = reading.axes[PAD_TRIGGER_LEFT] < 0 ? 0 : reading.axes[PAD_TRIGGER_LEFT];
    const int right = reading.axes[PAD_TRIGGER_RIGHT] < 0 ? 0 : reading.axes[PAD_TRIGGER_RIGHT];
    out.lZ = scaled(left - right, ranges.z);
    out.rgdwPOV[0] = hatOf(reading);
    for (int i = 1; i < 4; ++i) out.rgdwPOV[i] = kHatCentred;
}

void xinputDeviceId(int index, char* out, std::size_t size) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "HID\\VID_%04X&PID_%04X&IG_00\\8&%X&0&%04X",
                  kXInputProductWord & 0xFFFFu, kXInputProductWord >> 16, 0x2A000 + index,
                  index & 0xFFFF);
}

}  // namespace desktop
