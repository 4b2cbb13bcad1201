// The user data's play-go flag: whether event 21 had run when the game was last saved. Game
// thread only.
#pragma once

#include <cstdint>

// The event whose execution the flag records.
constexpr std::int32_t kPlayGoEvent = 21;

std::uint8_t playGoFlag();
void setPlayGoFlag(std::uint8_t value);
