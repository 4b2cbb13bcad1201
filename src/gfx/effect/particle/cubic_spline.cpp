// The trail spline's solve and evaluation, component by component.
#include "gfx/effect/particle/cubic_spline.h"

#include <cmath>

namespace mgfx {

void solveSpline(S_EFFECT_SPLINE& spline) {
    const std::uint32_t n = spline.count;
    if (n < 2) return;
    const float(*y)[4] = spline.keys;
    float(*b)[4] = spline.linear;
    float(*c)[4] = spline.quadratic;
    float(*d)[4] = spline.cubic;
    float* m = spline.scratch;
    for (int j = 0; j < 4; ++j) {
        c[0][j] = 0.0f;
        c[n - 1][j] = 0.0f;
    }
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        for (int j = 0; j < 4; ++j) c[k][j] = 3.0f * (y[k + 1][j] - 2.0f * y[k][j] + y[k - 1][j]);
    }
    // c[k-1] + 4 c[k] + c[k+1] = right-hand side, with c[0] = c[n-1] = 0.
    m[0] = 0.0f;
    for (std::uint32_t k = 1; k + 1 < n; ++k) {
        m[k] = 1.0f / (4.0f - m[k - 1]);
        for (int j = 0; j < 4; ++j) c[k][j] = (c[k][j] - c[k - 1][j]) * m[k];
    }
    for (std::uint32_t k = n - 2; k >= 1; --k) {
        for (int j = 0; j < 4; ++j) c[k][j] = c[k][j] - c[k + 1][j] * m[k];
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < 4; ++j) {
            d[i][j] = (c[i + 1][j] - c[i][j]) * 0.33333334f;
            b[i][j] = y[i + 1][j] - y[i][j] - c[i][j] - d[i][j];
        }
    }
}

void evaluateSpline(const S_EFFECT_SPLINE& spline, float* out, float x) {
    const std::uint32_t n = spline.count;
    if (n < 2) {
        for (int j = 0; j < 4; ++j) out[j] = 0.0f;
        return;
    }
    // The segment of floor(x), held to 0 .. n - 2 (compared as floats first, so that no
    // conversion meets a value out of range or not a number).
    std::uint32_t s = n - 2;
    if (x < static_cast<float>(s)) {
        const float f = std::floor(x);
        s = f > 0.0f ? static_cast<std::uint32_t>(f) : 0u;
    }
    const float t = x - static_cast<float>(s);
    for (int j = 0; j < 4; ++j) {
        out[j] = ((spline.cubic[s][j] * t + spline.quadratic[s][j]) * t + spline.linear[s][j]) * t +
                 spline.keys[s][j];
    }
}

}  // namespace mgfx
