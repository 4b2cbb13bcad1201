// Particle groups of kinds 3 and 8 (nested).
#include "gfx/effect/particle/particle_group_kinds.h"

namespace mgfx {

const S_GROUP_KIND_INFO* nestedGroupKind(std::uint32_t) { return nullptr; }

}  // namespace mgfx
