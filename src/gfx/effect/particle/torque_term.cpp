// Torque terms: the kinds' begin and evaluate, each adding into a rigid rotation's torque sum.
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/particle_rotation.h"
#include "gfx/effect/particle/particle_rotation_detail.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

using namespace particle_rotation_detail;

using TorqueParticle = const std::uint8_t*;

// Reads three consecutive floats from xyz, so callers can pass the address of a Vector4's x. The
// fourth component travels separately because the kinds treat it differently: frame turns leave it
// alone and cross products pass 0.
void torqueAdd(Vector4* sum, const float* xyz, float w) {
    sum->x += xyz[0];
    sum->y += xyz[1];
    sum->z += xyz[2];
    sum->w += w;
}

// The vector source is embedded in the term's record at byte 32, the same place torqueBeginSource
// prepares; the two offsets must stay equal. Starting from zero means a component the source
// leaves unwritten contributes nothing.
Vector4 torqueSourceValue(const S_TORQUE_TERM* term, CParticleGroup* group,
                          TorqueParticle particle) {
    Vector4 out{0.0f, 0.0f, 0.0f, 0.0f};
    reinterpret_cast<const S_VECTOR_SOURCE*>(term->bytes() + 32)->evaluate(group, particle, &out);
    return out;
}

// The attribute's 4x4, or false when the group has none.
bool torqueMatrix(CParticleGroup* group, TorqueParticle particle, std::uint32_t k, Matrix4& m) {
    // On failure m stays uninitialised, so a caller must return before reading it.
    const std::uint8_t* at = rotationField(group, particle, k);
    if (at == nullptr) return false;
    m = rotationLoadMatrix(at);
    return true;
}

// Fills the begin slot of kinds with nothing to prepare, which lets S_TORQUE_TERM::begin call the
// slot without a null test.
void torqueNoBegin(S_TORQUE_TERM*) {}
void torqueBeginSource(S_TORQUE_TERM* term) {
    reinterpret_cast<S_VECTOR_SOURCE*>(term->bytes() + 32)->begin();
}
void torqueBeginNoise(S_TORQUE_TERM*) { initNoiseVectorTable(0); }
void torqueBeginProgram(S_TORQUE_TERM*) { beginProgram(); }
// Byte 32 holds the count and a table of 4-byte offsets follows at 36. Each offset is relative to
// its own entry, not to the record: entry 2 sits at 36 + 8 = 44, so a stored 100 leads to the term
// at byte 144. torqueLever walks the same table and must change with it.
void torqueBeginForces(S_TORQUE_TERM* term) {
    std::uint8_t* record = term->bytes();
    const std::uint32_t count = rotationWord(record, 32);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* entry = record + 36 + 4 * i;
        reinterpret_cast<S_ACCELERATION_TERM*>(entry + rotationSignedWord(entry, 0))->begin();
    }
}
// The nested term at byte 32 gets the full begin, including its stored row pointer, so a scaled
// term inside another scaled term is prepared down to the innermost one.
void torqueBeginInner(S_TORQUE_TERM* term) {
    reinterpret_cast<S_TORQUE_TERM*>(term->bytes() + 32)->begin();
}

void torqueConstant(const S_TORQUE_TERM* term, CParticleGroup*, TorqueParticle, Vector4* sum,
                    float) {
    const Vector4 c = rotationVector(term->bytes(), 16);
    torqueAdd(sum, &c.x, c.w);
}

// Turns the constant by the particle's orientation; w skips the 3x3 and is added as stored. A
// group without orientation gets no torque from this term.
void torqueConstantInFrame(const S_TORQUE_TERM* term, CParticleGroup* group,
                           TorqueParticle particle, Vector4* sum, float) {
    Matrix4 r;
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r)) return;
    const Vector4 c = rotationVector(term->bytes(), 16);
    float turned[3];
    rotationRowTimes3x3(turned, &c.x, r.m);
    torqueAdd(sum, turned, c.w);
}

// g x (u through B's 3x3), turned back by R (kinds 2 and 4).
void torqueInFrame(float* out, const float* g, const float* u, const Matrix4& b, const Matrix4& r) {
    float q[3];
    rotationRowTimes3x3(q, u, b.m);
    // The gain is applied per axis between the two turns, so g's components belong to the axes
    // reached through B. Scaling before the first turn or after the second would give a different
    // torque whenever the gains are unequal.
    for (int c = 0; c < 3; ++c) q[c] *= g[c];
    rotationRowTimes3x3(out, q, r.m);
}

