// Acceleration terms: the seventeen kinds a physics motion sums into its force.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_motion.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

// Adds up the force on one particle from terms stored as raw bytes, where a kind number picks a
// row of two functions from a table. The begin function prepares what the term needs, such as a
// vector source, the noise table or the program evaluator, and begin() then stores the row's
// address in the term. The apply function reads the term's parameters and the particle's
// attributes and adds to the caller's force, so several terms can share one vector. Terms that
// take dt shape their force so that a step of dt / mass, or the displacement itself, gives the
// wanted change.
constexpr std::uint32_t kTermParamsAt = 16;
// Used by the kinds whose bytes from 16 on hold plain floats; their vector source starts behind
// those, at 32.
constexpr std::uint32_t kTermLateSourceAt = 32;
constexpr std::uint32_t kTermAttrPosition = 3;  // the turbulence input
constexpr std::uint32_t kTermAttrOrientation = 7;
constexpr std::uint32_t kTermAttrInverse = 8;
constexpr std::uint32_t kTermAttrVelocity = 10;
constexpr std::uint32_t kTermAttrMass = 28;
constexpr std::uint32_t kTermAttrDrag = 29;
constexpr std::uint32_t kTermAttrStrength = 30;

// What a term reads of its particle.
struct TermParticle {
    // The group knows where an attribute lies within a particle; the particle pointer is the start
    // of that one record.
    CParticleGroup* group;
    const std::uint8_t* particle;

    // An attribute the group does not store has a negative offset and reads as zero. A group
    // without the drag attribute, for example, gets no force from termLinearDrag.
    float scalar(std::uint32_t attribute) const {
        float v = 0.0f;
        const std::int32_t at = group->fieldOffset(attribute);
        if (at >= 0) std::memcpy(&v, particle + at, sizeof v);
        return v;
    }
    // Copies four floats, so the attribute asked for must be stored as a full vector.
    Vector4 vector(std::uint32_t attribute) const {
        Vector4 v{0.0f, 0.0f, 0.0f, 0.0f};
        const std::int32_t at = group->fieldOffset(attribute);
        if (at >= 0) std::memcpy(&v, particle + at, sizeof v);
        return v;
    }
    // An attribute that is not stored gives an all-zero matrix, not the identity, so vectors
    // turned through it become zero.
    Matrix4 matrix(std::uint32_t attribute) const {
        Matrix4 m{};
        const std::int32_t at = group->fieldOffset(attribute);
        if (at >= 0) std::memcpy(m.m, particle + at, sizeof m.m);
        return m;
    }
};

float termFloat(const S_ACCELERATION_TERM* term, std::uint32_t at) {
    // Copied rather than read through a cast pointer, which puts no demand on the alignment of the
    // term's bytes.
    float v;
    std::memcpy(&v, term->bytes() + at, sizeof v);
    return v;
}
Vector4 termVectorWord(const S_ACCELERATION_TERM* term, std::uint32_t at) {
    Vector4 v;
    std::memcpy(&v, term->bytes() + at, sizeof v);
    return v;
}
const S_VECTOR_SOURCE* termSource(const S_ACCELERATION_TERM* term, std::uint32_t at) {
    // Points into the term itself, so the source lives only as long as the term.
    return reinterpret_cast<const S_VECTOR_SOURCE*>(term->bytes() + at);
}
Vector4 termEvaluate(const S_ACCELERATION_TERM* term, std::uint32_t at, CParticleGroup* group,
                     const std::uint8_t* particle) {
    // Starts from zero, so a component the source leaves alone adds nothing.
    Vector4 t{0.0f, 0.0f, 0.0f, 0.0f};
    termSource(term, at)->evaluate(group, particle, &t);
    return t;
}

