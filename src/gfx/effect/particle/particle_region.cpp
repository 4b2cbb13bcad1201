// Particle region tests: reset, update, the per-particle test, its five actions and the check.
#include "gfx/effect/particle/particle_region.h"

#include <cstring>

#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/emission_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kRegionActionAt = 4;
constexpr std::uint32_t kRegionFrameMaskAt = 8;
// Words of the transform the reset sets.
constexpr std::uint32_t kRegionTransformUseCountAt = 8;
constexpr std::uint32_t kRegionTransformDistanceAt = 12;
constexpr std::uint32_t kRegionMatrixBytes = 64;
constexpr std::uint32_t kRegionPositionBytes = 16;
constexpr std::uint32_t kRegionCounterBytes = 4;

// Bits of the particle's flag word.
constexpr std::uint16_t kRegionInsideBit = 1u << 0;
constexpr std::uint16_t kRegionSecondInsideBit = 1u << 1;

std::uint32_t regionWord(const std::uint8_t* p, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}

void regionPutWord(std::uint8_t* p, std::uint32_t at, std::uint32_t v) {
    std::memcpy(p + at, &v, sizeof v);
}

S_EFFECT_TRANSFORM* regionTransform(S_PARTICLE_REGION_TEST* test) {
    return reinterpret_cast<S_EFFECT_TRANSFORM*>(test->bytes() + kRegionTestTransformAt);
}

const S_EMISSION_SHAPE* regionShape(const S_PARTICLE_REGION_TEST* test) {
    return reinterpret_cast<const S_EMISSION_SHAPE*>(test->bytes() + kRegionTestShapeAt);
}

// The row of the shape's kind (the check keeps the kind in 0..11), not the pointer in the data.
const S_EMISSION_SHAPE_OPS& regionShapeOps(const S_PARTICLE_REGION_TEST* test) {
    return emissionShapeOps(regionShape(test)->kind);
}

Matrix4 regionWorldToRegion(const S_PARTICLE_REGION_TEST* test) {
    Matrix4 m;
    std::memcpy(m.m, test->bytes() + kRegionTestWorldToRegionAt, kRegionMatrixBytes);
    return m;
}

// worldToRegion := the transform's inverse x placement.
void regionRecomputeFrame(S_PARTICLE_REGION_TEST* test) {
    float inverse[16];
    float placement[16];
    std::memcpy(inverse, regionTransform(test)->inverse, sizeof inverse);
    std::memcpy(placement, test->bytes() + kRegionTestPlacementAt, sizeof placement);
    float frame[16];
    multiplyMatrix(frame, inverse, placement);
    std::memcpy(test->bytes() + kRegionTestWorldToRegionAt, frame, sizeof frame);
}

// rebind with the container, or with none: then both attachments are dropped, so a block copied
// from an attached effect keeps no pointer into its source's models.
void regionRebind(S_EFFECT_TRANSFORM* node, const CEffectContainer* container) {
    if (container != nullptr) {
        node->rebind(*container);
        return;
    }
    static const std::uint8_t kNone[8] = {};
    if (std::memcmp(node->source1Bytes, kNone, sizeof kNone) == 0 &&
        std::memcmp(node->source2Bytes, kNone, sizeof kNone) == 0)
        return;
    node->setSource1Pointer(nullptr);
    node->setSource2Pointer(nullptr);
    node->update(0.0f);
}

std::uint16_t regionFlags(const std::uint8_t* particle) {
    std::uint16_t f;
    std::memcpy(&f, particle + kParticleFlagByte, sizeof f);
    return f;
}

std::uint16_t regionSetFlag(std::uint8_t* particle, std::uint16_t bit, bool on) {
    const auto f = static_cast<std::uint16_t>(on ? regionFlags(particle) | bit
                                                 : regionFlags(particle) & ~bit);
    std::memcpy(particle + kParticleFlagByte, &f, sizeof f);
    return f;
}