// Opposes the angular velocity. With both matrices identity, g = (2, 2, 2, 0.5) and velocity (1,
// 0, 0, 4), it adds (-2, 0, 0) and -2 to w. All three attributes are required before anything is
// added, so the sum never gets a partial contribution.
void torqueDamping(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                   Vector4* sum, float) {
    Matrix4 r, b;
    const std::uint8_t* angularAt = rotationField(group, particle, ROTATION_FIELD_ANGULAR_VELOCITY);
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r) ||
        !torqueMatrix(group, particle, ROTATION_FIELD_INERTIA_FRAME, b) || angularAt == nullptr)
        return;
    const Vector4 w = rotationLoadVector(angularAt);
    const Vector4 g = rotationVector(term->bytes(), 16);
    float p[3];
    torqueInFrame(p, &g.x, &w.x, b, r);
    const float minus[3] = {-p[0], -p[1], -p[2]};
    torqueAdd(sum, minus, -g.w * w.w);
}

void torqueSource(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                  Vector4* sum, float) {
    const Vector4 u = torqueSourceValue(term, group, particle);
    torqueAdd(sum, &u.x, u.w);
}

// Pushes the angular velocity towards the source's value, in proportion to the difference. With
// identity matrices, a target x of 5, a velocity x of 3 and a gain of 2 add 4; at the target it
// adds nothing. A source of zero gives the same result as torqueDamping.
void torqueSpring(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                  Vector4* sum, float) {
    Matrix4 r, b;
    const std::uint8_t* angularAt = rotationField(group, particle, ROTATION_FIELD_ANGULAR_VELOCITY);
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r) ||
        !torqueMatrix(group, particle, ROTATION_FIELD_INERTIA_FRAME, b) || angularAt == nullptr)
        return;
    const Vector4 w = rotationLoadVector(angularAt);
    const Vector4 value = torqueSourceValue(term, group, particle);
    const float d[4] = {value.x - w.x, value.y - w.y, value.z - w.z, value.w - w.w};
    const Vector4 g = rotationVector(term->bytes(), 16);
    float p[3];
    torqueInFrame(p, &g.x, d, b, r);
    torqueAdd(sum, p, g.w * d[3]);
}

void torqueCrossSource(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                       Vector4* sum, float) {
    const Vector4 u = torqueSourceValue(term, group, particle);
    const Vector4 k = rotationVector(term->bytes(), 16);
    float out[3];
    // Operand order sets the direction: swapping k and u would reverse the torque.
    cross3(out, &k.x, &u.x);
    torqueAdd(sum, out, 0.0f);
}

void torqueSourceInFrame(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                         Vector4* sum, float) {
    Matrix4 r;
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r)) return;
    const Vector4 u = torqueSourceValue(term, group, particle);
    float turned[3];
    rotationRowTimes3x3(turned, &u.x, r.m);
    torqueAdd(sum, turned, u.w);
}

// The particle's index in its group's first block, 0 without a particle size.
std::int32_t torqueParticleIndex(CParticleGroup* group, TorqueParticle particle) {
    const std::uint32_t size = group->particleSize();
    // Avoids dividing by zero; every particle of such a group then shares index 0 and so the same
    // noise seed.
    if (size == 0) return 0;
    const auto first = reinterpret_cast<std::uintptr_t>(group->firstBlock());
    const auto at = reinterpret_cast<std::uintptr_t>(particle);
    // Byte distance divided by particle size: 192 bytes past the block's start with 64-byte
    // particles gives index 3.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((at - first) / size));
}

void torqueNoise(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                 Vector4* sum, float) {
    const std::uint8_t* timeAt = rotationField(group, particle, ROTATION_FIELD_TIME);
    if (timeAt == nullptr) return;
    const std::uint8_t* record = term->bytes();
    const auto octaves = static_cast<std::int32_t>(rotationWord(record, 16));
    const float frequency = rotationFloat(record, 20);
    const float amplitude = rotationFloat(record, 24);
    float time;
    std::memcpy(&time, timeAt, 4);
    Vector4 n;
    // Time moves the sample along the noise (time 2 at frequency 0.5 samples at 1), while the
    // hashed index seeds it per particle. The seed follows the storage slot, so a particle moved
    // to another slot would continue on different noise.
    curveVectorNoiseSum(
        n, time * frequency, octaves,
        static_cast<std::int32_t>(noiseHash1(torqueParticleIndex(group, particle))));
    const float xyz[3] = {n.x * amplitude, n.y * amplitude, n.z * amplitude};
    torqueAdd(sum, xyz, n.w * amplitude);
}

