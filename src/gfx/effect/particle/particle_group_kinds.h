// The kind-specific operations that fill the rows of the particle groups' operation table, and
// the own parameter words of the particle-less kinds 10 and 11.
//
// Each function is called through its row (particleGroupOps) with a group of the kinds named
// beside it; none checks the kind again. Game thread only.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/particle_group.h"

namespace mgfx {

struct S_BLOCK_SPANS;

// The base row (kind 0): the kinds built in their own files copy it and replace their entries.
const S_PARTICLE_GROUP_OPS& baseGroupOps();

// What the group record check is given for one record (inside [blockBegin, blockEnd), its
// head and the kind's recordBytes in the block): its particle record size (the template's
// first word, at least the kind's particleBytes), the spans to report what the runtime writes
// (may be null) and the nesting depth (0 for the block's own groups, 1 for their children...).
struct S_GROUP_CHECK {
    const std::uint8_t* record;
    const std::uint8_t* blockBegin;
    const std::uint8_t* blockEnd;
    S_BLOCK_SPANS* spans;
    std::uint32_t particleBytes;
    std::uint32_t depth;
};

// One kind: its row, the bytes of its group record, its least particle record and template,
// and the check of its own fields (for the sprite-layout kinds after the shared fields at 512 to
// 547 have passed; for the nested kinds everything behind the head).
struct S_GROUP_KIND_INFO {
    const S_PARTICLE_GROUP_OPS* ops;
    std::uint32_t recordBytes;
    std::uint32_t particleBytes;
    std::uint32_t templateBytes;
    bool (*checkFields)(const S_GROUP_CHECK& check);
};

// The kinds built in their own files; null for a kind they do not build (yet).
const S_GROUP_KIND_INFO* nestedGroupKind(std::uint32_t kind);  // 3, 8 (particle_nested.cpp)
const S_GROUP_KIND_INFO* trailGroupKind(std::uint32_t kind);   // 4, 5, 6 (particle_trail.cpp)
const S_GROUP_KIND_INFO* meshGroupKind();                      // 7 (particle_mesh.cpp)
const S_GROUP_KIND_INFO* chainGroupKind();                     // 9 (particle_chain.cpp)
// Any kind: the above, or the built-in rows of kinds 0, 1, 2, 10 and 11; null otherwise.
const S_GROUP_KIND_INFO* groupKindInfo(std::uint32_t kind);

// Per-particle steps (kinds 0 and 1; kind 2).
void updateSpriteParticle(CParticleGroup* group, std::uint8_t* particle, float dt);
void updateQuadParticle(CParticleGroup* group, std::uint8_t* particle, float dt);

// Messages (kinds 0 and 2; kind 1; kind 10; kind 11).
std::int32_t handleSpriteMessage(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                 std::uintptr_t extra);
std::int32_t handleSpriteMessage1(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);
std::int32_t handlePlainMessage10(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);
std::int32_t handlePlainMessage11(CParticleGroup* group, std::uint32_t code, S_EFFECT_VALUE* value,
                                  std::uintptr_t extra);

// Parameter blocks of kinds 10 and 11: their own words between the block and the render
// description (set: block → template; get: template → block, and a zero at block byte 12 for
// kind 10, 28 for kind 11). A block spans kPlainParameterBlockBytes10 / 11 bytes; the render
// description at least kPlainTemplateBytes10 / 11 (the block check sees to it). Any other kind:
// nothing.
constexpr std::uint32_t kPlainParameterBlockBytes10 = 32;
constexpr std::uint32_t kPlainParameterBlockBytes11 = 56;
constexpr std::uint32_t kPlainTemplateBytes10 = 76;
constexpr std::uint32_t kPlainTemplateBytes11 = 100;
void setPlainParameterBlock(CParticleGroup* group, const std::uint8_t* block);
void getPlainParameterBlock(CParticleGroup* group, std::uint8_t* block);

}  // namespace mgfx