// Adds to the force and never overwrites it, which is what lets terms be applied one after
// another.
void termAdd(Vector4* force, const Vector4& v, float scale) {
    force->x += v.x * scale;
    force->y += v.y * scale;
    force->z += v.z * scale;
    force->w += v.w * scale;
}
Vector4 termMinus(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
float termDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float termLength3(const Vector4& a) { return std::sqrt(termDot3(a, a)); }
// The order matters to the callers: swapping a and b turns the velocity the other way.
Vector4 termCross3(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
// v.xyz through the upper 3x3 of m (row vector times matrix); w 0.
Vector4 termRotate3(const Vector4& v, const Matrix4& m) {
    // Elements 12 to 14 are left out, so a translation in the matrix has no effect on a direction.
    return {v.x * m.m[0] + v.y * m.m[4] + v.z * m.m[8], v.x * m.m[1] + v.y * m.m[5] + v.z * m.m[9],
            v.x * m.m[2] + v.y * m.m[6] + v.z * m.m[10], 0.0f};
}

// The part of v perpendicular to t (w likewise with t's w); o = 0 for a zero t.
Vector4 termPerpendicular(const Vector4& v, const Vector4& t, float tt) {
    // tt is t's squared length, passed in by the caller, so t need not be a unit vector. With v =
    // (1, 2, 0) and t = (0, 2, 0), o = 4 / 4 = 1 and the result is (1, 0, 0).
    const float o = tt != 0.0f ? termDot3(v, t) / tt : 0.0f;
    return {v.x - t.x * o, v.y - t.y * o, v.z - t.z * o, v.w - t.w * o};
}

// Begins.
void termBeginNothing(S_ACCELERATION_TERM*) {}
// For the kinds whose source starts right at the parameters. It has to match the offset the apply
// function of the same row evaluates.
void termBeginSource(S_ACCELERATION_TERM* term) {
    reinterpret_cast<S_VECTOR_SOURCE*>(term->bytes() + kTermParamsAt)->begin();
}
void termBeginLateSource(S_ACCELERATION_TERM* term) {
    reinterpret_cast<S_VECTOR_SOURCE*>(term->bytes() + kTermLateSourceAt)->begin();
}
void termBeginNoise(S_ACCELERATION_TERM*) { initNoiseVectorTable(0); }
void termBeginProgram(S_ACCELERATION_TERM*) { beginProgram(); }

// Applies.
void termGravity(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                 const std::uint8_t* particle, Vector4* force, float) {
    // Scaled by mass so that the acceleration is the same for light and heavy particles: (0, -10,
    // 0) with mass 2 adds -20, and dividing by the mass gives -10 again.
    termAdd(force, termVectorWord(term, kTermParamsAt),
            TermParticle{group, particle}.scalar(kTermAttrMass));
}

void termConstant(const S_ACCELERATION_TERM* term, CParticleGroup*, const std::uint8_t*,
                  Vector4* force, float) {
    termAdd(force, termVectorWord(term, kTermParamsAt), 1.0f);
}

void termLinearDrag(const S_ACCELERATION_TERM*, CParticleGroup* group, const std::uint8_t* particle,
                    Vector4* force, float) {
    const TermParticle p{group, particle};
    // With velocity 2 and drag 0.5 the force is -1. The step length is not considered, so a large
    // drag times dt can carry the velocity past zero; termImplicitDrag limits this.
    termAdd(force, p.vector(kTermAttrVelocity), -p.scalar(kTermAttrDrag));
}

void termTargetDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                    const std::uint8_t* particle, Vector4* force, float) {
    const TermParticle p{group, particle};
    const Vector4 t = termEvaluate(term, kTermParamsAt, group, particle);
    // Pulls toward the source's velocity and fades out as the two meet. A zero target gives the
    // same force as termLinearDrag.
    termAdd(force, termMinus(t, p.vector(kTermAttrVelocity)), p.scalar(kTermAttrDrag));
}

void termMassSource(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                    const std::uint8_t* particle, Vector4* force, float) {
    termAdd(force, termEvaluate(term, kTermParamsAt, group, particle),
            TermParticle{group, particle}.scalar(kTermAttrMass));
}

void termStrengthSource(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                        const std::uint8_t* particle, Vector4* force, float) {
    termAdd(force, termEvaluate(term, kTermParamsAt, group, particle),
            TermParticle{group, particle}.scalar(kTermAttrStrength));
}

// The velocity turned about the source vector in one step, as a displacement.
void termStepRotation(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                      const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    const Vector4 t = termEvaluate(term, kTermParamsAt, group, particle);
    const Vector4 v = p.vector(kTermAttrVelocity);
    // A zero source vector leaves the whole velocity as the perpendicular part and makes the cross
    // product zero. Then b equals a, the scale is 1 and x, y and z gain nothing.
    const Vector4 perpendicular = termPerpendicular(v, t, termDot3(t, t));
    const Vector4 c = termCross3(v, t);
    const float k = p.scalar(kTermAttrStrength);
    const Vector4 a{perpendicular.x * dt, perpendicular.y * dt, perpendicular.z * dt,
                    perpendicular.w * dt};
    // The sideways push is at right angles to a, so b is longer than a and is scaled back below.
    // With v = (1, 0, 0), source (0, 0, 1), strength 1 and dt 0.5, a = (0.5, 0, 0), b = (0.5,
    // -0.5, 0) and the force gains about (-0.146, -0.354, 0).
    const Vector4 b{a.x + c.x * k * dt, a.y + c.y * k * dt, a.z + c.z * k * dt, a.w};
    const float lengthA = termLength3(a);
    const float lengthB = termLength3(b);
    // A zero b means a zero a: nothing to turn.
    if (lengthB != 0.0f) {
        const float scale = lengthA / lengthB;
        force->x += b.x * scale - a.x;
        force->y += b.y * scale - a.y;
        force->z += b.z * scale - a.z;
    }
    force->w += a.w * lengthA - a.w;
}

// The velocity turned about the source vector, keeping the length of its perpendicular part.
void termRotation(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                  const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    const Vector4 t = termEvaluate(term, kTermParamsAt, group, particle);
    const float tt = termDot3(t, t);
    // Written as a negated comparison so that a NaN leaves too. A source this short gives no
    // usable axis.
    if (!(tt > kParticleMotionMinStep)) return;
    const Vector4 v = p.vector(kTermAttrVelocity);
    const Vector4 perpendicular = termPerpendicular(v, t, tt);
    const float length = termLength3(perpendicular);
    // A velocity along the axis has nothing to turn, and the division by b's length below relies
    // on this test.
    if (!(length > kParticleMotionMinStep)) return;
    const float m = p.scalar(kTermAttrMass);
    const float k = p.scalar(kTermAttrStrength);
    const Vector4 c = termCross3(v, t);
    const float step = dt / m;
    // The sideways part has the perpendicular part's length times strength, source length and
    // step. The angle's tangent is therefore that product: with all of them 1 the turn is 45
    // degrees, not one radian.
    const Vector4 b{perpendicular.x + c.x * k * step, perpendicular.y + c.y * k * step,
                    perpendicular.z + c.z * k * step, perpendicular.w};
    const float scale = length / termLength3(b);
    // The inverse of the step above: a force of m / dt times the change gives exactly that change
    // once it is applied over dt / m.
    const float rate = m / dt;
    force->x += rate * (b.x * scale - perpendicular.x);
    force->y += rate * (b.y * scale - perpendicular.y);
    force->z += rate * (b.z * scale - perpendicular.z);
    force->w += rate * (b.w * length - perpendicular.w);
}

void termPlainSource(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                     const std::uint8_t* particle, Vector4* force, float) {
    termAdd(force, termEvaluate(term, kTermParamsAt, group, particle), 1.0f);
}

// The particle's slot in the group's first block: the key of its noise.
std::int32_t termSlot(CParticleGroup* group, const std::uint8_t* particle) {
    const std::uint32_t size = group->particleSize();
    // Avoids a division by zero for a group without a particle size.
    if (size == 0) return 0;
    const auto first = reinterpret_cast<std::uintptr_t>(group->firstBlock());
    const auto at = reinterpret_cast<std::uintptr_t>(particle);
    // A particle three records behind the start of the first block gets slot 3. The key depends
    // only on the address, so it stays the same for as long as the particle stays in place.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>((at - first) / size));
}

void termTurbulence(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                    const std::uint8_t* particle, Vector4* force, float) {
    // The parameters are an integer octave count, then the frequency and the strength as floats, 4
    // bytes apart.
    std::uint32_t octaves;
    std::memcpy(&octaves, term->bytes() + kTermParamsAt, sizeof octaves);
    const float frequency = termFloat(term, kTermParamsAt + 4);
    const float strength = termFloat(term, kTermParamsAt + 8);
    // The hashed slot shifts the noise, so particles with the same input value need not get the
    // same force.
    const auto offset = static_cast<std::int32_t>(noiseHash1(termSlot(group, particle)));
    Vector4 noise;
    // Attribute 3 is read as a single float here, and the frequency scales how quickly the noise
    // changes with it.
    curveVectorNoiseSum(noise, TermParticle{group, particle}.scalar(kTermAttrPosition) * frequency,
                        static_cast<std::int32_t>(octaves), offset);
    termAdd(force, noise, strength);
}

// k m / (k dt + m): the drag that at most stops the velocity in one step.
float termImplicitFactor(const TermParticle& p, float dt) {
    const float k = p.scalar(kTermAttrDrag);
    const float m = p.scalar(kTermAttrMass);
    // With k = 4, m = 2 and dt = 0.5 this is 8 / 4 = 2, which takes half of the velocity in the
    // step, where plain drag would take all of it. As k grows the factor nears m / dt, which stops
    // the velocity exactly.
    return k * m / (k * dt + m);
}

void termImplicitDrag(const S_ACCELERATION_TERM*, CParticleGroup* group,
                      const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    termAdd(force, p.vector(kTermAttrVelocity), -termImplicitFactor(p, dt));
}

void termImplicitTargetDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                            const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    const Vector4 t = termEvaluate(term, kTermParamsAt, group, particle);
    // The same limit applies to the gap to the target: even a very large drag brings the velocity
    // onto it and not past it.
    termAdd(force, termMinus(t, p.vector(kTermAttrVelocity)), termImplicitFactor(p, dt));
}

