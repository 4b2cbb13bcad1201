// The keyboard table of the window layer: a USB keyboard usage (what SDL's scancodes are) to the
// DirectInput key code of the same key.
#pragma once

#include "platform/dinput/dinput.h"

namespace desktop {

// 0 for a usage without a DirectInput key. On a Japanese keyboard the keys printed "^", "@",
// ":" and Hankaku/Zenkaku give their own codes (DIK_CIRCUMFLEX, DIK_AT, DIK_COLON, DIK_KANJI)
// instead of those of the same places on a US keyboard.
dinput::DWORD directInputKeyOf(int usage, bool japanese);

}  // namespace desktop
