// Hue, saturation and value to red, green and blue by the six-sector rule.
#include "scene/light/hsv.h"

#include <cmath>

namespace vantor {

Vector4 hsvToRgb(float hue, float saturation, float value, float alpha) {
    if (saturation == 0.0f) return Vector4{value, value, value, alpha};
    // Keeps the sector in range and the integer conversion defined for any input.
    if (!(hue >= 0.0f)) hue = 0.0f;
    const float c = hue * 6.0f;
    const float whole = std::isfinite(c) ? std::trunc(c) : 0.0f;
    const float f = hue < 1.0f ? c - whole : 0.0f;
    const int sector = static_cast<int>(std::fmod(whole, 6.0f));
    const float p = (1.0f - saturation) * value;
    const float q = (1.0f - saturation * f) * value;
    const float t = (1.0f - (1.0f - f) * saturation) * value;
    switch (sector) {
        case 0:
            return Vector4{value, t, p, alpha};
        case 1:
            return Vector4{q, value, p, alpha};
        case 2:
            return Vector4{p, value, t, alpha};
        case 3:
            return Vector4{p, q, value, alpha};
        case 4:
            return Vector4{t, p, value, alpha};
        default:
            return Vector4{value, p, q, alpha};
    }
}

}  // namespace vantor