void torqueProgram(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                   Vector4* sum, float) {
    Vector4 buffer{0.0f, 0.0f, 0.0f, 0.0f};
    // The result is taken through the returned pointer, not from buffer, and copied at once, so it
    // doesn't matter whether the evaluator wrote into buffer or points elsewhere.
    const Vector4 v = *evalVectorProgram(
        term->bytes() + 16, S_EXPR_CONTEXT{particle, group->particleSize(), nullptr}, &buffer);
    torqueAdd(sum, &v.x, v.w);
}

// The torque of the summed acceleration terms applied at the lever arm k in the particle's
// frame.
void torqueLever(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                 Vector4* sum, float dt) {
    Matrix4 r;
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r)) return;
    const std::uint8_t* record = term->bytes();
    // The acceleration terms accumulate into this local vector, not into the torque sum, because
    // their total must first be crossed with the arm. Its w is never used.
    Vector4 force{0.0f, 0.0f, 0.0f, 0.0f};
    const std::uint32_t count = rotationWord(record, 32);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = record + 36 + 4 * i;
        reinterpret_cast<const S_ACCELERATION_TERM*>(entry + rotationSignedWord(entry, 0))
            ->apply(group, particle, &force, dt);
    }
    const Vector4 k = rotationVector(record, 16);
    float arm[3];
    // The arm is stored in the particle's frame and has to turn with it before the cross product;
    // the summed force is used as it comes.
    rotationRowTimes3x3(arm, &k.x, r.m);
    float out[3];
    cross3(out, arm, &force.x);
    torqueAdd(sum, out, 0.0f);
}

void torqueScaled(const S_TORQUE_TERM* term, CParticleGroup* group, TorqueParticle particle,
                  Vector4* sum, float dt) {
    // The nested term gets its own zeroed sum so that the factor scales only its share. With 3
    // already in sum, an inner 2 and a factor of 0.5, the result is 4; evaluating into sum and
    // scaling that would give 2.5.
    Vector4 inner{0.0f, 0.0f, 0.0f, 0.0f};
    reinterpret_cast<const S_TORQUE_TERM*>(term->bytes() + 32)
        ->evaluate(group, particle, &inner, dt);
    // The factor is read per particle, at the location given by the signed word at byte 16 of the
    // record.
    const float s = rotationParticleFloat(particle, rotationSignedWord(term->bytes(), 16));
    const float xyz[3] = {inner.x * s, inner.y * s, inner.z * s};
    torqueAdd(sum, xyz, inner.w * s);
}

void torqueCrossSourceInFrame(const S_TORQUE_TERM* term, CParticleGroup* group,
                              TorqueParticle particle, Vector4* sum, float) {
    Matrix4 r;
    if (!torqueMatrix(group, particle, ROTATION_FIELD_ORIENTATION, r)) return;
    const Vector4 u = torqueSourceValue(term, group, particle);
    const Vector4 k = rotationVector(term->bytes(), 16);
    float arm[3];
    rotationRowTimes3x3(arm, &k.x, r.m);
    float out[3];
    cross3(out, arm, &u.x);
    torqueAdd(sum, out, 0.0f);
}

}  // namespace

// Indexed by the term's kind, so row order is part of the record format: kind 2 is damping, kind
// 10 scaled. Each begin must prepare what its evaluate reads. The fixed array size rejects surplus
// rows, but a missing row would compile as null function pointers.
const S_TORQUE_TERM_OPS g_torqueTermOps[kTorqueTermKindCount] = {
    {torqueNoBegin, torqueConstant},          {torqueNoBegin, torqueConstantInFrame},
    {torqueNoBegin, torqueDamping},           {torqueBeginSource, torqueSource},
    {torqueBeginSource, torqueSpring},        {torqueBeginSource, torqueCrossSource},
    {torqueBeginSource, torqueSourceInFrame}, {torqueBeginNoise, torqueNoise},
    {torqueBeginProgram, torqueProgram},      {torqueBeginForces, torqueLever},
    {torqueBeginInner, torqueScaled},         {torqueBeginSource, torqueCrossSourceInFrame},
};

void S_TORQUE_TERM::begin() {
    // An unknown kind returns before the table is indexed and leaves rowBytes as it was.
    if (kind >= kTorqueTermKindCount) return;
    g_torqueTermOps[kind].begin(this);
    const S_TORQUE_TERM_OPS* row = &g_torqueTermOps[kind];
    static_assert(sizeof row <= sizeof rowBytes);
    // Stores the row's address, not its contents, hence the copy from &row. An address holds only
    // for the running process, so begin has to run again on a freshly loaded record.
    std::memcpy(rowBytes, &row, sizeof row);
}

}  // namespace mgfx
