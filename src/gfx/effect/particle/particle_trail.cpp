// Particle groups of kinds 4, 5 and 6 (trails).
#include "gfx/effect/particle/particle_group_kinds.h"

namespace mgfx {

const S_GROUP_KIND_INFO* trailGroupKind(std::uint32_t) { return nullptr; }

}  // namespace mgfx
