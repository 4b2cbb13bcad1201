// The particle update step of the sprite and quad kinds, and the per-group update.
#include "gfx/effect/particle/particle_update.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "gfx/effect/particle/effect_collision.h"
#include "gfx/effect/particle/effect_collision_shape.h"
#include "gfx/effect/particle/frame_animation.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_region.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace {

// Particle records are raw bytes with fields at offsets found at run time, so values go through
// memcpy, which needs no alignment and breaks no aliasing rule.
float updateReadFloat(const std::uint8_t* at) {
    float v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

void updateWriteFloat(std::uint8_t* at, float v) { std::memcpy(at, &v, sizeof v); }

void updateIdentity(float* out) {
    // Multiples of five, 0, 5, 10 and 15, are the diagonal of a 4x4 matrix stored flat.
    for (int i = 0; i < 16; ++i) out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Toward zero into a signed word; NaN gives 0 and values past the word its ends.
std::int32_t updateFrameIndex(float frame) {
    if (std::isnan(frame)) return 0;
    // The float 2147483648 is exactly one past the largest word; casting it or anything larger
    // would be undefined, so the range tests must come before the cast.
    if (frame >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (frame <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(frame);
}

// Ages the particle; true when it died of age (and is freed).
bool updateAge(CParticleGroup* group, std::uint8_t* particle, float dt) {
    const std::int32_t ageAt = group->fieldOffset(PARTICLE_FIELD_AGE);
    // A negative offset means the group's particles lack the field. Without an age nothing is
    // written and the particle cannot die here.
    if (ageAt < 0) return false;
    const float age = updateReadFloat(particle + ageAt) + dt;
    updateWriteFloat(particle + ageAt, age);
    if ((group->drawFlags() & CParticleGroup::DRAW_DIE_OF_AGE) == 0) return false;
    const std::int32_t lifeAt = group->fieldOffset(PARTICLE_FIELD_LIFETIME);
    // The tolerance absorbs rounding in the summed age: with a lifetime of 2.0, an age of 1.99998
    // gives about 2.000004 and dies. The negated comparison keeps a particle alive when either
    // value is NaN.
    if (lifeAt < 0 || !(age * kParticleLifetimeTolerance >= updateReadFloat(particle + lifeAt))) {
        return false;
    }
    // The current block is passed as the particle's owner, so whoever steps particles must have
    // set it to the block that holds this one.
    killParticle(group, group->currentBlock(), particle);
    return true;
}

// The frame animation advances the state, then writes the rectangle of trunc(frame).
void updateFrame(CParticleGroup* group, std::uint8_t* particle, std::uint32_t stateAt,
                 std::uint32_t rectAt) {
    const std::uint8_t* record = group->resolve(CParticleGroup::FRAME_ANIMATION);
    // Without an animation record, both the frame state and the rectangle keep their earlier
    // values.
    if (record == nullptr) return;
    const auto* animation = reinterpret_cast<const S_FRAME_ANIMATION*>(record);
    std::uint32_t kind;
    // The first four bytes of the record hold the animation kind, which selects the functions used
    // below.
    std::memcpy(&kind, record, sizeof kind);
    const S_FRAME_ANIMATION_OPS& ops = frameAnimationOps(kind);
    S_FRAME_STATE state;
    std::memcpy(&state, particle + stateAt, sizeof state);
    ops.update(animation, &state);
    std::memcpy(particle + stateAt, &state, sizeof state);
    float rect[4];
    // The rectangle comes from the state after its advance, so a frame of 3.9 selects index 3 in
    // this same step.
    ops.getRect(animation, rect, updateFrameIndex(state.frame), state.age);
    std::memcpy(particle + rectAt, rect, sizeof rect);
}

// The alpha byte of the particle's colour, under which draw-flag bit 1 kills it.
constexpr std::uint8_t kUpdateAlphaKill = 2;

}  // namespace

// After a false result the particle has been freed, and the caller must not touch its bytes again.
bool runParticleStepHead(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (updateAge(group, particle, dt)) return false;
    if (const std::uint32_t count = group->modifierCount(); count != 0) {
        const std::uint32_t bytes = group->particleSize();
        applyOperators(group->modifierTable(), count, particle, particle, dt,
                       S_OPERATOR_SCOPE{group->system(), bytes, bytes});
        // This test sits inside the operator branch, so a group without operators never kills by
        // transparency, even with the draw flag set.
        if ((group->drawFlags() & CParticleGroup::DRAW_DIE_TRANSPARENT) != 0) {
            const std::uint8_t* colour = opsOf(group).getColourLocation(group, particle);
            // Alpha 0 and 1 kill, 2 survives. A kind that reports no colour location is exempt.
            if (colour != nullptr && colour[3] < kUpdateAlphaKill) {
                killParticle(group, group->currentBlock(), particle);
                return false;
            }
        }
    }
    if (S_PARTICLE_MOTION* motion = group->motion()) {
        // The flag holds back only the motion; the collision proxy is still synchronised, since
        // operators may already have changed the particle.
        if ((particle[kParticleFlagByte] & PARTICLE_SKIP_SOURCE) == 0)
            motion->apply(group, particle, dt);
        syncParticleCollision(group, particle);
    }
    return true;
}

void updateParticleFrame(CParticleGroup* group, std::uint8_t* particle, std::uint32_t stateAt,
                         std::uint32_t rectAt) {
    updateFrame(group, particle, stateAt, rectAt);
}

void runParticleStepTail(CParticleGroup* group, std::uint8_t* particle) {
    if (S_PARTICLE_REGION_TEST* region = group->regionTest()) region->testParticle(group, particle);
}

namespace {

// The common step: age and the lifetime test, the attribute operators and the transparency kill,
// the motion with the collision synchronisation, the frame animation, the region test.
void updateCommon(CParticleGroup* group, std::uint8_t* particle, float dt, std::uint32_t stateAt,
                  std::uint32_t rectAt) {
    // A killed particle must skip the animation, which would otherwise write into a freed slot.
    if (!runParticleStepHead(group, particle, dt)) return;
    updateFrame(group, particle, stateAt, rectAt);
    runParticleStepTail(group, particle);
}

// Frees one empty block not built by allocatePool when the chain can spare it.
void updateReleaseEmptyBlock(CParticleGroup* child) {
    std::int64_t freeSlots = 0;
    S_PARTICLE_BLOCK* empty = nullptr;
    for (S_PARTICLE_BLOCK* b = child->firstBlock(); b != nullptr; b = b->next) {
        // Summed in 64 bits, so neither a long chain nor the doubling below can overflow.
        freeSlots += std::int64_t{b->capacity} - b->live;
        const std::uint16_t flags =
            std::atomic_ref<std::uint16_t>(b->flags).load(std::memory_order_relaxed);
        // A later match replaces an earlier one, so the candidate is the last suitable block in
        // the chain.
        if (b->live == 0 && (flags & PARTICLE_BLOCK_STANDALONE) == 0) empty = b;
    }
    if (empty == nullptr) return;
    const std::int64_t capacity = empty->capacity;
    const bool only = empty->prev == nullptr && empty->next == nullptr;
    // freeSlots includes the candidate's own slots, hence the subtraction. With a capacity of 64,
    // 40 free slots elsewhere release it (64 < 80), while 32 keep it (64 < 64 fails). A sole block
    // skips this test and leaves the chain empty.
    if (!only && !(capacity < 2 * (freeSlots - capacity))) return;
    if (child->firstBlock() == empty) child->setFirstBlock(empty->next);
    // The group's first and current pointers must let go of the block before it is freed, or they
    // would dangle.
    if (child->currentBlock() == empty) child->setCurrentBlock(nullptr);
    if (empty->prev != nullptr) empty->prev->next = empty->next;
    if (empty->next != nullptr) empty->next->prev = empty->prev;
    empty->prev = nullptr;
    empty->next = nullptr;
    freeBlock(empty);
}

}  // namespace

// Sprites and quads share one step and differ only in where the frame state lies: byte 96 here,
// byte 144 for quads. The 16-byte state ends the minimum record, at 112 and 160 bytes.
void updateSpriteParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    updateCommon(group, particle, dt, kSpriteParticleFrameStateOffset, kSpriteParticleRectOffset);
}

void updateQuadParticle(CParticleGroup* group, std::uint8_t* particle, float dt) {
    updateCommon(group, particle, dt, kQuadParticleFrameStateOffset, kQuadParticleRectOffset);
}

void syncParticleCollision(CParticleGroup* group, std::uint8_t* particle) {
    if (group->pointer<void>(CParticleGroup::COLLISION_OBJECT) == nullptr) return;
    const std::int32_t handleAt = group->fieldOffset(PARTICLE_FIELD_HANDLE);
    if (handleAt < 0) return;
    CCollisionProxy* handle;
    std::memcpy(&handle, particle + handleAt, sizeof handle);
    if (handle == nullptr) return;
    // Tested before the collision system is fetched, so a requested drop goes ahead even when
    // there is no system.
    if ((particle[kParticleFlagByte] & PARTICLE_DROP_COLLISION) != 0) {
        dropParticleProxy(group, particle);
        return;
    }
    IEffectCollisionSystem* system = effectCollisionSystem();
    if (system == nullptr) return;
    // The matrix field takes precedence; the plain position is used only by groups that have no
    // matrix.
    if (const std::int32_t matrixAt = group->fieldOffset(PARTICLE_FIELD_COLLISION_MATRIX);
        matrixAt >= 0) {
        // The shape's own frame within the particle's, turned by the particle's rotation.
        float local[16];
        if (const S_EFFECT_COLLISION_SHAPE* shape = particleCollisionShape(group)) {
            shape->worldMatrix(local);
        } else {
            updateIdentity(local);
        }
        float m[16];
        std::memcpy(m, particle + matrixAt, sizeof m);
        float placed[16];
        // Elements 12 to 14 of the product are the placed centre: a shape offset of (0, 2, 0) in
        // an unrotated particle at (10, 0, 0) gives (10, 2, 0).
        multiplyMatrix(placed, local, m);
        float q[4];
        // The orientation is taken from the particle's matrix alone; the shape's frame contributes
        // only to the position.
        quaternionFromRotationMatrix(q, m);
        system->setProxyPose(handle, Vector4{placed[12], placed[13], placed[14], placed[15]},
                             Vector4{q[0], q[1], q[2], q[3]});
        return;
    }
    if (const std::int32_t positionAt = group->fieldOffset(PARTICLE_FIELD_COLLISION_POSITION);
        positionAt >= 0) {
        float p[3];
        std::memcpy(p, particle + positionAt, sizeof p);
        system->setProxyPosition(handle, Vector4{p[0], p[1], p[2], 0.0f});
    }
}

void updateChildManager(CParticleGroup* child, float dt, bool emit) {
    if ((child->flags() & PARTICLE_GROUP_UPDATES) != 0) {
        const S_PARTICLE_GROUP_OPS* ops = particleGroupOps(child->kind());
        if (ops != nullptr && ops->updateAll != nullptr) ops->updateAll(child, dt, emit);
    }
    // Runs even when updating is switched off, and after updateAll, so a block emptied by this
    // step's deaths can be released at once.
    updateReleaseEmptyBlock(child);
}

void updateGroup(CParticleGroup* group, float dt, bool emit) {
    updateChildManager(group, dt, emit);
}

// Unlike the particle step, this makes the call for a count of zero too.
void restartModifiers(CParticleGroup* group) {
    beginOperators(group->modifierTable(), group->modifierCount(), group);
}

}  // namespace mgfx
