// Particle motions: the eleven kinds, the hook row, and how a record binds and runs its row.
#include "gfx/effect/particle/particle_motion.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_rotation.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

// Motion words.
constexpr std::uint32_t kMotionTermCountAt = 16;
// Each 4-byte entry here is a signed offset measured from the entry itself, so the third entry (i
// = 2) sits at byte 28, and an offset of 36 stored there puts its term at byte 64.
constexpr std::uint32_t kMotionTermTableAt = 20;
// Byte 16 is read differently by kind: a term count, an embedded source, program or inner motion,
// or a rotation link. Nothing in the bytes tells them apart, so these helpers must only be called
// from the matching kind's row.
constexpr std::uint32_t kMotionEmbeddedAt = 16;
constexpr std::uint32_t kMotionRotationLinkAt = 16;
constexpr std::uint32_t kMotionRotatedInnerAt = 32;
// Must stay the index of the last row of g_particleMotionOps, because selectRow() and apply()
// recognise the hook by that row's address.
constexpr std::uint32_t kMotionHookRow = 11;
// Size factors and outputs of the placed kinds.
constexpr std::uint32_t kMotionGroupSizeFlagsByte = 10;

// A negative offset means the group's layout has no such field. Reads then give zero and writes
// are dropped, so the applies need no test for each field. The memcpy also lets fields sit at any
// alignment.
Vector4 motionVector(const std::uint8_t* particle, std::int32_t at) {
    Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
    if (at >= 0) std::memcpy(&v, particle + at, sizeof v);
    return v;
}
void motionPutVector(std::uint8_t* particle, std::int32_t at, const Vector4& v) {
    if (at >= 0) std::memcpy(particle + at, &v, sizeof v);
}
float motionFloat(const std::uint8_t* particle, std::int32_t at) {
    float v = 0.0f;
    if (at >= 0) std::memcpy(&v, particle + at, sizeof v);
    return v;
}
// An absent matrix reads as all zeros, not as the identity that motionNodeMatrix gives when there
// is no node.
Matrix4 motionMatrix(const std::uint8_t* particle, std::int32_t at) {
    Matrix4 m{};
    if (at >= 0) std::memcpy(m.m, particle + at, sizeof m.m);
    return m;
}
Matrix4 motionIdentity() {
    Matrix4 m{};
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}
// The matrix of the particle's emitter node, or the identity without one.
Matrix4 motionNodeMatrix(const CParticleGroup* group, const std::uint8_t* particle) {
    const S_EFFECT_TRANSFORM* node = particleNode(group, particle);
    if (node == nullptr) return motionIdentity();
    Matrix4 m;
    std::memcpy(m.m, node->matrix, sizeof m.m);
    return m;
}

// Only motionInnerApply tests this flag. The wrapping kinds therefore hold their inner motion but
// still refresh their derived outputs, while a motion applied directly is not stopped here.
bool motionHeld(const std::uint8_t* particle) {
    return (particle[kParticleFlagByte] & PARTICLE_SKIP_SOURCE) != 0;
}

std::uint32_t motionWord(const S_PARTICLE_MOTION* motion, std::uint32_t at) {
    std::uint32_t v;
    std::memcpy(&v, motion->bytes() + at, sizeof v);
    return v;
}
S_PARTICLE_MOTION* motionInner(S_PARTICLE_MOTION* motion, std::uint32_t at) {
    return reinterpret_cast<S_PARTICLE_MOTION*>(motion->bytes() + at);
}
S_VECTOR_SOURCE* motionSource(S_PARTICLE_MOTION* motion) {
    return reinterpret_cast<S_VECTOR_SOURCE*>(motion->bytes() + kMotionEmbeddedAt);
}
S_ACCELERATION_TERM* motionTerm(S_PARTICLE_MOTION* motion, std::uint32_t i) {
    std::uint8_t* entry = motion->bytes() + kMotionTermTableAt + 4 * i;
    std::int32_t offset;
    std::memcpy(&offset, entry, sizeof offset);
    return reinterpret_cast<S_ACCELERATION_TERM*>(entry + offset);
}
// The link is relative to the field that holds it, as with the term entries, so the motion and its
// rotation must be moved together.
S_PARTICLE_ROTATION* motionRotation(S_PARTICLE_MOTION* motion) {
    std::uint8_t* field = motion->bytes() + kMotionRotationLinkAt;
    std::int32_t offset;
    std::memcpy(&offset, field, sizeof offset);
    return reinterpret_cast<S_PARTICLE_ROTATION*>(field + offset);
}
S_EXPR_CONTEXT motionContext(CParticleGroup* group, const std::uint8_t* particle) {
    return S_EXPR_CONTEXT{particle, group->particleSize(), nullptr};
}

