// WIP skeleton: replaced by the command runners.
#include "gfx/effect/particle/particle_commands.h"

namespace mgfx {

void runSpawnCommands(const std::uint8_t*, CParticleGroup*, std::uint8_t*, S_PARTICLE_SPAWNER*,
                      const float*, const float*, S_EFFECT_TRANSFORM*) {}
void runRecordCommands(const std::uint8_t*, CParticleGroup*, std::uint8_t*) {}
bool checkCommandList(const std::uint8_t*, std::size_t, const CParticleGroup*) { return false; }

}  // namespace mgfx
