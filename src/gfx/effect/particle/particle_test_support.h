// What the particle tests share: the live particles of a group, and a block head whose one
// emitter's node the particles of a test group may hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_emitter.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "testing/particle_block_writer.h"

namespace mgfx {

// The header words the head writer sets.
struct S_PARTICLE_SYSTEM_HEAD_VIEW {
    std::uint32_t size, state, emitterCount, spawnerCount, groupCount, forceCount;
    std::int32_t emitterTable;
};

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

// Into an empty writer: a block header whose emitter list is one emitter-sized area (zeros),
// then the area and the table. Groups placed behind it belong to this block. Answers the area's
// offset.
inline std::size_t placeTestNodeHead(z64test::ParticleBlockWriter& w) {
    w.place(z64test::emptyParticleSystemBlock());
    const std::size_t emitter = w.reserve(sizeof(S_PARTICLE_EMITTER));
    const std::size_t table = w.reserve(4);
    w.link(table, emitter);
    w.putWord(offsetof(S_PARTICLE_SYSTEM_HEAD_VIEW, emitterCount), 1);
    w.link(offsetof(S_PARTICLE_SYSTEM_HEAD_VIEW, emitterTable), table);
    return emitter;
}
// The same behind the records of a block that has its header: the area and the table appended,
// the header's emitter list replaced by them. Answers the area's offset.
inline std::size_t appendTestNodeArea(std::vector<std::uint8_t>& block) {
    z64test::ParticleBlockWriter w;
    w.bytes() = block;
    const std::size_t emitter = w.reserve(sizeof(S_PARTICLE_EMITTER));
    const std::size_t table = w.reserve(4);
    w.link(table, emitter);
    w.putWord(offsetof(S_PARTICLE_SYSTEM_HEAD_VIEW, emitterCount), 1);
    w.link(offsetof(S_PARTICLE_SYSTEM_HEAD_VIEW, emitterTable), table);
    block = w.bytes();
    return emitter;
}
// That area's node in the writer's bytes, set to 'node'.
inline S_EFFECT_TRANSFORM* putTestNode(std::vector<std::uint8_t>& bytes, std::size_t emitter,
                                       const S_EFFECT_TRANSFORM& node) {
    std::uint8_t* at = bytes.data() + emitter + offsetof(S_PARTICLE_EMITTER, node);
    std::memcpy(at, &node, sizeof node);
    return reinterpret_cast<S_EFFECT_TRANSFORM*>(at);
}

}  // namespace mgfx
