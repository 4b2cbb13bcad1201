// Private tables of the keyboard: DirectInput key codes to HID keyboard usages, and the character
// of a usage under the held modifiers and the lock toggles.
#pragma once

#include <cstdint>

namespace mgfx::keys {

enum class KeyKind : std::uint8_t { Ignored, Key, Modifier };

struct KeyMapping {
    KeyKind kind = KeyKind::Ignored;
    std::uint16_t code = 0;     // Key: usage, with the no-character bit
    std::uint8_t modifier = 0;  // Modifier: its HID modifier bit
    std::uint8_t lock = 0;      // Key: the lock toggle it flips on a press, 0 for none
};

// The keypad digits lose their characters while the Num Lock toggle is set.
KeyMapping mapKey(std::uint32_t dik, bool japanese, std::uint32_t locks);

// The character of a key code, 0 when it has none.
std::uint16_t keyCharacter(std::uint16_t code, bool japanese, std::uint32_t modifiers,
                           std::uint32_t locks);

}  // namespace mgfx::keys
