// Particle groups of kind 7 (meshes).
#include "gfx/effect/particle/particle_group_kinds.h"

namespace mgfx {

const S_GROUP_KIND_INFO* meshGroupKind() { return nullptr; }

}  // namespace mgfx
