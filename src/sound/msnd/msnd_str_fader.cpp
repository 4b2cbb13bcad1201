// The stream player's linear and curve faders.
#include "sound/msnd/msnd_str_fader.h"

#include <cmath>
#include <numbers>

namespace msnd {

// Two faders move a value towards a target as the caller passes in clock times. A fade waits until
// its start time is known, and update changes nothing while it waits. A duration of 0 marks a fade
// that is over. When frozen, the linear fader cuts its duration down to the time left, while the
// curve fader keeps its duration and counts elapsed time.
void SLinearFader::reset(float v) {
    duration = 0;
    start = 0;
    from = to = current = v;
    waiting = 1;
}

void SLinearFader::setTarget(float target, std::uint32_t fade, std::uint32_t t, bool running) {
    waiting = 1;
    if (target == current) fade = 0;
    if (fade == 0) {
        from = to = current = target;
        duration = 0;
        return;
    }
    from = current;
    to = target;
    duration = fade;
    if (running) {
        start = t;
        waiting = 0;
    }
}

bool SLinearFader::update(std::uint32_t t) {
    if (duration == 0 || waiting != 0) return false;
    const float before = current;
    // Unsigned subtraction survives a wrap of the clock: a start of 0xFFFFFFF0 and a t of 0x10
    // give 32 ms.
    const std::uint32_t elapsed = t - start;
    if (elapsed < duration) {
        current = from + (to - from) * static_cast<float>(elapsed) / static_cast<float>(duration);
    } else {
        current = to;
        duration = 0;
    }
    return current != before;
}

void SLinearFader::freeze(std::uint32_t t) {
    if (waiting != 0) return;
    waiting = 1;
    const std::uint32_t elapsed = t - start;
    if (elapsed < duration) {
        current = from + (to - from) * static_cast<float>(elapsed) / static_cast<float>(duration);
        // The rest becomes a fade of its own with the same slope: 1 to 0 over 1000 ms, frozen at
        // 400, leaves 0.6 to 0 over 600.
        from = current;
        duration -= elapsed;
    } else {
        current = to;
        duration = 0;
    }
}

void SLinearFader::resume(std::uint32_t t) {
    if (waiting == 0) return;
    start = t;
    waiting = 0;
}

void SLinearFader::finish() {
    if (duration == 0) return;
    current = to;
    duration = 0;
}

float curveShape(std::uint32_t curve, float x) {
    switch (curve) {
        case STR_CURVE_SINE:
            return std::sin(x * std::numbers::pi_v<float> / 2.0f);
        case STR_CURVE_SQUARE:
            return x * x;
        case STR_CURVE_S:
            return (std::sin((x - 0.5f) * std::numbers::pi_v<float>) + 1.0f) / 2.0f;
        default:
            return x;
    }
}

void SCurveFader::reset(float v) {
    duration = 0.0f;
    start = 0;
    elapsed = 0;
    from = to = current = v;
    waiting = 1;
}

void SCurveFader::startFade(float d, float fromValue, float toValue, std::uint32_t curveKind) {
    waiting = 1;
    from = fromValue;
    to = toValue;
    curve = curveKind;
    current = d != 0.0f ? fromValue : toValue;
    elapsed = 0;
    duration = d;
}

bool SCurveFader::update(std::uint32_t t) {
    if (waiting != 0 || !(duration > 0.0f)) return false;
    const float before = current;
    if (accumulate != 0) {
        elapsed += t;
    } else {
        elapsed = t - start;
    }
    // The product is taken in 64 bits because numerator times elapsed can outgrow 32; a zero
    // denominator counts as 1.
    const float s = static_cast<float>(static_cast<std::uint64_t>(numerator) * elapsed) /
                    static_cast<float>(denominator != 0 ? denominator : 1);
    if (s < duration) {
        const float x = s / duration;
        // A fade down plays the rising shape backwards: square from 1 to 0 at x = 0.25 gives 0.75
        // * 0.75 = 0.5625.
        current = from <= to ? curveShape(curve, x) * (to - from) + from
                             : curveShape(curve, 1.0f - x) * (from - to) + to;
    } else {
        current = to;
        duration = 0.0f;
    }
    return current != before;
}

void SCurveFader::startClock(std::uint32_t t) {
    // Backdating the start keeps the time already faded; an accumulating fader never reads start.
    if (waiting != 0 && accumulate == 0 && duration > 0.0f) start = t - elapsed;
    waiting = 0;
}

void SCurveFader::finish() {
    if (!(duration > 0.0f)) return;
    current = to;
    duration = 0.0f;
}

}  // namespace msnd
