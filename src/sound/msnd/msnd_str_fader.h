// The stream player's faders on the device's millisecond clock: a linear fader whose fade can be
// frozen and resumed with the stream, and a curve fader with four shapes for fades in and out.
// Plain data; the owner serialises every call.
#pragma once

#include <cstdint>

namespace msnd {

struct SLinearFader {
    std::uint32_t duration = 0;  // milliseconds left to fade; 0 = not fading
    std::uint32_t start = 0;     // clock time the fade (re)started
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    std::uint8_t waiting = 1;  // the fade's start time is not set yet

    // No fade, value v; the start time pending.
    void reset(float v);
    // A fade to 'target' over 'fade' ms from the current value. 'running': the stream runs (or
    // the fader may run while paused): the fade starts at t, else it waits for resume.
    void setTarget(float target, std::uint32_t fade, std::uint32_t t, bool running);
    // True when the current value changed.
    bool update(std::uint32_t t);
    // Pause: a running fade keeps its value at t and the time left, and waits.
    void freeze(std::uint32_t t);
    // A waiting fader starts (again) at t.
    void resume(std::uint32_t t);
    // A running fade jumps to its target.
    void finish();
    bool fading() const { return duration != 0; }
};

enum : std::uint32_t {
    STR_CURVE_LINEAR = 1,
    STR_CURVE_SINE = 2,
    STR_CURVE_SQUARE = 3,
    STR_CURVE_S = 4,  // any other value counts as linear
};

struct SCurveFader {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    std::uint32_t curve = STR_CURVE_LINEAR;
    float duration = 0.0f;  // ms; 0 or less = not fading
    std::uint32_t start = 0;
    std::uint32_t elapsed = 0;
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    std::uint8_t waiting = 1;
    std::uint8_t accumulate = 0;  // elapsed grows by each update's argument

    void reset(float v);
    // Starts a fade (its clock waits for startClock).
    void startFade(float d, float fromValue, float toValue, std::uint32_t curveKind);
    // True when the current value changed.
    bool update(std::uint32_t t);
    void startClock(std::uint32_t t);
    void finish();
    bool fading() const { return duration > 0.0f; }
};

// The shape of a curve at x in [0, 1].
float curveShape(std::uint32_t curve, float x);

}  // namespace msnd
