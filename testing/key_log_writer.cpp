// Key-log bytes from scripted pad lines.
#include "testing/key_log_writer.h"

#include <algorithm>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

// Turns scripted pad lines into two forms of the same input: the log's records and the raw state
// of a pad. Both paths ask the lines for the buttons and sticks held at a frame, then send each
// logical button through keyLogDeviceButton, where the swap is applied. The log path goes on from
// device button to record bit, while the hardware path splits the device buttons into raw buttons
// and a hat angle. There is no state between calls, so frames can be asked for in any order.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Canonical device button of each logical button: face buttons left, bottom, right, top;
// shoulders and triggers; stick presses; select, start; directions left, right, up, down.
constexpr std::uint32_t kLogicalToDevice[16] = {0, 2, 3,  1,  4,  6,  8,  5,
                                                7, 9, 10, 11, 24, 22, 21, 23};

// Device button stored in each bit of the record's button word.
constexpr std::uint32_t kBitToDevice[16] = {10, 11, 21, 22, 23, 24, 6, 7, 4, 5, 1, 3, 2, 0, 8, 9};

constexpr std::uint32_t kDeviceUp = 21, kDeviceRight = 22, kDeviceDown = 23, kDeviceLeft = 24;

// Searches the bit table backwards, from device button to bit: device 3 is found at bit 11. A
// device button without a bit gives kNone, which must not be used as a shift count.
std::uint32_t recordBitOf(std::uint32_t device) {
    for (std::uint32_t bit = 0; bit < 16; ++bit) {
        if (kBitToDevice[bit] == device) return bit;
    }
    return kNone;
}

bool covers(const KeyLogPadLine& line, std::int32_t frame) {
    // The span is half open: frame 10 held for 3 covers 10, 11 and 12. The end is summed in 64
    // bits because a late start plus a long hold could overflow 32.
    return line.framesHeld > 0 && frame >= line.frame &&
           static_cast<std::int64_t>(frame) <
               static_cast<std::int64_t>(line.frame) + line.framesHeld;
}

}  // namespace

std::uint32_t keyLogDeviceButton(std::uint32_t logical, bool swap) {
    if (logical >= 16) return kNone;
    // 3 - logical turns 1 into 2 and 2 into 1. The swap comes before the table lookup, so both
    // output forms see it.
    if (swap && (logical == 1 || logical == 2)) logical = 3 - logical;
    return kLogicalToDevice[logical];
}

std::uint32_t keyLogButtonWord(std::uint32_t logicalButtons, bool swap) {
    std::uint32_t word = 0;
    for (std::uint32_t b = 0; b < 16; ++b) {
        if ((logicalButtons >> b & 1u) == 0) continue;
        const std::uint32_t bit = recordBitOf(keyLogDeviceButton(b, swap));
        // With the swap, logical button 1 becomes 2, device 3 and bit 11, so the word is 0x0800;
        // without it, device 2 gives bit 12.
        if (bit != kNone) word |= 1u << bit;
    }
    return word;
}

std::uint32_t keyLogButtonsAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame) {
    std::uint32_t buttons = 0;
    for (const KeyLogPadLine& line : lines) {
        if (covers(line, frame)) buttons |= line.buttons & 0xFFFFu;
    }
    return buttons;
}

void keyLogSticksAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame,
                    std::int16_t sticks[4]) {
    for (int i = 0; i < 4; ++i) sticks[i] = 0;
    for (const KeyLogPadLine& line : lines) {
        if (!covers(line, frame)) continue;
        for (int i = 0; i < 4; ++i) {
            // A zero leaves the earlier line's value, so one line can hold the left stick while a
            // later one moves the right.
            if (line.sticks[i] != 0) sticks[i] = line.sticks[i];
        }
    }
}

std::int32_t keyLogLength(const std::vector<KeyLogPadLine>& lines) {
    std::int64_t end = 0;
    for (const KeyLogPadLine& line : lines) {
        if (line.framesHeld > 0 && line.frame >= 0) {
            end = std::max(end, static_cast<std::int64_t>(line.frame) + line.framesHeld);
        }
    }
    // The end is kept in 64 bits and capped here, so the cast cannot turn a long script negative.
    return static_cast<std::int32_t>(std::min<std::int64_t>(end, 0x7FFFFFFF));
}

bool keyLogHardwareAt(const std::vector<KeyLogPadLine>& lines, std::int32_t frame, bool swap,
                      KeyLogHardware* out) {
    const std::uint32_t logicalButtons = keyLogButtonsAt(lines, frame);
    KeyLogHardware hw;
    std::int16_t sticks[4];
    keyLogSticksAt(lines, frame, sticks);
    hw.axes[0] = sticks[0];
    hw.axes[1] = 1 - sticks[1];
    hw.axes[2] = sticks[2];
    hw.axes[3] = 1 - sticks[3];
    bool up = false, right = false, down = false, left = false;
    for (std::uint32_t b = 0; b < 16; ++b) {
        if ((logicalButtons >> b & 1u) == 0) continue;
        const std::uint32_t device = keyLogDeviceButton(b, swap);
        // Devices 0 to 11 are raw buttons; the directions, 21 to 24, are gathered as flags for the
        // hat.
        if (device < 12) hw.rawButtons |= 1u << device;
        up = up || device == kDeviceUp;
        right = right || device == kDeviceRight;
        down = down || device == kDeviceDown;
        left = left || device == kDeviceLeft;
    }
    struct Position {
        bool up, right, down, left;
        std::uint32_t hat;
    };
    static constexpr Position kPositions[] = {
        {false, false, false, false, kNone}, {true, false, false, false, 0},
        {true, true, false, false, 4500},    {false, true, false, false, 9000},
        {false, true, true, false, 13500},   {false, false, true, false, 18000},
        {false, false, true, true, 22500},   {false, false, false, true, 27000},
        {true, false, false, true, 31500},
    };
    for (const Position& p : kPositions) {
        // All four flags must match, so up with right gives 4500 while up with down matches no row
        // and leaves *out untouched.
        if (p.up == up && p.right == right && p.down == down && p.left == left) {
            hw.hat = p.hat;
            if (out != nullptr) *out = hw;
            return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> writeKeyLog(const std::vector<KeyLogPadLine>& lines,
                                      const KeyLogOptions& options) {
    const std::int32_t frames = options.frames >= 0 ? options.frames : keyLogLength(lines);
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(frames) * kKeyLogRecordBytes);
    for (std::int32_t f = 0; f < frames; ++f) {
        // Slot word, four halves and button word make 4 + 8 + 4 = 16 bytes, the size reserved for
        // each frame.
        appendWord(out, options.slot);
        std::int16_t sticks[4];
        keyLogSticksAt(lines, f, sticks);
        for (const std::int16_t s : sticks) appendHalf(out, static_cast<std::uint16_t>(s));
        appendWord(out, keyLogButtonWord(keyLogButtonsAt(lines, f), options.confirmCancelSwap));
    }
    return out;
}

}  // namespace z64test
