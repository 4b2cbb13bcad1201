// The easing table.
#include "scene/curve/easing.h"

#include <cmath>

namespace vantor {
namespace {

// Maps an elapsed time t within a duration d to a value between two ends, with the curve shape
// picked by kind. evaluateEasing first derives normalised times and the value range, then a switch
// applies one formula per kind. The small wrappers compute in double and round back to float once.
// Nothing is stored between calls, so equal arguments give equal results.
float easingSin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float easingCos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float easingPow(float b, float e) {
    return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e)));
}
float easingSqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

// The bounce shape over 0..1.
float easingBounce(float x) {
    // Four arcs of one parabola, each shifted so that neighbours meet at 1: 7.5625 * 0.363636
    // squared is 1, and the second arc reaches 7.5625 * 0.181818 squared + 0.75 = 1 at its end. At
    // x = 0.5 the result is 0.765625.
    if (x < 0.36363637f) return 7.5625f * x * x;
    if (x < 0.72727275f) {
        const float y = x - 0.54545456f;
        return 7.5625f * y * y + 0.75f;
    }
    if (x < 0.90909094f) {
        const float y = x - 0.8181818f;
        return 7.5625f * y * y + 0.9375f;
    }
    const float y = x - 0.95454544f;
    return 7.5625f * y * y + 0.984375f;
}

constexpr float kEasingHalfPi = 1.5707964f;
constexpr float kEasingPi = 3.1415927f;
constexpr float kEasingTwoPi = 6.2831855f;

}  // namespace