// h m / (c m + h dt) with h = (|d| + c) k.
float termQuadraticFactor(const TermParticle& p, const Vector4& d, float c, float dt) {
    // c is the speed at which the quadratic share equals the linear one, since h / c = k (|d| / c
    // + 1).
    const float h = (termLength3(d) + c) * p.scalar(kTermAttrDrag);
    const float m = p.scalar(kTermAttrMass);
    // For |d| = 3, c = 1, k = 0.5, m = 1 and dt = 0.5, h is 2 and the factor 2 / (1 + 1) = 1. A
    // very short step would give 2, and a very large h nears m / dt.
    return h * m / (c * m + h * dt);
}

void termQuadraticDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                       const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    const Vector4 v = p.vector(kTermAttrVelocity);
    termAdd(force, v, -termQuadraticFactor(p, v, termFloat(term, kTermParamsAt), dt));
}

void termQuadraticTargetDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                             const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    // The source is at 32 because the constant c takes the start of the parameters. The speed that
    // counts is the one relative to the target, so the drag fades as the gap closes.
    const Vector4 d = termMinus(termEvaluate(term, kTermLateSourceAt, group, particle),
                                p.vector(kTermAttrVelocity));
    termAdd(force, d, termQuadraticFactor(p, d, termFloat(term, kTermParamsAt), dt));
}

