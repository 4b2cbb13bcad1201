// Writes "keylog.dat" bytes from scripted pad lines: 16-byte little-endian records, the pad's
// slot word, four stick values and the 16-bit button word of the pad device's record.
//
// Buttons are the logical buttons the game asks for (bit n = logical button n). The writer
// keeps its own tables from logical button to the device's canonical button and from canonical
// button to record bit, so that it checks the pad code rather than repeating it.
#pragma once

#include <cstdint>
#include <vector>

namespace z64test {

// From frame `frame` on, the logical buttons of `buttons` are held for `framesHeld` frames, the
// sticks as the pad reports them (right and up positive: left x, left y, right x, right y).
// Overlapping lines combine their buttons; the later line's sticks win where they are non-zero.
struct KeyLogPadLine {
    std::int32_t frame = 0;
    std::uint32_t buttons = 0;
    std::int32_t framesHeld = 1;
    std::int16_t sticks[4] = {};
};

struct KeyLogOptions {
    // Logical buttons 1 and 2 exchange roles, as the application object sets the input up.
    bool confirmCancelSwap = true;
    // The slot word of each record (the first pad is slot 0).
    std::uint32_t slot = 0;
    // Records written; negative: up to the end of the last line.
    std::int32_t frames = -1;
};

constexpr std::uint32_t kKeyLogRecordBytes = 16;

// The canonical device button (index into the pad's button bytes) that a logical button
// (0..15) reads; 0xFFFFFFFF for another number.
std::uint32_t keyLogDeviceButton(std::uint32_t logical, bool swap);
// The record's button word for a set of logical buttons.
std::uint32_t keyLogButtonWord(std::uint32_t logicalButtons, bool swap);
// The logical buttons and the sticks the lines hold at a frame.
std::uint32_t keyLogButtonsAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame);
void keyLogSticksAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame,
                    std::int16_t sticks[4]);
// Frames the lines cover (the end of the last line).
std::int32_t keyLogLength(const std::vector<KeyLogPadLine>& lines);

// The raw state of a pad with the identity layout (product 0x333111FF, dead zone 0) that reads
// as the lines at a frame: raw buttons 0..11 (bit i = raw button i down), the hat angle in
// hundredths of a degree (0xFFFFFFFF centred) and the axes lX, lY, lZ, lRz. The device reports
// y as 1 - raw, so a stick at rest needs raw y 1, not 0. False when the directions held are not
// one hat position (two opposite directions, or three or more).
struct KeyLogHardware {
    std::uint32_t rawButtons = 0;
    std::uint32_t hat = 0xFFFFFFFFu;
    std::int32_t axes[4] = {0, 1, 0, 1};
};
bool keyLogHardwareAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame, bool swap,
                      KeyLogHardware* out);

// One record per frame.
std::vector<std::uint8_t> writeKeyLog(const std::vector<KeyLogPadLine>& lines,
                                      const KeyLogOptions& options = {});

}  // namespace z64test
