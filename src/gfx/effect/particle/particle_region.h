// Particle region tests: a volume (an emission shape placed through a transform that can follow
// a model) that a group tests its particles against every frame or every 2^k-th frame, removing
// them when they leave, flagging whether they are inside, telling the group, or pushing them back.
//
// The record is used in place in the effect data: size, action (0..4), frame mask, an embedded
// transform at 16, the placement matrix at 256, the world-to-region matrix at 320 (run time) and
// an embedded emission shape at 384 (the inverse of the region frame is invertOrthogonalAffine of
// gfx_math.h). checkParticleRegionTest must accept a record first. Game thread only.
#pragma once

#include <cstdint>

namespace mgfx {

class CEffectContainer;
class CParticleGroup;
struct S_PARTICLE_MODULE_BOUNDS;
struct S_PARTICLE_REGION_TEST;

constexpr std::uint32_t kRegionTestActionCount = 5;
constexpr std::uint32_t kRegionTestTransformAt = 16;
constexpr std::uint32_t kRegionTestPlacementAt = 256;
constexpr std::uint32_t kRegionTestWorldToRegionAt = 320;
constexpr std::uint32_t kRegionTestShapeAt = 384;

using RegionTestAction = void (*)(S_PARTICLE_REGION_TEST* test, CParticleGroup* group,
                                  std::uint8_t* particle, const float* position);
extern const RegionTestAction g_regionTestActions[kRegionTestActionCount];

struct S_PARTICLE_REGION_TEST {
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
    const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }

    // The container may be null (an unattached effect).
    void reset(const CEffectContainer* container);
    void update(const CEffectContainer* container, float dt);
    // After the particle's other steps; may remove it (action 0).
    void testParticle(CParticleGroup* group, std::uint8_t* particle);
};

// True when a record of 'available' bytes may be used with the group: 4-byte aligned, action
// 0..4, size word covering the record and its shape and within 'available', the shape accepted,
// the transform's run-time slots zero, and attribute 6 (and 57 with a frame mask) present.
bool checkParticleRegionTest(const std::uint8_t* record, std::uint32_t available,
                             const S_PARTICLE_MODULE_BOUNDS& bounds);

}  // namespace mgfx
