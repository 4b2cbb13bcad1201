// The numeric stepper: a value stepped between bounds with accelerating auto-repeat.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/input/input.h"
#include "app/input/pad_controller.h"

namespace vantor {
namespace {

// Keeps the value as an integer index times a step, so repeated steps don't add up rounding
// errors. setRange() and setValue() turn floats into indices, and stepBy() moves the index with
// acceleration, wrap and clamping. update() replaces the grid's version entirely: it uses the
// inherited flags, labels, timer and sounds, but no cells or cursor. A held input raises the
// repeat count, which stepBy() reads to choose the larger stride.
constexpr float kStepRepeatDelay = 0.5f;
constexpr float kStepRepeatInterval = 0.12f;

// trunc(v) as a 32-bit index; saturates out of range, NaN (a zero step) gives 0.
std::int32_t toIndex(float v) {
    if (std::isnan(v)) return 0;
    // 2147483648 is exactly representable as a float while the largest int32 isn't, so the limits
    // are tested this way; casting a value out of range would be undefined.
    if (v >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

void countRepeat(std::int32_t& count) {
    if (count < std::numeric_limits<std::int32_t>::max()) ++count;
}

// The lower bound is applied last, so reversed bounds give lo; std::clamp doesn't allow them.
std::int64_t clampIndex(std::int64_t i, std::int64_t lo, std::int64_t hi) {
    return std::max(std::min(i, hi), lo);
}

}  // namespace

// Horizontal wrapping keeps its inherited default, which is on.
VNPadControllerNo::VNPadControllerNo() { setFlag(PAD_WRAP_VERTICAL, false); }

VNPadControllerNo::VNPadControllerNo(float value, float minimum, float maximum, float step,
                                     const char* label)
    : VNPadControllerNo() {
    setRange(value, minimum, maximum, step, label);
}

// Bounds and value are truncated toward zero to multiples of the step. With 0 to 10 and a step of
// 4 the upper index is 2, so the stored maximum is 8, and a value of 7 becomes 4. Afterwards only
// the horizontal axis steps until the vertical flag is set again.
void VNPadControllerNo::setRange(float value, float minimum, float maximum, float step,
                                 const char* label) {
    m_step = step;
    value = std::max(std::min(value, maximum), minimum);
    m_index = toIndex(value / step);
    m_minimumIndex = toIndex(minimum / step);
    m_maximumIndex = toIndex(maximum / step);
    m_minimumValue = static_cast<float>(m_minimumIndex) * step;
    m_maximumValue = static_cast<float>(m_maximumIndex) * step;
    m_index = static_cast<std::int32_t>(clampIndex(m_index, m_minimumIndex, m_maximumIndex));
    m_value = static_cast<float>(m_index) * step;
    setFlag(PAD_HORIZONTAL, true);
    if (label) m_labels[3] = label;
    setFlag(PAD_VERTICAL, false);
}

void VNPadControllerNo::setValue(float value) {
    m_index = static_cast<std::int32_t>(
        clampIndex(toIndex(value / m_step), m_minimumIndex, m_maximumIndex));
    m_value = static_cast<float>(m_index) * m_step;
}

bool VNPadControllerNo::stepBy(std::int32_t delta, bool wrap) {
    if (m_minimumIndex == m_maximumIndex || delta == 0) return false;
    std::int64_t d = delta;
    // Repeats beyond the threshold multiply the stride: by default 1 becomes 10, and a page step
    // of 10 becomes 100.
    if (m_accelerate && m_repeatCount >= m_threshold) d *= m_threshold;
    std::int64_t start = m_index;
    // Large strides land on multiples of themselves. Start is first moved back against the
    // direction: 37 with +10 starts from 30 and reaches 40, and with -10 starts from 40 and
    // reaches 30. Division truncates toward zero, so negative indices need their own form: -37
    // with +10 starts from -40 and reaches -30.
    if (d >= 10) {
        start = start >= 0 ? start / d * d : -((-start + d - 1) / d) * d;
    } else if (d <= -10) {
        const std::int64_t m = -d;
        start = start >= 0 ? (start + m - 1) / m * m : -(-start / m) * m;
    }
    std::int64_t next = start + d;
    const std::int64_t lo = m_minimumIndex;
    const std::int64_t hi = m_maximumIndex;
    const std::int64_t span = hi - lo + 1;
    if (wrap && span > 0) {
        // The same as subtracting or adding the span until inside.
        const auto mod = [span](std::int64_t v) { return (v % span + span) % span; };
        // For 0 to 9 the span is 10: 12 becomes 9 - 7 = 2, and -1 becomes 9.
        if (next > hi) next = hi - mod(hi - next);
        if (next < lo) next = lo + mod(next - lo);
    }
    next = clampIndex(next, lo, hi);
    const bool changed = next != m_index;
    m_index = static_cast<std::int32_t>(next);
    m_value = static_cast<float>(m_index) * m_step;
    return changed;
}

std::int32_t VNPadControllerNo::update(float frameTime) {
    if (!flag(PAD_ACTIVE)) return PAD_RESULT_NONE;
    if (flag(PAD_CONFIRM) && readInput(PAD_INPUT_CONFIRM, true)) {
        playSound(0);
        return PAD_RESULT_CONFIRMED;
    }
    if (flag(PAD_CANCEL) && readInput(PAD_INPUT_CANCEL, true)) {
        playSound(1);
        return PAD_RESULT_CANCELLED;
    }

    if (flag(PAD_VERTICAL)) {
        // Down wins if both are held, unlike the grid, where they cancel out.
        std::int32_t d = readInput(PAD_INPUT_DOWN, false) ? 1
                         : readInput(PAD_INPUT_UP, false) ? -1
                                                          : 0;
        if (d != 0) {
            bool wrap;
            if (readInput(PAD_INPUT_UP, true) || readInput(PAD_INPUT_DOWN, true)) {
                wrap = flag(PAD_WRAP_VERTICAL);
                m_repeatCount = 0;
                m_repeatTimer = kStepRepeatDelay;
            } else {
                wrap = !flag(PAD_WRAP_ON_PRESS_ONLY) && flag(PAD_WRAP_VERTICAL);
                m_repeatTimer -= frameTime;
                if (m_repeatTimer > 0.0f) {
                    d = 0;
                } else {
                    // Counted before stepBy(), so with the default threshold the tenth repeat is
                    // the first fast one, at least 1.58 s after the press.
                    countRepeat(m_repeatCount);
                    m_repeatTimer = kStepRepeatInterval;
                }
            }
            if (flag(PAD_VERTICAL_PAGE_MODIFIER) && readInput(PAD_INPUT_PAGE_MODIFIER, false))
                d *= 10;
            if (stepBy(d, wrap)) {
                playSound(2);
                return PAD_RESULT_MOVED;
            }
        }
    }

    if (!flag(PAD_HORIZONTAL)) return PAD_RESULT_NONE;
    // The pair that gives the direction; left/right (or up/down) win over the shoulders.
    std::uint32_t negative = 0;
    std::uint32_t positive = 0;
    std::int32_t d = 0;
    if (flag(PAD_HORIZONTAL_SHOULDERS) || flag(PAD_SHOULDERS_TOO)) {
        negative = PAD_INPUT_LEFT_SHOULDER;
        positive = PAD_INPUT_RIGHT_SHOULDER;
        // The shoulders give a provisional direction, which the other pair replaces below if it is
        // held.
        d = readInput(positive, false) ? 1 : readInput(negative, false) ? -1 : 0;
    }
    if (!flag(PAD_HORIZONTAL_SHOULDERS)) {
        const bool alternative = flag(PAD_VERTICAL_FROM_LEFT_RIGHT) ||
                                 flag(PAD_VERTICAL_FROM_RIGHT_LEFT) || flag(PAD_VERTICAL_PAGING);
        // If left and right are assigned to the vertical axis, up and down step the value instead,
        // but only when that axis doesn't use them.
        if (!alternative || flag(PAD_NO_VERTICAL_KEYS)) {
            const std::uint32_t n = alternative ? PAD_INPUT_UP : PAD_INPUT_LEFT;
            const std::uint32_t p = alternative ? PAD_INPUT_DOWN : PAD_INPUT_RIGHT;
            const std::int32_t v = readInput(p, false) ? 1 : readInput(n, false) ? -1 : 0;
            if (v != 0) {
                negative = n;
                positive = p;
                d = v;
            }
        }
    }
    // Leaves before the pair is used, as its initial 0 is itself a valid input kind, PAD_INPUT_UP.
    if (d == 0) return PAD_RESULT_NONE;
    bool wrap;
    // A fresh press ends the acceleration and restarts the long delay. Only the pair that gave the
    // direction is asked.
    if (readInput(negative, true) || readInput(positive, true)) {
        wrap = flag(PAD_WRAP_HORIZONTAL);
        m_repeatCount = 0;
        m_repeatTimer = kStepRepeatDelay;
    } else {
        m_repeatTimer -= frameTime;
        if (m_repeatTimer > 0.0f) return PAD_RESULT_NONE;
        wrap = !flag(PAD_WRAP_ON_PRESS_ONLY) && flag(PAD_WRAP_HORIZONTAL);
        countRepeat(m_repeatCount);
        m_repeatTimer = kStepRepeatInterval;
    }
    if (flag(PAD_HORIZONTAL_PAGE_MODIFIER) && readInput(PAD_INPUT_PAGE_MODIFIER, false)) d *= 10;
    // At a bound without wrapping the index doesn't change, so there is no result and no sound.
    if (!stepBy(d, wrap)) return PAD_RESULT_NONE;
    playSound(2);
    return PAD_RESULT_MOVED;
}

}  // namespace vantor
