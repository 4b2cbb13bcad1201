// What the particle tests share: the live particles of a group.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"

namespace mgfx {

// Block by block, each used list from its head.
inline std::vector<std::uint8_t*> liveParticlesOf(CParticleGroup* g) {
    std::vector<std::uint8_t*> out;
    for (S_PARTICLE_BLOCK* b = g->firstBlock(); b != nullptr; b = b->next) {
        for (std::uint8_t* p = b->usedList; p != nullptr;) {
            out.push_back(p);
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
    }
    return out;
}

}  // namespace mgfx
