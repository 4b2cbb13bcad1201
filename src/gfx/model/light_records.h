// The spot light's cone terms and the light parameter block that the engine's scene and light
// registry fill.
#pragma once

#include <cstdint>

namespace mgfx {

// The cone part of the scene's spot light record (its other fields belong to the scene layer).
struct S_SPOT_LIGHT {
    float coneOffset = 0.0f;
    float innerConeAngle = 0.0f;  // radians, full angle
    float outerConeAngle = 0.0f;  // radians, full angle
    float coneScale = 0.0f;

    // Stores both angles; scale = 1 / (cos(outer / 2) - cos(inner / 2)) and offset =
    // scale x cos(outer / 2), both cosines by fastCos. Equal angles give infinite terms.
    void setConeAngles(float inner, float outer);
};

// A light parameter block; the meaning of its kind, floats and scalars is the registry's.
struct S_LIGHT_PARAM {
    float vector[4] = {0, 0, 0, 0};
    std::int32_t kind = 0;
    float p = 0.0f;
    float q = 0.0f;
    float r = 0.0f;
    float colourB[4] = {0, 0, 0, 0};  // three components, then scalar B
    float colourA[4] = {0, 0, 0, 0};  // three components, then scalar A

    // Kind 4 with p, q, r and both colours (three components each) with their scalars.
    void set(float pValue, float qValue, const float* colourAValue, const float* colourBValue,
             float scalarA, float scalarB, float rValue);
    // The vector (four floats), kind, p and q.
    void setVector(std::int32_t kindValue, float pValue, float qValue, const float* vectorValue);
};

}  // namespace mgfx