// The row pointer is kept as raw bytes and copied with memcpy, which avoids needing pointer
// alignment inside the record.
void motionStoreRow(S_PARTICLE_MOTION* motion, const S_PARTICLE_MOTION_OPS* row) {
    std::memcpy(motion->rowBytes, &row, sizeof row);
}
// The inner motion runs through its own apply(), so it follows its own kind and its own stored
// row, and may itself wrap another motion.
void motionInnerApply(S_PARTICLE_MOTION* motion, std::uint32_t at, CParticleGroup* group,
                      std::uint8_t* particle, float dt) {
    if (!motionHeld(particle)) motionInner(motion, at)->apply(group, particle, dt);
}

// Begins.
void motionBeginNothing(S_PARTICLE_MOTION*) {}
void motionBeginTerms(S_PARTICLE_MOTION* motion) {
    const std::uint32_t count = motionWord(motion, kMotionTermCountAt);
    for (std::uint32_t i = 0; i < count; ++i) motionTerm(motion, i)->begin();
}
void motionBeginSource(S_PARTICLE_MOTION* motion) { motionSource(motion)->begin(); }
void motionBeginProgram(S_PARTICLE_MOTION*) { beginProgram(); }
// Calling the member begin() rather than the table entry also stores the inner motion's row, which
// its apply() reads later.
void motionBeginInner(S_PARTICLE_MOTION* motion) {
    motionInner(motion, kMotionEmbeddedAt)->begin();
}
void motionBeginRotated(S_PARTICLE_MOTION* motion) {
    motionInner(motion, kMotionRotatedInnerAt)->begin();
    motionRotation(motion)->begin();
}

// Applies.
void motionApplyPhysics(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                        float dt) {
    // Written as a negated comparison so that a NaN step returns as well as a tiny or negative
    // one.
    if (!(dt > kParticleMotionMinStep)) return;
    Vector4 force{0.0f, 0.0f, 0.0f, 0.0f};
    // All terms add into the one force vector before anything is integrated, so each sees the
    // particle's position and velocity from before this step.
    const std::uint32_t count = motionWord(motion, kMotionTermCountAt);
    for (std::uint32_t i = 0; i < count; ++i)
        motionTerm(motion, i)->apply(group, particle, &force, dt);
    const std::int32_t velocityAt = group->fieldOffset(10);
    const std::int32_t positionAt = group->fieldOffset(9);
    // Field 28 divides the force, acting as a mass. With force 4, field 28 at 2 and dt 0.5, step
    // is 0.25 and velocity rises by 1.
    const float step = dt / motionFloat(particle, group->fieldOffset(28));
    Vector4 v = motionVector(particle, velocityAt);
    v = {v.x + force.x * step, v.y + force.y * step, v.z + force.z * step, v.w + force.w * step};
    motionPutVector(particle, velocityAt, v);
    // The position advances with the velocity just updated, not the old one. From position 0 and
    // velocity 2, the numbers above give velocity 3 and position 1.5. Swapping the two updates
    // would change the trajectory. Without a velocity field, v starts from zero each step and only
    // the position is stored.
    const Vector4 p = motionVector(particle, positionAt);
    motionPutVector(particle, positionAt,
                    {p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt, p.w + v.w * dt});
}

// Treats t as a rate, adding t * dt to all four components, w included; a source or program that
// should leave w alone must yield 0 there.
void motionMove(CParticleGroup* group, std::uint8_t* particle, const Vector4& t, float dt) {
    const std::int32_t positionAt = group->fieldOffset(9);
    const Vector4 p = motionVector(particle, positionAt);
    motionPutVector(particle, positionAt,
                    {p.x + t.x * dt, p.y + t.y * dt, p.z + t.z * dt, p.w + t.w * dt});
}

void motionApplySource(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                       float dt) {
    Vector4 t{0.0f, 0.0f, 0.0f, 0.0f};
    motionSource(motion)->evaluate(group, particle, &t);
    motionMove(group, particle, t, dt);
}

