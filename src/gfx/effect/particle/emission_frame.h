// The frame a new particle is oriented by, built from the emitter's reference frame R and the
// direction d from the emitter's origin to the sample point. Mode 0 keeps R; mode 1 faces the
// point (Z along d); modes 2 to 15 keep R's up row and turn towards the point. Two forms differ
// in mode 1 only: the link hand-off of an emitter's links and the generators of nested emitters.
// Plain arithmetic, no state.
#pragma once

#include <cstdint>

namespace mgfx {

enum class EmissionFrameForm : std::uint8_t {
    // Near R's up row: Y = unit(s (R0 x d)), s the sign of R2 . d; Z keeps w 0.
    LINK,
    // Near R's up row: Y = unit(d x R0) when R2 . d >= 0, else unit(R0 x d); Z keeps d's w.
    GENERATOR,
};

// out (16 floats) := the frame of the mode (its low four bits) for the point; R unchanged when
// the mode is 0 or the point lies within 1.1920929e-05 (squared) of the origin. Rows 0 to 2 are
// X, Y and Z; row 3 is R's.
void buildEmissionFrame(float* out, const float* reference, const float* origin, const float* point,
                        std::uint32_t mode, EmissionFrameForm form);

}  // namespace mgfx
