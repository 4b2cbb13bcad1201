// The pattern texture matrix: view, projection along the light, scale and offset.
#include "gfx/shader/pattern_matrix.h"

#include "gfx/model/gfx_math.h"

namespace mgfx {

// Rotates the light direction into view space, then chains view, projection and scale by two
// matrix multiplications. The zero depth and zero extents are replaced before dividing, so no
// division here has a zero divisor.
void makePatternTextureMatrix(float out[16], const float direction[4], const float view[16],
                              float width, float height, float offsetU, float offsetV) {
    float d[3];
    for (int c = 0; c < 3; ++c) {
        d[c] = direction[0] * view[c] + direction[1] * view[4 + c] + direction[2] * view[8 + c] +
               direction[3] * view[12 + c];
    }
    const bool flat = d[2] == 0.0f;
    // For d = (-1, 0, -1) the third row is (1, 0, -1, 0), so the view point (x, y, z) lands at (z
    // - x, -y).
    const float projection[16] = {
        -1.0f,
        0.0f,
        0.0f,
        0.0f,  //
        0.0f,
        -1.0f,
        0.0f,
        0.0f,  //
        flat ? 0.0f : d[0] / d[2],
        flat ? 0.0f : d[1] / d[2],  //
        d[2] < 0.0f ? -1.0f : 1.0f,
        0.0f,  //
        0.0f,
        0.0f,
        0.0f,
        1.0f,
    };
    // The last row is added after scaling, so offsets count in texture units: width 100 and
    // offsetU 0.25 take a projected x of 20 to 0.2 + 0.75 = 0.95.
    const float scale[16] = {
        width != 0.0f ? 1.0f / width : 0.0f,
        0.0f,
        0.0f,
        0.0f,  //
        0.0f,
        height != 0.0f ? 1.0f / height : 0.0f,
        0.0f,
        0.0f,  //
        0.0f,
        0.0f,
        1.0f,
        0.0f,  //
        offsetU + 0.5f,
        offsetV + 0.5f,
        0.0f,
        1.0f,
    };
    float viewProjection[16];
    multiplyMatrix(viewProjection, view, projection);
    multiplyMatrix(out, viewProjection, scale);
}

}  // namespace mgfx