// The program yields the position itself rather than a rate, so the step is unused and nothing
// accumulates here between calls.
void motionApplyProgramPosition(S_PARTICLE_MOTION* motion, CParticleGroup* group,
                                std::uint8_t* particle, float) {
    const std::int32_t positionAt = group->fieldOffset(9);
    if (positionAt < 0) return;
    std::uint8_t* out = particle + positionAt;
    const S_EXPR_CONTEXT context = motionContext(group, particle);
    const std::uint8_t* program = motion->bytes() + kMotionEmbeddedAt;
    // The position itself is the output buffer; a misaligned one goes through a copy.
    if (reinterpret_cast<std::uintptr_t>(out) % alignof(Vector4) == 0) {
        evalVectorProgram(program, context, reinterpret_cast<Vector4*>(out));
        return;
    }
    // The copy starts from the current position, so a component the program leaves unwritten keeps
    // its value, just as when it writes in place.
    Vector4 buffer = motionVector(particle, positionAt);
    evalVectorProgram(program, context, &buffer);
    motionPutVector(particle, positionAt, buffer);
}

void motionApplyStatic(S_PARTICLE_MOTION*, CParticleGroup*, std::uint8_t*, float) {}

void motionApplyProgramVelocity(S_PARTICLE_MOTION* motion, CParticleGroup* group,
                                std::uint8_t* particle, float dt) {
    Vector4 buffer{0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4* t = evalVectorProgram(motion->bytes() + kMotionEmbeddedAt,
                                         motionContext(group, particle), &buffer);
    // The result is taken through the returned pointer, with the local buffer as the fallback when
    // that is null. The buffer starts at zero, so if nothing was written the particle stays put.
    motionMove(group, particle, t != nullptr ? *t : buffer, dt);
}

// The world position through 'placement', and the size outputs from its first two rows.
void motionPlace(CParticleGroup* group, std::uint8_t* particle, const Vector4& world,
                 const Matrix4& placement) {
    motionPutVector(particle, group->fieldOffset(PARTICLE_FIELD_COLLISION_POSITION), world);
    // Bit 0 of this group byte enables the size outputs; the world position above is written
    // either way.
    if ((group->bytes()[kMotionGroupSizeFlagsByte] & 1u) == 0) return;
    const std::uint32_t factors[2] = {61, 62};
    const std::uint32_t outputs[2] = {33, 34};
    for (int row = 0; row < 2; ++row) {
        const std::int32_t factorAt = group->fieldOffset(factors[row]);
        const std::int32_t outputAt = group->fieldOffset(outputs[row]);
        // Each row needs both its factor and its output field, and a missing pair skips that row
        // only.
        if (factorAt < 0 || outputAt < 0) continue;
        // The length of the row's first three elements is the scale. A row starting 3, 4, 0 has
        // length 5, so a factor of 2 stores a size of 10.
        const float* r = placement.m + 4 * row;
        const float size =
            std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) * motionFloat(particle, factorAt);
        std::memcpy(particle + outputAt, &size, sizeof size);
    }
}

// The inner motion goes first because the placed position is computed from the field 9 it has just
// updated. Field 9 itself stays unplaced, so the placement does not build up from step to step.
void motionApplyPlaced(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                       float dt) {
    motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
    const Matrix4 placement = motionMatrix(particle, group->fieldOffset(12));
    motionPlace(group, particle, placement.transform(motionVector(particle, group->fieldOffset(9))),
                placement);
}

void motionApplyNodePlaced(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                           float dt) {
    motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
    const Matrix4 node = motionNodeMatrix(group, particle);
    motionPlace(group, particle, node.transform(motionVector(particle, group->fieldOffset(9))),
                node);
}

void motionApplyBothPlaced(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                           float dt) {
    motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
    const Matrix4 placement = motionMatrix(particle, group->fieldOffset(12));
    const Matrix4 node = motionNodeMatrix(group, particle);
    // The product serves only the size outputs; the position goes through the two matrices in
    // turn, placement first and then node.
    Matrix4 both;
    multiplyMatrix(both.m, placement.m, node.m);
    const Vector4 world =
        node.transform(placement.transform(motionVector(particle, group->fieldOffset(9))));
    motionPlace(group, particle, world, both);
}