bool regionInside(const S_PARTICLE_REGION_TEST* test, const float* q) {
    return regionShapeOps(test).contains(regionShape(test), Vector4{q[0], q[1], q[2], q[3]});
}

// Action 0: the particle is removed from the block the group is processing; nothing may touch
// it afterwards.
void regionRemoveOutside(S_PARTICLE_REGION_TEST* test, CParticleGroup* group,
                         std::uint8_t* particle, const float* q) {
    if (regionInside(test, q)) return;
    if (S_PARTICLE_BLOCK* block = group->currentBlock()) killParticle(group, block, particle);
}

void regionInsideFlag(S_PARTICLE_REGION_TEST* test, CParticleGroup*, std::uint8_t* particle,
                      const float* q) {
    regionSetFlag(particle, kRegionInsideBit, regionInside(test, q));
}

void regionSecondInsideFlag(S_PARTICLE_REGION_TEST* test, CParticleGroup*,
                            std::uint8_t* particle, const float* q) {
    regionSetFlag(particle, kRegionSecondInsideBit, regionInside(test, q));
}

// Action 3: the group hears of the particle while it is inside (enableEmission) and once when
// it has left (finishParticle).
void regionNotify(S_PARTICLE_REGION_TEST* test, CParticleGroup* group, std::uint8_t* particle,
                  const float* q) {
    const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(group->kind());
    if (ops == nullptr) return;
    if (regionInside(test, q)) {
        ops->enableEmission(group, particle);
    } else if ((regionFlags(particle) & kRegionInsideBit) != 0) {
        ops->finishParticle(group, particle);
        regionSetFlag(particle, kRegionInsideBit, false);
    }
}

// Action 4: an outside particle goes to the shape's wrap point, back in world space. A region
// frame with a zero axis has no inverse: the particle then stays where it is.
void regionPushBack(S_PARTICLE_REGION_TEST* test, CParticleGroup* group, std::uint8_t* particle,
                    const float* q) {
    if (regionInside(test, q)) return;
    Vector4 wrapped;
    regionShapeOps(test).wrapPoint(regionShape(test), &wrapped, Vector4{q[0], q[1], q[2], q[3]});
    const Matrix4 frame = regionWorldToRegion(test);
    Matrix4 back{};  // left zero when the frame has no inverse
    invertOrthogonalAffine(back.m, frame.m);
    if (back.m[15] != 1.0f) return;
    const std::int32_t at = group->fieldOffset(PARTICLE_FIELD_COLLISION_POSITION);
    if (at < 0) return;
    const Vector4 world = back.transform(wrapped);
    std::memcpy(particle + at, &world, sizeof world);
}

// The particle record's size: the first word of the group's template, 0 when the template does
// not lie inside the block.
std::uint64_t regionParticleBytes(const S_PARTICLE_MODULE_BOUNDS& bounds) {
    const CParticleGroup* g = bounds.group;
    if (g == nullptr || bounds.blockBegin == nullptr || bounds.blockEnd < bounds.blockBegin)
        return 0;
    const auto field = reinterpret_cast<std::uintptr_t>(g->bytes()) +
                       CParticleGroup::RENDER_DESCRIPTION;
    const std::int32_t offset = g->signedWord(CParticleGroup::RENDER_DESCRIPTION);
    if (offset == 0) return 0;
    const std::uintptr_t at = field + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(offset));
    const auto begin = reinterpret_cast<std::uintptr_t>(bounds.blockBegin);
    const auto end = reinterpret_cast<std::uintptr_t>(bounds.blockEnd);
    if (at < begin || at > end || end - at < 4) return 0;
    return regionWord(bounds.blockBegin + (at - begin), 0);
}

// Attribute k lies in the particle record past the pool's header, with room for 'bytes'.
bool regionHasAttribute(const CParticleGroup* group, std::uint64_t particleBytes, std::uint32_t k,
                        std::uint32_t bytes) {
    const std::int32_t at = group->fieldOffset(k);
    return at >= static_cast<std::int32_t>(kParticleRecordHeaderSize) &&
           static_cast<std::uint64_t>(at) + bytes <= particleBytes;
}

}  // namespace

