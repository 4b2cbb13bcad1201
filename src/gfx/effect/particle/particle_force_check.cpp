// Particle forces: the check of a root and the tree it reaches.
#include "gfx/effect/particle/particle_force.h"

namespace mgfx {

bool checkParticleForce(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*,
                        S_BLOCK_SPANS*) {
    return false;
}

}  // namespace mgfx