// Derives field 10 from how far the inner motion moved field 9. Going from x = 1 to 1.5 in a dt of
// 0.25 stores 2. A held particle does not move, so its stored value becomes zero.
void motionApplyEstimate(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                         float dt) {
    // For a step too small to divide by, the inner motion still runs but field 10 keeps its
    // earlier value.
    if (!(dt > kParticleMotionMinStep)) {
        motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
        return;
    }
    const std::int32_t positionAt = group->fieldOffset(9);
    const Vector4 before = motionVector(particle, positionAt);
    motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
    const Vector4 after = motionVector(particle, positionAt);
    motionPutVector(particle, group->fieldOffset(10),
                    {(after.x - before.x) / dt, (after.y - before.y) / dt,
                     (after.z - before.z) / dt, (after.w - before.w) / dt});
}

// The rotation is applied even when the flag holds the inner motion, and always after it.
void motionApplyRotated(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                        float dt) {
    motionInnerApply(motion, kMotionRotatedInnerAt, group, particle, dt);
    motionRotation(motion)->apply(group, particle, dt);
}

void motionApplyInverse(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                        float dt) {
    motionInnerApply(motion, kMotionEmbeddedAt, group, particle, dt);
    const std::int32_t inverseAt = group->fieldOffset(8);
    if (inverseAt < 0) return;
    // Works on a local copy inverted in place, so field 7 is left as it was and only field 8
    // receives the result.
    Matrix4 inverse = motionMatrix(particle, group->fieldOffset(7));
    rigidInverse(inverse.m, inverse.m);
    std::memcpy(particle + inverseAt, inverse.m, sizeof inverse.m);
}

// The hook row: the kind's own operation, then (for apply) the group's post-motion hook.
void motionBeginHooked(S_PARTICLE_MOTION* motion) {
    if (motion->kind < kParticleMotionKindCount) g_particleMotionOps[motion->kind].begin(motion);
}
void motionApplyHooked(S_PARTICLE_MOTION* motion, CParticleGroup* group, std::uint8_t* particle,
                       float dt) {
    if (motion->kind >= kParticleMotionKindCount) return;
    g_particleMotionOps[motion->kind].apply(motion, group, particle, dt);
    // Runs after the kind's own apply, so the hook sees the moved particle. It is also called for
    // held particles.
    invokeSourceTarget(group, particle, dt);
}

}  // namespace

// Indexed by kind, so the order is fixed by the kind values stored in the records; the hook row
// comes last.
const S_PARTICLE_MOTION_OPS g_particleMotionOps[kParticleMotionRowCount] = {
    {motionBeginTerms, motionApplyPhysics},           {motionBeginSource, motionApplySource},
    {motionBeginProgram, motionApplyProgramPosition}, {motionBeginNothing, motionApplyStatic},
    {motionBeginProgram, motionApplyProgramVelocity}, {motionBeginInner, motionApplyPlaced},
    {motionBeginInner, motionApplyNodePlaced},        {motionBeginInner, motionApplyBothPlaced},
    {motionBeginInner, motionApplyEstimate},          {motionBeginRotated, motionApplyRotated},
    {motionBeginInner, motionApplyInverse},           {motionBeginHooked, motionApplyHooked},
};

// Stores the kind's plain row and so replaces any earlier hook choice: selectRow(true) has to come
// after begin() to take effect. An unknown kind leaves the record untouched.
void S_PARTICLE_MOTION::begin() {
    if (kind >= kParticleMotionKindCount) return;
    g_particleMotionOps[kind].begin(this);
    motionStoreRow(this, &g_particleMotionOps[kind]);
}

void S_PARTICLE_MOTION::selectRow(bool hookPresent) {
    if (kind >= kParticleMotionKindCount) return;
    motionStoreRow(this, &g_particleMotionOps[hookPresent ? kMotionHookRow : kind]);
}

void S_PARTICLE_MOTION::apply(CParticleGroup* group, std::uint8_t* particle, float dt) {
    if (kind >= kParticleMotionKindCount) return;
    const S_PARTICLE_MOTION_OPS* row;
    std::memcpy(&row, rowBytes, sizeof row);
    // The stored pointer is only compared, never followed. Anything other than the hook row's
    // address, including a stale value, falls back to the row for the record's kind.
    const std::uint32_t use = row == &g_particleMotionOps[kMotionHookRow] ? kMotionHookRow : kind;
    g_particleMotionOps[use].apply(this, group, particle, dt);
}

}  // namespace mgfx