const RegionTestAction g_regionTestActions[kRegionTestActionCount] = {
    regionRemoveOutside, regionInsideFlag, regionSecondInsideFlag, regionNotify, regionPushBack};

void S_PARTICLE_REGION_TEST::reset(const CEffectContainer* container) {
    reinterpret_cast<S_EMISSION_SHAPE*>(bytes() + kRegionTestShapeAt)->bindOperations();
    std::uint8_t* node = bytes() + kRegionTestTransformAt;
    regionPutWord(node, kRegionTransformDistanceAt, 0);
    regionPutWord(node, kRegionTransformUseCountAt, 1);
    regionRebind(regionTransform(this), container);
    regionRecomputeFrame(this);
}

void S_PARTICLE_REGION_TEST::update(const CEffectContainer* container, float dt) {
    regionRebind(regionTransform(this), container);
    regionTransform(this)->update(dt);
    regionRecomputeFrame(this);
}

void S_PARTICLE_REGION_TEST::testParticle(CParticleGroup* group, std::uint8_t* particle) {
    if (const std::uint32_t mask = regionWord(bytes(), kRegionFrameMaskAt); mask != 0) {
        const std::int32_t counterAt = group->fieldOffset(PARTICLE_FIELD_INDEX);
        if (counterAt >= 0) {
            const std::uint32_t c = regionWord(particle, static_cast<std::uint32_t>(counterAt));
            regionPutWord(particle, static_cast<std::uint32_t>(counterAt), c + 1u);
            if ((c & mask) != 0) return;
        }
    }
    const std::int32_t positionAt = group->fieldOffset(PARTICLE_FIELD_COLLISION_POSITION);
    const std::uint32_t action = regionWord(bytes(), kRegionActionAt);
    if (positionAt < 0 || action >= kRegionTestActionCount) return;
    Vector4 position;
    std::memcpy(&position, particle + positionAt, sizeof position);
    const Vector4 q = regionWorldToRegion(this).transform(position);
    g_regionTestActions[action](this, group, particle, &q.x);
}

bool checkParticleRegionTest(const std::uint8_t* record, std::uint32_t available,
                             const S_PARTICLE_MODULE_BOUNDS& bounds) {
    if (record == nullptr || reinterpret_cast<std::uintptr_t>(record) % 4 != 0 ||
        available < kRegionTestShapeAt + kEmissionShapeHeadBytes || bounds.group == nullptr) {
        return false;
    }
    const std::uint32_t size = regionWord(record, 0);
    if (regionWord(record, kRegionActionAt) >= kRegionTestActionCount || size > available ||
        size < kRegionTestShapeAt + kEmissionShapeHeadBytes) {
        return false;
    }
    // The shape within the record (so the size word covers the shape's own).
    if (!checkEmissionShape(record + kRegionTestShapeAt, size - kRegionTestShapeAt)) return false;
    const auto* node = reinterpret_cast<const S_EFFECT_TRANSFORM*>(record + kRegionTestTransformAt);
    static const std::uint8_t kNone[8] = {};
    if (std::memcmp(node->source1Bytes, kNone, sizeof kNone) != 0 ||
        std::memcmp(node->source2Bytes, kNone, sizeof kNone) != 0) {
        return false;
    }
    const std::uint64_t particleBytes = regionParticleBytes(bounds);
    if (!regionHasAttribute(bounds.group, particleBytes, PARTICLE_FIELD_COLLISION_POSITION,
                            kRegionPositionBytes)) {
        return false;
    }
    if (regionWord(record, kRegionFrameMaskAt) != 0 &&
        !regionHasAttribute(bounds.group, particleBytes, PARTICLE_FIELD_INDEX,
                            kRegionCounterBytes)) {
        return false;
    }
    if (bounds.spans != nullptr) bounds.spans->written(record, size);
    return true;
}

}  // namespace mgfx
