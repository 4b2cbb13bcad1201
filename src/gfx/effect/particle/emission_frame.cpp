// The emission frame of emitter links and nested generators.
#include "gfx/effect/particle/emission_frame.h"

#include <cmath>
#include <cstring>

#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

// Copies the reference frame to out, then replaces rows 0 to 2 by axes built with cross products
// from the direction to the point. Mode 1 builds around the direction, the higher modes around the
// reference's up row, and each has a fallback for a direction almost parallel to that row, where
// the cross product would vanish.
constexpr float kEmissionFrameNearZero = 1.1920929e-05f;
// |R1 . d| above this: d lies along the frame's up row.
constexpr float kEmissionFrameAlongUp = 0.9988079f;

float emissionFrameDot3(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// x, y, z divided by their length; w left as it is.
void emissionFrameNormalise3(float* v) {
    const float l = std::sqrt(emissionFrameDot3(v, v));
    for (int i = 0; i < 3; ++i) v[i] /= l;
}

}  // namespace

void buildEmissionFrame(float* out, const float* reference, const float* origin, const float* point,
                        std::uint32_t mode, EmissionFrameForm form) {
    // memmove lets out be the reference itself. Row 3 and the early returns rely on this copy.
    std::memmove(out, reference, 16 * sizeof(float));
    mode &= 0xFu;
    if (mode == 0) return;
    float d[4] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2],
                  point[3] - origin[3]};
    if (emissionFrameDot3(d, d) < kEmissionFrameNearZero) return;
    float r0[4], r1[4], r2[4];
    std::memcpy(r0, reference, sizeof r0);
    std::memcpy(r1, reference + 4, sizeof r1);
    std::memcpy(r2, reference + 8, sizeof r2);
    float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0};
    if (mode == 1) {
        // Unit length is needed before the test below, which compares a cosine: 0.9988 is about
        // 2.8 degrees from the up row.
        emissionFrameNormalise3(d);
        std::memcpy(z, d, 3 * sizeof(float));
        if (form == EmissionFrameForm::GENERATOR) z[3] = d[3];
        if (std::fabs(emissionFrameDot3(r1, d)) > kEmissionFrameAlongUp) {
            const bool ahead = emissionFrameDot3(r2, d) >= 0.0f;
            if (form == EmissionFrameForm::GENERATOR) {
                if (ahead)
                    cross3(y, d, r0);
                else
                    cross3(y, r0, d);
            } else {
                cross3(y, r0, d);
                if (!ahead) {
                    for (int i = 0; i < 3; ++i) y[i] = -y[i];
                }
            }
            emissionFrameNormalise3(y);
            cross3(x, y, d);
        } else {
            cross3(x, r1, d);
            emissionFrameNormalise3(x);
            cross3(y, d, x);
        }
    } else {
        std::memcpy(y, r1, sizeof y);
        const float along = emissionFrameDot3(r1, d);
        // Removes the part along the up row, which must have unit length: up (0,1,0) and d (3,4,0)
        // leave (3,0,0), normalised to (1,0,0).
        for (int i = 0; i < 3; ++i) z[i] = d[i] - r1[i] * along;
        z[3] = d[3];
        // Nothing usable is left when d runs along the up row, so the reference's own Z serves.
        if (emissionFrameDot3(z, z) < kEmissionFrameNearZero)
            std::memcpy(z, r2, sizeof z);
        else
            emissionFrameNormalise3(z);
        cross3(x, y, z);
    }
    std::memcpy(out, x, sizeof x);
    std::memcpy(out + 4, y, sizeof y);
    std::memcpy(out + 8, z, sizeof z);
}

}  // namespace mgfx
