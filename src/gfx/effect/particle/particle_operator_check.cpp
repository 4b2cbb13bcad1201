// Particle attribute operators: the record check and the writable spans of their destinations.
#include "gfx/effect/particle/particle_operator.h"

namespace mgfx {

bool checkParticleOperator(const std::uint8_t*, std::uint32_t, const S_OPERATOR_BOUNDS&) {
    return false;
}

bool checkOperatorTable(const std::uint8_t*, std::uint32_t count, const S_OPERATOR_BOUNDS&) {
    return count == 0;
}

bool particleRecordWritable(const void*, std::uint32_t, std::uint32_t) { return false; }
bool emitterRecordWritable(const void*, std::uint32_t, std::uint32_t) { return false; }

}  // namespace mgfx
