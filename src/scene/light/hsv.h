// Colour conversion from hue, saturation and value.
#pragma once

#include "gfx/model/gfx_math.h"

namespace vantor {

// (hue, saturation, value, alpha) -> (r, g, b, alpha); hue runs 0..1, and 1 is red like 0.
// A hue above 1 is read as its sector with no fraction; a negative, NaN or infinite hue gives
// the red sector.
Vector4 hsvToRgb(float hue, float saturation, float value, float alpha);

}  // namespace vantor
