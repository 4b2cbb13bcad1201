// Seeded random input for the monkey run: presses of the pad's buttons and directions and of
// keyboard keys, frame by frame, and the program's input script that plays them
// (src/app/entry/input_script.h).
//
// Each frame begins up to three key presses and up to two pad presses, each held 1 to 6 frames.
// The keys are the game's confirm (Space, L, keypad Enter), cancel (semicolon, Backspace), the
// four arrows and Escape; the pad's are decide, cancel, the four directions, start, select and
// the other face and shoulder buttons. Confirm is the likeliest, so that a run gets through the
// title's menu into a new game. On a random stream of their own come the camera keys (keypad 8,
// 4, 6 and 2: the right stick, turning the field's camera), held 10 to 60 frames, one at a time,
// and on a third the walking keys (W, A, S and D: the left stick, moving the party leader), held
// 20 to 120 frames, one at a time, now and then K (the wand's swing) instead.
// No key or button is pressed again while it is held, and the pad holds one direction at a time.
// Escape is pressed only while no arrow, camera or walking key or direction is held, and none is
// pressed for kKeyLogMonkeyCalmFrames frames after it: the end-game confirmation that Escape opens
// is closed with "No" or cancel, never turned to "Yes".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/key_log_writer.h"

namespace z64test {

constexpr std::int32_t kKeyLogMonkeyCalmFrames = 240;

// A key (DirectInput code) down from `frame` for `framesHeld` frames.
struct KeyLogKeyLine {
    std::int32_t frame = 0;
    std::uint32_t dik = 0;
    std::int32_t framesHeld = 1;
};

// Pad lines count frames here (not the pad's reads); buttons are logical.
struct KeyLogMonkey {
    std::vector<KeyLogPadLine> pad;
    std::vector<KeyLogKeyLine> keys;
};

KeyLogMonkey keyLogMonkey(std::uint32_t seed, std::int32_t frames);

// The input script: the seed, the pad's raw state at each change (the application's swap of
// confirm and cancel applied when `swap`), the keys' downs and ups in the order pressed (a
// frame's ups first), and the close after `frames` frames.
std::string keyLogInputScript(const KeyLogMonkey& monkey, std::uint32_t seed, std::int32_t frames,
                              bool swap = true);

}  // namespace z64test
