// Particle groups of kind 9 (chains).
#include "gfx/effect/particle/particle_group_kinds.h"

namespace mgfx {

const S_GROUP_KIND_INFO* chainGroupKind() { return nullptr; }

}  // namespace mgfx
