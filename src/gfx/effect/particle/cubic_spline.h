// The natural cubic spline of four-float keys at unit spacing that smooths trail points: key i
// sits at parameter i, segment i runs from key i to key i + 1 as y[i] + b[i] t + c[i] t^2 +
// d[i] t^3. The record only points at the caller's arrays, which must not overlap: keys and
// quadratic of n entries, linear and cubic of n - 1, scratch of n - 1 floats. Plain data.
#pragma once

#include <cstdint>

namespace mgfx {

struct S_EFFECT_SPLINE {
    std::uint32_t count;  // keys n; at least 2 for a usable spline
    const float (*keys)[4];
    float (*linear)[4];
    float (*quadratic)[4];
    float (*cubic)[4];
    float* scratch;
};

// Fills linear, quadratic, cubic and scratch from the keys (natural end conditions). Nothing
// for fewer than 2 keys.
void solveSpline(S_EFFECT_SPLINE& spline);
// The value at parameter x: past the last key the last segment continues, below 0 the first.
// Zeros for fewer than 2 keys.
void evaluateSpline(const S_EFFECT_SPLINE& spline, float* out, float x);

}  // namespace mgfx
