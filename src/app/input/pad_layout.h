// Pad identification and button layouts: every supported pad's raw state rewritten into one
// canonical order (face 0-3, shoulders and triggers 4-7, stick presses 8-9, select 10, start 11,
// directional pad 21-24 up, right, down, left).
#pragma once

#include <cstdint>

#include "system/input/standard_devices.h"

namespace vantor {

// Rewrites a valid state in place for the pad of this product word ((product id << 16) |
// vendor id) and XInput flag.
void applyPadLayout(mgfx::S_DX9_PAD_STATE* state, std::uint32_t productWord, bool xinput);

// The layout callback the input layer installs: applyPadLayout with the input layer's pad.
void padLayoutCallback(mgfx::S_DX9_PAD_STATE* state, std::int32_t xLow, std::int32_t yLow,
                       std::int32_t xHigh, std::int32_t yHigh);

// The identification query: true when a plug-and-play device whose identifier contains "IG_"
// has this vendor and product id. Any failure answers false.
bool isXInputDevice(std::uint32_t productWord);

}  // namespace vantor