// d must not be zero, as it divides t. t is not clamped here: in case 0, t = 1.5 * d gives from +
// 1.5 * delta.
float evaluateEasing(std::int32_t kind, float t, float from, float to, float d) {
    const float delta = to - from;
    const float u = t / d;
    // v runs from 0 to 2 over the duration, so the two-part kinds change formula at v = 1, where
    // both parts give from + h.
    const float v = t / (d / 2.0f);
    const float h = delta / 2.0f;
    switch (kind) {
        case 0:
            return from + delta * u;
        case 1:
            return delta - easingCos(u * kEasingHalfPi) * delta + from;
        case 2:
            return from + delta * easingSin(u * kEasingHalfPi);
        case 3:
            return from - (easingCos(kEasingPi * u) - 1.0f) * h;
        case 4:
            return from + delta * u * u;
        case 5:
            return from - delta * u * (u - 2.0f);
        case 6:
            if (v < 1.0f) return from + h * v * v;
            // At v = 2 the bracket is 1 * -1 - 1 = -2, which adds the full delta.
            return from - h * ((v - 1.0f) * (v - 3.0f) - 1.0f);
        case 7:
            return from + delta * u * u * u;
        case 8: {
            // w runs from -1 to 0, which turns the accelerating power into a decelerating one. Odd
            // powers add 1; even powers lose their sign and so need the subtracted form in case
            // 11.
            const float w = u - 1.0f;
            return from + delta * (w * w * w + 1.0f);
        }
        case 9: {
            if (v < 1.0f) return from + h * v * v * v;
            const float w = v - 2.0f;
            return from + h * (w * w * w + 2.0f);
        }
        case 10:
            return from + delta * u * u * u * u;
        case 11: {
            const float w = u - 1.0f;
            return from - delta * (w * w * w * w - 1.0f);
        }
        case 12: {
            if (v < 1.0f) return from + h * v * v * v * v;
            const float w = v - 2.0f;
            return from - h * (w * w * w * w - 2.0f);
        }
        case 13:
            return from + delta * u * u * u * u * u;
        case 14: {
            const float w = u - 1.0f;
            return from + delta * (w * w * w * w * w + 1.0f);
        }
        case 15: {
            if (v < 1.0f) return from + h * v * v * v * v * v;
            const float w = v - 2.0f;
            return from + h * (w * w * w * w * w + 2.0f);
        }
        case 16:
            // The power is still 1/1024 at t = 0, so the exact start needs its own return; case 17
            // has the same gap at the end.
            if (t == 0.0f) return from;
            return from + delta * easingPow(2.0f, 10.0f * (u - 1.0f));
        case 17:
            if (t == d) return from + delta;
            return from + delta * (1.0f - easingPow(2.0f, -10.0f * t / d));
        case 18:
            if (t == 0.0f) return from;
            if (t == d) return from + delta;
            if (v < 1.0f) return from + h * easingPow(2.0f, 10.0f * (v - 1.0f));
            return from + h * (2.0f - easingPow(2.0f, -10.0f * (v - 1.0f)));
        case 19:
            // A quarter circle: u must stay within 1, or the root has a negative argument.
            return from - delta * (easingSqrt(1.0f - u * u) - 1.0f);
        case 20: {
            const float w = u - 1.0f;
            return from + delta * easingSqrt(1.0f - w * w);
        }
        case 21: {
            if (v < 1.0f) return from - h * (easingSqrt(1.0f - v * v) - 1.0f);
            const float w = v - 2.0f;
            return from + h * (easingSqrt(1.0f - w * w) + 1.0f);
        }
        case 22:
            // The factors differ by 1, so u = 1 lands on the end. Before u reaches about 0.63 the
            // bracket is negative and the value pulls back past from.
            return from + delta * u * u * (2.70158f * u - 1.70158f);
        case 23: {
            const float w = u - 1.0f;
            return from + delta * (w * w * (2.70158f * w + 1.70158f) + 1.0f);
        }
        case 24: {
            if (v < 1.0f) return from + h * v * v * (3.5949094f * v - 2.5949094f);
            const float w = v - 2.0f;
            return from + h * (w * w * (3.5949094f * w + 2.5949094f) + 2.0f);
        }
        case 25: {
            if (t == 0.0f) return from;
            if (u == 1.0f) return from + delta;
            const float p = 0.3f * d;
            // The quarter-period shift makes the sine -1 at w = 0, so the wave meets the end value
            // there.
            const float s = p / 4.0f;
            const float w = u - 1.0f;
            return from -
                   delta * easingPow(2.0f, 10.0f * w) * easingSin((w * d - s) * kEasingTwoPi / p);
        }
        case 26: {
            if (t == 0.0f) return from;
            if (u == 1.0f) return from + delta;
            const float p = 0.3f * d;
            const float s = p / 4.0f;
            return from + delta +
                   delta * easingPow(2.0f, -10.0f * u) * easingSin((u * d - s) * kEasingTwoPi / p);
        }
        case 27: {
            if (t == 0.0f) return from;
            if (v == 2.0f) return from + delta;
            const float p = 0.45f * d;
            const float s = p / 4.0f;
            const float w = v - 1.0f;
            // At v = 1 the wave is -1, and both branches give from + 0.5 * delta.
            const float wave = easingSin((w * d - s) * kEasingTwoPi / p);
            if (v < 1.0f) return from - 0.5f * delta * easingPow(2.0f, 10.0f * w) * wave;
            return from + delta + 0.5f * delta * easingPow(2.0f, -10.0f * w) * wave;
        }
        case 28:
            // Case 29 run backwards in time and value: at t = 0 the bounce is 1, which cancels
            // delta.
            return from + delta - delta * easingBounce((d - t) / d);
        case 29:
            return from + delta * easingBounce(u);
        case 30:
            // Each half squeezes a full bounce into half the time and range. At t = 0.25 * d the
            // bounce of 0.5 is 0.765625, giving from + 0.1171875 * delta.
            if (t < d / 2.0f)
                return from + 0.5f * (delta - delta * easingBounce((d - 2.0f * t) / d));
            return from + 0.5f * delta * easingBounce((2.0f * t - d) / d) + 0.5f * delta;
        default:
            // A kind outside 0 to 30 holds the start value.
            return from;
    }
}

}  // namespace vantor
