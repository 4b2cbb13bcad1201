// The game-controller mapping of the window layer: a reading of a controller in the standard
// layout (face buttons A, B, X, Y; shoulders, triggers, sticks, d-pad) to the raw DirectInput
// state of an XInput pad.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/dinput/dinput.h"

namespace desktop {

// Indices as SDL numbers its standard controller's buttons and axes.
enum PadButton : int {
    PAD_A, PAD_B, PAD_X, PAD_Y, PAD_BACK, PAD_GUIDE, PAD_START, PAD_LEFT_STICK, PAD_RIGHT_STICK,
    PAD_LEFT_SHOULDER, PAD_RIGHT_SHOULDER, PAD_DPAD_UP, PAD_DPAD_DOWN, PAD_DPAD_LEFT,
    PAD_DPAD_RIGHT, PAD_BUTTON_COUNT = 21
};
enum PadAxis : int {
    PAD_LEFT_X, PAD_LEFT_Y, PAD_RIGHT_X, PAD_RIGHT_Y, PAD_TRIGGER_LEFT, PAD_TRIGGER_RIGHT,
    PAD_AXIS_COUNT
};

struct PadReading {
    bool buttons[PAD_BUTTON_COUNT] = {};
    // Sticks -32768..32767 (down and right positive), triggers 0..32767.
    std::int16_t axes[PAD_AXIS_COUNT] = {};
};

// The range the reader set on an axis (dinput::Hardware::axisRange); {0, 0}: none set, the
// default 0..65535.
using AxisRange = std::pair<dinput::LONG, dinput::LONG>;
struct PadRanges {
    AxisRange x, y, z, rx, ry;
};

// The raw state an XInput pad reports: buttons 0-9 are A, B, X, Y, left and right shoulder,
// back, start, left and right stick press; X/Y the left stick, Rx/Ry the right stick, Z both
// triggers (left towards the maximum, right towards the minimum); hat 0 the d-pad. Every other
// field is cleared.
void writePadState(const PadReading& reading, const PadRanges& ranges, dinput::DIJOYSTATE2& out);

// The identity an XInput pad is given: its product word (vendor 0x045E, product 0x028E) and the
// plug-and-play identifier that marks it as XInput ("IG_"), numbered by 'index'.
constexpr std::uint32_t kXInputProductWord = 0x028E045Eu;
void xinputDeviceId(int index, char* out, std::size_t size);

}  // namespace desktop
