// What the developers' test sequences share: their exit test and their pop off the
// application's sequence manager. Game thread only.
#pragma once

#include <cstdint>

namespace vantor {
class VNSequenceBase;
}

namespace debug_sequence {

// The development keyboard's exit key (HID usage).
constexpr std::uint32_t kExitKey = 88;

// The pad button pressed this frame (its help label recorded), or the exit key.
bool exitPressed(std::uint32_t button, const char* label);

// Pops the sequence off the application's sequence manager, which deletes it, when it is the
// top sequence there; otherwise (another sequence on top, no application) it only asks for its
// pop, which a manager applies in its pre-update. True when it was deleted.
bool popSelf(vantor::VNSequenceBase* sequence);

// The framework's clear colour, when there is a framework.
void setBackgroundColor(std::uint32_t color);

}  // namespace debug_sequence
