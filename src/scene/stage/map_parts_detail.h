// The part set's own helpers: the combined name of a part and the light utilities that bring a
// scene light into a part's model space and test it against a box.
#pragma once

#include <cstdint>
#include <string>

#include "gfx/model/gfx_math.h"

namespace vantor {

// The tag of render-flag bit 'bit', or null for a bit without one (bits 0, 2, 3 and above 22).
const char* mapPartTagOfBit(std::uint32_t bit);

// The instance name (null: empty) followed by the tag of every set render-flag bit that has one,
// in bit order.
std::string mapPartCombinedName(const char* instanceName, std::uint32_t renderFlags);

// A light brought into a model's space: centre, direction (spot lights; w 0) and radius.
struct VNModelSpaceLight {
    Vector4 centre{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
};

// A point light: its position through the inverse of world (w 1), radius the square root of
// the attenuation's w (range squared); a negative w gives radius -1 (never overlaps).
VNModelSpaceLight pointLightInModelSpace(const Vector4& position, const Vector4& attenuation,
                                         const Matrix4& world);
// A spot light: the position as above, the direction through the inverse's 3 x 3 part, radius
// tan(cone angle / 2) x the square root of the range term (-1 for a negative term).
VNModelSpaceLight spotLightInModelSpace(const Vector4& position, const Vector4& direction,
                                        float coneAngle, float rangeTerm, const Matrix4& world);
// True when |d| < half extent + radius on x, y and z (d: centre minus box centre); never for a
// negative radius.
bool lightSphereOverlapsBox(const Vector4& centre, float radius, const Vector4& boxCentre,
                            const Vector4& halfExtents);

}  // namespace vantor