// The drag of d per axis of the particle frame; 'sign' -1 drags, +1 pulls toward a target.
void termAnisotropic(const S_ACCELERATION_TERM* term, const TermParticle& p, const Vector4& d,
                     float sign, Vector4* force, float dt) {
    const float m = p.scalar(kTermAttrMass);
    const float a = m / dt;
    // Zero drag with a positive mass makes l infinite, and each axis share k / (k + l) becomes 0.
    const float l = m / (p.scalar(kTermAttrDrag) * dt);
    const float kx = termFloat(term, kTermParamsAt);
    const float ky = termFloat(term, kTermParamsAt + 4);
    const float kz = termFloat(term, kTermParamsAt + 8);
    // Into the particle's frame through the inverse, damped there axis by axis, then back through
    // the orientation. The two attributes must be true inverses of each other or the force comes
    // out turned.
    const Vector4 u = termRotate3(d, p.matrix(kTermAttrInverse));
    // With m = 1, drag 2 and dt 0.5, l is 1 and a is 2. An axis with k = 1 loses half its speed in
    // the step, and one with k = 0 is not damped.
    const Vector4 damped{u.x * kx / (kx + l), u.y * ky / (ky + l), u.z * kz / (kz + l), 0.0f};
    const Vector4 back = termRotate3(damped, p.matrix(kTermAttrOrientation));
    force->x += sign * a * back.x;
    force->y += sign * a * back.y;
    force->z += sign * a * back.z;
    force->w += sign * a * d.w;
}

void termAnisotropicDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                         const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    termAnisotropic(term, p, p.vector(kTermAttrVelocity), -1.0f, force, dt);
}

void termProgram(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                 const std::uint8_t* particle, Vector4* force, float) {
    // Zeroed first, so an output the program does not write adds nothing.
    Vector4 buffer{0.0f, 0.0f, 0.0f, 0.0f};
    evalVectorProgram(term->bytes() + kTermParamsAt,
                      S_EXPR_CONTEXT{particle, group->particleSize(), nullptr}, &buffer);
    termAdd(force, buffer, 1.0f);
}

void termAnisotropicTargetDrag(const S_ACCELERATION_TERM* term, CParticleGroup* group,
                               const std::uint8_t* particle, Vector4* force, float dt) {
    const TermParticle p{group, particle};
    const Vector4 d = termMinus(termEvaluate(term, kTermLateSourceAt, group, particle),
                                p.vector(kTermAttrVelocity));
    // d already points from the velocity to the target, so the sign is +1, where the plain drag
    // passes the velocity itself with -1.
    termAnisotropic(term, p, d, 1.0f, force, dt);
}

}  // namespace

// The index is the term's kind number, so the order is fixed by the stored data: a row moved or
// inserted would change what existing terms do. Each begin must prepare the source at the offset
// its apply reads, which is why only kinds 13 and 16 use the late one.
const S_ACCELERATION_TERM_OPS g_accelerationTermOps[kAccelerationTermKindCount] = {
    {termBeginNothing, termGravity},
    {termBeginNothing, termConstant},
    {termBeginNothing, termLinearDrag},
    {termBeginSource, termTargetDrag},
    {termBeginSource, termMassSource},
    {termBeginSource, termStrengthSource},
    {termBeginSource, termStepRotation},
    {termBeginSource, termRotation},
    {termBeginSource, termPlainSource},
    {termBeginNoise, termTurbulence},
    {termBeginNothing, termImplicitDrag},
    {termBeginSource, termImplicitTargetDrag},
    {termBeginNothing, termQuadraticDrag},
    {termBeginLateSource, termQuadraticTargetDrag},
    {termBeginNothing, termAnisotropicDrag},
    {termBeginProgram, termProgram},
    {termBeginLateSource, termAnisotropicTargetDrag},
};

void S_ACCELERATION_TERM::begin() {
    // Checked before the table is indexed. An unknown kind leaves rowBytes as it was.
    if (kind >= kAccelerationTermKindCount) return;
    g_accelerationTermOps[kind].begin(this);
    const S_ACCELERATION_TERM_OPS* row = &g_accelerationTermOps[kind];
    // Stores the row's address, not a copy of the row. The table lives as long as the program, but
    // the pointer means something only in this run, so begin() must run again on terms that are
    // loaded anew.
    std::memcpy(rowBytes, &row, sizeof row);
}

}  // namespace mgfx
