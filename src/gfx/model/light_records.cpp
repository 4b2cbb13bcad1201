// Cone terms of spot lights and the light parameter block.
#include "gfx/model/light_records.h"

#include "gfx/model/gfx_math.h"

namespace mgfx {

// Turns the two full cone angles into a scale and offset chosen so that offset - scale x cosine
// runs from 0 at the outer half angle to 1 at the inner one.
void S_SPOT_LIGHT::setConeAngles(float inner, float outer) {
    innerConeAngle = inner;
    outerConeAngle = outer;
    const float cosOuter = fastCos(outer * 0.5f);
    coneScale = 1.0f / (cosOuter - fastCos(inner * 0.5f));
    coneOffset = coneScale * cosOuter;
}

void S_LIGHT_PARAM::set(float pValue, float qValue, const float* colourAValue,
                        const float* colourBValue, float scalarA, float scalarB, float rValue) {
    kind = 4;
    p = pValue;
    q = qValue;
    r = rValue;
    for (int i = 0; i < 3; ++i) {
        colourA[i] = colourAValue[i];
        colourB[i] = colourBValue[i];
    }
    colourA[3] = scalarA;
    colourB[3] = scalarB;
}

// Leaves r and both colours as they were, just as set() leaves the vector, so a block reused
// through both setters keeps the other's values.
void S_LIGHT_PARAM::setVector(std::int32_t kindValue, float pValue, float qValue,
                              const float* vectorValue) {
    for (int i = 0; i < 4; ++i) vector[i] = vectorValue[i];
    kind = kindValue;
    p = pValue;
    q = qValue;
}

}  // namespace mgfx
