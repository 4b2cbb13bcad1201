// Particle forces: the kinds, the root and child updates and the messages.
#include "gfx/effect/particle/particle_force.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "gfx/effect/particle/effect.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/effect/particle/effect_record.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_operator.h"
#include "gfx/effect/particle/scalar_field.h"

namespace mgfx {
namespace {

// Computes the force that particle fields exert at a sample point and advances those force records
// over time. A record's kind selects a row of three functions, evaluate, reset and update, and
// kinds 10 to 19 repeat kinds 0 to 9 with a weight field scaling the result. Kinds 0 and 10 are
// groups: they take the sample into a local frame, sum their children there and turn the sum back.
// Values sit at fixed byte offsets in the record, with initial copies that a reset writes over the
// current ones. Resetting or updating a root walks down through its children, while messages and
// attachments change which sources a group's transform follows.
constexpr std::uint32_t kParticleForceWeightedKinds = 10;
// Byte offset inside the attached record, not inside the force, where the pointer to the particle
// effect is read.
constexpr std::uint32_t kParticleForceAttachmentEffect = 56;
constexpr std::uint32_t kParticleForceMessageReset = 1;
constexpr std::uint32_t kParticleForceMessageSource = 6;
// Parameter types of message 6: the transform's source slots and nodes.
constexpr std::uint32_t kParticleForceFirstSourceType = 17;
// The range 17 to 20 has to match the four-entry slot array in onMessage, which is indexed by the
// id minus 17.
constexpr std::uint32_t kParticleForceLastSourceType = 20;

// Offsets of the kinds' values.
enum : std::uint32_t {
    // Noise.
    PARTICLE_FORCE_NOISE_SCALES = 32,
    // Four floats, bytes 48 to 63. The first three shift x, y and z, and the fourth at 60 is
    // subtracted from the age.
    PARTICLE_FORCE_NOISE_OFFSETS = 48,
    PARTICLE_FORCE_NOISE_AMPLITUDE = 96,
    // Acts as the scale of the fourth noise coordinate, which is why the scales at 32 hold just
    // three floats.
    PARTICLE_FORCE_NOISE_TIME_SCALE = 100,
    PARTICLE_FORCE_NOISE_OCTAVES = 104,
    // Bits 0 to 3 select x, y, z and age as noise coordinates; higher bits are ignored.
    PARTICLE_FORCE_NOISE_MASK = 108,
};

// Filled by memcpy straight from record bytes, so it must remain four packed floats, 16 bytes in
// this order.
struct ParticleForceVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// Copies instead of casting the pointer, so the byte offset needs no alignment and no aliasing
// rule is broken.
ParticleForceVec particleForceVec(const std::uint8_t* record, std::uint32_t at) {
    ParticleForceVec v;
    std::memcpy(&v, record + at, sizeof v);
    return v;
}
ParticleForceVec particleForceSampleVec(const float* sample) {
    return {sample[0], sample[1], sample[2], sample[3]};
}
// Leaves w out, so lengths and projections built on it are purely spatial even though the vectors
// carry a w along.
float particleForceDot3(const ParticleForceVec& a, const ParticleForceVec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The w of the result is 0, so a force built from this product alone, such as the vortex, never
// pushes in w.
ParticleForceVec particleForceCross3(const ParticleForceVec& a, const ParticleForceVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
ParticleForceVec particleForceScaled(const ParticleForceVec& v, float s) {
    return {v.x * s, v.y * s, v.z * s, v.w * s};
}
ParticleForceVec particleForceSub(const ParticleForceVec& a, const ParticleForceVec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
void particleForceStore(Vector4* out, const ParticleForceVec& v) { *out = {v.x, v.y, v.z, v.w}; }
void particleForceZero(Vector4* out) { *out = {0.0f, 0.0f, 0.0f, 0.0f}; }
float particleForceFloat(const S_PARTICLE_FORCE* f, std::uint32_t at) {
    return recordFloat(f->bytes(), at);
}

// The offset d from the centre at 32 (w included), and for the axis kinds (axis at 48) the part
// e of d perpendicular to the axis with its squared length.
struct ParticleForceAxisFrame {
    ParticleForceVec d;
    ParticleForceVec a;
    ParticleForceVec e;
    float rho2 = 0.0f;
};
// Projects d on the axis without dividing by the axis length, so the axis at 48 must be a unit
// vector for e to be perpendicular. With axis (0, 0, 1) and d = (3, 4, 7), t is 7, e is (3, 4, 0)
// and rho2 is 25. The w of d passes into e unchanged and does not count in rho2.
ParticleForceAxisFrame particleForceAxisFrame(const S_PARTICLE_FORCE* f, const float* sample) {
    ParticleForceAxisFrame r;
    r.d = particleForceSub(particleForceSampleVec(sample), particleForceVec(f->bytes(), 32));
    r.a = particleForceVec(f->bytes(), 48);
    const float t = particleForceDot3(r.a, r.d);
    r.e = {r.d.x - r.a.x * t, r.d.y - r.a.y * t, r.d.z - r.a.z * t, r.d.w};
    r.rho2 = particleForceDot3(r.e, r.e);
    return r;
}

// --- Evaluation by kind ---------------------------------------------------------------------

void particleForceConstant(const S_PARTICLE_FORCE* f, Vector4* out, const float*,
                           const S_EFFECT_TRANSFORM*) {
    // The same vector at any sample, taken from the current value at 32 and not from its initial
    // copy at 48.
    particleForceStore(out, particleForceVec(f->bytes(), 32));
}

// Inverse square push along d, made linear inside radius r so that it falls to zero towards the
// centre. With r = 2 and k = 8, a distance of 4 gives 4 * 8 / 64 = 0.5, and a distance of 1 gives
// 1 * 8 / 8 = 1.
void particleForcePoint(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                        const S_EFFECT_TRANSFORM*) {
    const ParticleForceVec d =
        particleForceSub(particleForceSampleVec(sample), particleForceVec(f->bytes(), 32));
    const float r = particleForceFloat(f, 64);
    const float k = particleForceFloat(f, 68);
    const float l2 = particleForceDot3(d, d);
    // Both branches give r cubed at distance r, so the force has no jump at the edge of the core.
    const float denominator = l2 > r * r ? std::sqrt(l2) * l2 : r * r * r;
    particleForceStore(out, particleForceScaled(d, k / denominator));
}

// Dipole field with moment m at 48, using a separate formula inside radius r. Outside, with k = 1,
// m = (1, 0, 0) and d = (2, 0, 0), h is 1/8 and s is 0.1875, so x becomes 0.375 - 0.125 = 0.25.
void particleForceDipole(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                         const S_EFFECT_TRANSFORM*) {
    const ParticleForceVec d =
        particleForceSub(particleForceSampleVec(sample), particleForceVec(f->bytes(), 32));
    const ParticleForceVec m = particleForceVec(f->bytes(), 48);
    const float r = particleForceFloat(f, 96);
    const float k = particleForceFloat(f, 100);
    const float l2 = particleForceDot3(d, d);
    const float md = particleForceDot3(m, d);
    const float r2 = r * r;
    if (l2 > r2) {
        const float h = k / (std::sqrt(l2) * l2);
        const float s = 3.0f * h * md / l2;
        particleForceStore(out,
                           particleForceSub(particleForceScaled(d, s), particleForceScaled(m, h)));
        return;
    }
    // The branch above has returned for l2 > r2, so r2 - l2 is not negative here and the root is
    // real. At the centre g equals r and the result is m * 2k / r^3.
    const float g = std::sqrt(md * md + (r2 - l2));
    particleForceStore(out, particleForceScaled(m, 2.0f * g * k / (r2 * r2)));
}

// Pushes straight away from the axis, or towards it when k is negative, with strength falling off
// as one over the distance from it.
void particleForceLine(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                       const S_EFFECT_TRANSFORM*) {
    const ParticleForceAxisFrame a = particleForceAxisFrame(f, sample);
    // Already a squared radius: it is compared with rho2 directly. Inside it the divisor stays at
    // q, so the push shrinks linearly to zero on the axis. With q = 4 and k = 8, a distance of 4
    // gives 4 * 8 / 16 = 2.
    const float q = particleForceFloat(f, 96);
    const float k = particleForceFloat(f, 100);
    particleForceStore(out, particleForceScaled(a.e, q < a.rho2 ? k / a.rho2 : k / q));
}

// The dipole counterpart of the line force: it works on the perpendicular offset e, so moving the
// sample along the axis does not change the result. The moment m is a separate vector at 64, which
// pushes the core and strength values out to 128 and 132.
void particleForceLineDipole(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                             const S_EFFECT_TRANSFORM*) {
    const ParticleForceAxisFrame a = particleForceAxisFrame(f, sample);
    const ParticleForceVec m = particleForceVec(f->bytes(), 64);
    const float q = particleForceFloat(f, 128);
    const float k = particleForceFloat(f, 132);
    const float w = particleForceDot3(m, a.e);
    if (q < a.rho2) {
        const float strength = k / a.rho2;
        const float s = 2.0f * strength * w / a.rho2;
        particleForceStore(
            out, particleForceSub(particleForceScaled(a.e, s), particleForceScaled(m, strength)));
        return;
    }
    // Here rho2 is at most q, so 1 - rho2 / q is not negative and adding w * w / q keeps the root
    // real. On the axis this reduces to 2k / q.
    const float b = 2.0f * std::sqrt((w * w - a.rho2) / q + 1.0f) * k / q;
    particleForceStore(out, particleForceScaled(m, b));
}

// Pushes around the axis, at right angles to both the axis and d. With axis (0, 0, 1), d = (2, 0,
// 5), q = 1 and k = 8, u is (0, 2, 0), g is 4 and the result is (0, 4, 0).
void particleForceVortex(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                         const S_EFFECT_TRANSFORM*) {
    const ParticleForceVec d =
        particleForceSub(particleForceSampleVec(sample), particleForceVec(f->bytes(), 32));
    const ParticleForceVec u = particleForceCross3(particleForceVec(f->bytes(), 48), d);
    const float q = particleForceFloat(f, 96);
    const float k = particleForceFloat(f, 100);
    // For a unit axis this is the squared distance from the axis, since the cross product drops
    // the part of d along it. That makes it comparable with the squared core radius q.
    const float g = particleForceDot3(u, u);
    particleForceStore(out, particleForceScaled(u, q < g ? k / g : k / q));
}

// The noise coordinate of one axis: (p - o) s.
float particleForceNoiseCoordinate(const S_PARTICLE_FORCE* f, std::uint32_t axis,
                                   const float* sample) {
    // The fourth coordinate comes from the force's age, not from the sample's w, so the noise
    // changes over time even at a fixed point.
    if (axis == 3) {
        return (particleForceFloat(f, S_PARTICLE_FORCE::AGE) -
                particleForceFloat(f, PARTICLE_FORCE_NOISE_OFFSETS + 12)) *
               particleForceFloat(f, PARTICLE_FORCE_NOISE_TIME_SCALE);
    }
    return (sample[axis] - particleForceFloat(f, PARTICLE_FORCE_NOISE_OFFSETS + 4 * axis)) *
           particleForceFloat(f, PARTICLE_FORCE_NOISE_SCALES + 4 * axis);
}

// Read as a signed number. The noise resets do not restore it, nor the mask, as neither has an
// initial copy in the copy lists.
std::int32_t particleForceOctaves(const S_PARTICLE_FORCE* f) {
    return static_cast<std::int32_t>(recordWord(f->bytes(), PARTICLE_FORCE_NOISE_OCTAVES));
}

void particleForceNoise(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                        const S_EFFECT_TRANSFORM*) {
    // Selected coordinates are packed to the front, so the noise dimension equals the number of
    // mask bits set. A mask of binary 1010 gives c = {y, age, 0, 0} and n = 2.
    const std::uint32_t mask = recordWord(f->bytes(), PARTICLE_FORCE_NOISE_MASK);
    float c[4] = {};
    std::int32_t n = 0;
    for (std::uint32_t axis = 0; axis < 4; ++axis)
        if ((mask & (1u << axis)) != 0) c[n++] = particleForceNoiseCoordinate(f, axis, sample);
    // No coordinate selected: no push.
    if (n == 0) {
        particleForceZero(out);
        return;
    }
    vectorNoiseSum(*out, Vector4{c[0], c[1], c[2], c[3]},
                   particleForceFloat(f, PARTICLE_FORCE_NOISE_AMPLITUDE), particleForceOctaves(f),
                   n);
}

// Uses all four coordinates and does not look at the mask, unlike the kind before it.
void particleForceNoise4(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                         const S_EFFECT_TRANSFORM*) {
    const Vector4 p{
        particleForceNoiseCoordinate(f, 0, sample), particleForceNoiseCoordinate(f, 1, sample),
        particleForceNoiseCoordinate(f, 2, sample), particleForceNoiseCoordinate(f, 3, sample)};
    latticeVectorNoiseSum(*out, p, particleForceFloat(f, PARTICLE_FORCE_NOISE_AMPLITUDE),
                          particleForceOctaves(f));
}

// Sums three pushes that share one falloff: around the axis by ks, away from it by kr and along it
// by ka. With axis (0, 0, 1), d = (2, 0, 0), q = 1, ks = 4, kr = 2 and ka = 2, b is 0.25 and the
// result is (1, 2, 1).
void particleForceSwirl(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                        const S_EFFECT_TRANSFORM*) {
    const ParticleForceAxisFrame a = particleForceAxisFrame(f, sample);
    const float q = particleForceFloat(f, 96);
    const float ks = particleForceFloat(f, 100);
    const float kr = particleForceFloat(f, 104);
    const float ka = particleForceFloat(f, 108);
    const float b = q < a.rho2 ? 1.0f / a.rho2 : 1.0f / q;
    const ParticleForceVec u = particleForceCross3(a.a, a.d);
    const float rho = std::sqrt(a.rho2);
    const float swirl = ks * b;
    // The vectors u and e already grow with the distance from the axis but the unit axis does not,
    // so the axial term is multiplied by rho to give all three the same falloff.
    const float radial = kr * b;
    const float axial = rho * ka * b;
    *out = {u.x * swirl + a.e.x * radial + a.a.x * axial,
            u.y * swirl + a.e.y * radial + a.a.y * axial,
            u.z * swirl + a.e.z * radial + a.a.z * axial, a.d.w * radial + a.a.w * axial};
}

// The sample taken into the frame's local space (the row vector times its inverse).
void particleForceLocal(float* local, const float* sample, const S_EFFECT_TRANSFORM* frame) {
    // Without a frame the sample is already in the right space and is copied, so callers can read
    // local in both cases.
    if (frame == nullptr) {
        std::memcpy(local, sample, 4 * sizeof(float));
        return;
    }
    // The last row, m[12] to m[15], is weighted by the sample's w, so the translation applies in
    // full when w is 1 and not at all when w is 0.
    const float* m = frame->inverse;
    for (int j = 0; j < 4; ++j)
        local[j] =
            sample[0] * m[j] + sample[1] * m[4 + j] + sample[2] * m[8 + j] + sample[3] * m[12 + j];
}

// The children's sum at the local sample, its x, y, z turned back by the frame's matrix.
void particleForceGroupSum(const S_PARTICLE_FORCE* f, Vector4* out, const float* local,
                           const S_EFFECT_TRANSFORM* frame) {
    // Starts at zero, so a group without children yields no force.
    ParticleForceVec sum;
    for (std::uint32_t i = 0; i < f->childCount(); ++i) {
        Vector4 v;
        // No frame is handed down: the sample is already local to this group, and a nested group
        // falls back on its own transform.
        f->child(i)->evaluate(local, &v);
        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z, sum.w + v.w};
    }
    if (frame != nullptr) {
        // Uses just the upper three rows and columns, because a force is a direction and must not
        // pick up the frame's translation. The summed w passes through unchanged.
        const float* m = frame->matrix;
        sum = {sum.x * m[0] + sum.y * m[4] + sum.z * m[8],
               sum.x * m[1] + sum.y * m[5] + sum.z * m[9],
               sum.x * m[2] + sum.y * m[6] + sum.z * m[10], sum.w};
    }
    particleForceStore(out, sum);
}

// A frame given by the caller replaces the group's own transform; the two are not combined.
const S_EFFECT_TRANSFORM* particleForceFrame(const S_PARTICLE_FORCE* f,
                                             const S_EFFECT_TRANSFORM* frame) {
    return frame != nullptr ? frame : f->transform();
}

void particleForceGroup(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                        const S_EFFECT_TRANSFORM* frame) {
    const S_EFFECT_TRANSFORM* t = particleForceFrame(f, frame);
    float local[4];
    particleForceLocal(local, sample, t);
    particleForceGroupSum(f, out, local, t);
}

const S_EFFECT_FIELD* particleForceWeightField(const S_PARTICLE_FORCE* f) {
    return reinterpret_cast<const S_EFFECT_FIELD*>(
        resolveReference(f->bytes() + S_PARTICLE_FORCE::WEIGHT_FIELD));
}
S_EFFECT_FIELD* particleForceWeightField(S_PARTICLE_FORCE* f) {
    return reinterpret_cast<S_EFFECT_FIELD*>(
        resolveReference(f->bytes() + S_PARTICLE_FORCE::WEIGHT_FIELD));
}

// A weighted kind without a field weighs 1.
float particleForceWeight(const S_PARTICLE_FORCE* f, const float* sample) {
    // The sample must be in the space the caller works in: weighted groups pass the local sample,
    // weighted single forces pass the one they were given.
    const S_EFFECT_FIELD* field = particleForceWeightField(f);
    return field != nullptr ? field->evaluate(Vector4{sample[0], sample[1], sample[2], sample[3]})
                            : 1.0f;
}

void particleForceWeightedGroup(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                                const S_EFFECT_TRANSFORM* frame) {
    const S_EFFECT_TRANSFORM* t = particleForceFrame(f, frame);
    float local[4];
    particleForceLocal(local, sample, t);
    const float weight = particleForceWeight(f, local);
    // A zero weight skips the children altogether, and also keeps an infinite child result from
    // turning into NaN when multiplied by zero.
    if (weight == 0.0f) {
        particleForceZero(out);
        return;
    }
    particleForceGroupSum(f, out, local, t);
    *out = {out->x * weight, out->y * weight, out->z * weight, out->w * weight};
}

using ParticleForceEvaluate = void (*)(const S_PARTICLE_FORCE*, Vector4*, const float*,
                                       const S_EFFECT_TRANSFORM*);

// Wraps a plain kind at compile time, which lets kinds 11 to 19 reuse the formulas of kinds 1 to
// 9. The null frame passed on is harmless because those formulas ignore that parameter.
template <ParticleForceEvaluate Base>
void particleForceWeighted(const S_PARTICLE_FORCE* f, Vector4* out, const float* sample,
                           const S_EFFECT_TRANSFORM*) {
    const float weight = particleForceWeight(f, sample);
    if (weight == 0.0f) {
        particleForceZero(out);
        return;
    }
    Base(f, out, sample, nullptr);
    *out = {out->x * weight, out->y * weight, out->z * weight, out->w * weight};
}

// --- Reset by kind --------------------------------------------------------------------------

// Current values restored from their initial copies: (current, initial, bytes).
struct ParticleForceCopy {
    // These values are used as template arguments, so the struct must keep public members of
    // simple types.
    std::uint32_t to;
    std::uint32_t from;
    std::uint32_t bytes;
};
// Expands to one memcpy per listed copy, run left to right. The source and destination of a copy
// must not overlap, so its length may not exceed the distance between the two offsets.
template <ParticleForceCopy... Copies>
void particleForceRestore(S_PARTICLE_FORCE* f) {
    (std::memcpy(f->bytes() + Copies.to, f->bytes() + Copies.from, Copies.bytes), ...);
}
template <ParticleForceCopy... Copies>
void particleForceNoiseRestore(S_PARTICLE_FORCE* f) {
    initNoiseVectorTable(0);
    particleForceRestore<Copies...>(f);
}

// Each range must follow the layout its evaluate function reads. This one covers the vector at 32
// to 47, with its initial copy at 48 to 63.
constexpr ParticleForceCopy kParticleForceFirstVector{32, 48, 16};
constexpr ParticleForceCopy kParticleForcePointRK{64, 72, 8};
// Centre and axis in one copy: bytes 32 to 63 come from 64 to 95.
constexpr ParticleForceCopy kParticleForceAxisCA{32, 64, 32};
constexpr ParticleForceCopy kParticleForceAxisQK{96, 104, 8};
// Three vectors at once, centre, axis and moment: bytes 32 to 79 come from 80 to 127.
constexpr ParticleForceCopy kParticleForceLineDipoleCAM{32, 80, 48};
constexpr ParticleForceCopy kParticleForceLineDipoleQK{128, 136, 8};
// Twelve bytes for the x, y and z scales. The time scale is restored together with the amplitude
// by the copy at 96.
constexpr ParticleForceCopy kParticleForceNoiseScales{32, 64, 12};
constexpr ParticleForceCopy kParticleForceNoiseOffsets{48, 80, 16};
constexpr ParticleForceCopy kParticleForceNoiseAS{96, 112, 8};
// Sixteen bytes, because the swirl has three strengths after its squared core radius where the
// other axis kinds have one.
constexpr ParticleForceCopy kParticleForceSwirlValues{96, 112, 16};

// Gives null when the record or its effect pointer is null, which callers take as having no
// container.
CEffectContainer* particleForceContainerOf(const std::uint8_t* record) {
    if (record == nullptr) return nullptr;
    const CParticleEffect* effect =
        recordPointer<CParticleEffect>(record, kParticleForceAttachmentEffect);
    return effect != nullptr ? effect->owner() : nullptr;
}

std::uint8_t* particleForceAttachment(S_PARTICLE_FORCE* f) {
    return resolveReference(f->bytes() + S_PARTICLE_FORCE::ATTACHMENT);
}

// rebind with the container, or with none: both sources dropped. True when the sources changed
// (the transform is then updated already).
bool particleForceRebind(S_EFFECT_TRANSFORM* t, CEffectContainer* container) {
    if (container != nullptr) return t->rebind(*container);
    // Reporting no change here lets the caller run its normal timed update. Without this test an
    // unattached group would be updated with a zero step on each pass and its transform would
    // never see dt.
    if (t->source1() == nullptr && t->source2() == nullptr) return false;
    t->setSource1Pointer(nullptr);
    t->setSource2Pointer(nullptr);
    // A zero step recomputes the transform for the dropped sources without advancing time.
    t->update(0.0f);
    return true;
}

std::uint8_t* particleForceOperatorTable(S_PARTICLE_FORCE* f) {
    return resolveReference(f->bytes() + S_PARTICLE_FORCE::OPERATOR_TABLE);
}
std::uint32_t particleForceOperatorCount(const S_PARTICLE_FORCE* f) {
    return recordWord(f->bytes(), S_PARTICLE_FORCE::OPERATOR_COUNT);
}

// The source is the force itself for a root and the parent for a child. Each size comes from its
// own record, since the two may be of different kinds and lengths.
void particleForceApplyOperators(S_PARTICLE_FORCE* f, const S_PARTICLE_FORCE* source, float dt,
                                 std::uint8_t* block) {
    const std::uint32_t count = particleForceOperatorCount(f);
    if (count == 0) return;
    S_OPERATOR_SCOPE scope;
    scope.block = block;
    scope.sourceBytes = recordWord(source->bytes(), S_PARTICLE_FORCE::SIZE);
    scope.destinationBytes = recordWord(f->bytes(), S_PARTICLE_FORCE::SIZE);
    applyOperators(particleForceOperatorTable(f), count, f->bytes(), source->bytes(), dt, scope);
}

// Operators begun, the weight field bound, the kind's reset, the age from 0.
void particleForcePrepare(S_PARTICLE_FORCE* f) {
    const std::uint32_t count = particleForceOperatorCount(f);
    if (count != 0) beginOperators(particleForceOperatorTable(f), count, nullptr);
    if (S_EFFECT_FIELD* field = particleForceWeightField(f)) field->bind(f->bytes());
    f->operations().reset(f);
    setRecordFloat(f->bytes(), S_PARTICLE_FORCE::AGE, 0.0f);
    setRecordWord(f->bytes(), S_PARTICLE_FORCE::PREPARED, 1);
}

void particleForceAdvanceAge(S_PARTICLE_FORCE* f, float dt) {
    setRecordFloat(f->bytes(), S_PARTICLE_FORCE::AGE,
                   recordFloat(f->bytes(), S_PARTICLE_FORCE::AGE) + dt);
}

// Drops the old sources first, prepares the children and then binds to the attachment again. With
// no container to bind to, the sources stay null.
void particleForceGroupReset(S_PARTICLE_FORCE* f) {
    S_EFFECT_TRANSFORM* t = f->transform();
    if (t != nullptr) {
        t->setSource1Pointer(nullptr);
        t->setSource2Pointer(nullptr);
        t->unused8 = 1;
        t->distance = 0.0f;
    }
    for (std::uint32_t i = 0; i < f->childCount(); ++i) particleForcePrepare(f->child(i));
    if (t != nullptr) f->reapplyAttachment();
}

// Rebinds on each update, so a changed attachment or container is picked up without a message. The
// transform is updated once per pass, either by the rebind or by the timed update, and before the
// children are.
void particleForceGroupUpdate(S_PARTICLE_FORCE* f, float dt, std::uint8_t* block) {
    if (S_EFFECT_TRANSFORM* t = f->transform()) {
        if (!particleForceRebind(t, particleForceContainerOf(particleForceAttachment(f))))
            t->update(dt);
    }
    for (std::uint32_t i = 0; i < f->childCount(); ++i) f->child(i)->updateChild(dt, f, block);
}

// Fills the update entry of the single forces, so updateChild can call through the table without
// testing the kind. Their operators and age are handled in updateChild itself.
void particleForceNoUpdate(S_PARTICLE_FORCE*, float, std::uint8_t*) {}

template <ParticleForceEvaluate Evaluate, void (*Reset)(S_PARTICLE_FORCE*)>
constexpr S_PARTICLE_FORCE_OPS particleForceRow() {
    return {Evaluate, Reset, particleForceNoUpdate};
}

using ParticleForceReset = void (*)(S_PARTICLE_FORCE*);
constexpr ParticleForceReset kParticleForceResetConstant = particleForceRestore<kParticleForceFirstVector>;
constexpr ParticleForceReset kParticleForceResetPoint =
    particleForceRestore<kParticleForceFirstVector, kParticleForcePointRK>;
constexpr ParticleForceReset kParticleForceResetAxis =
    particleForceRestore<kParticleForceAxisCA, kParticleForceAxisQK>;
constexpr ParticleForceReset kParticleForceResetLineDipole =
    particleForceRestore<kParticleForceLineDipoleCAM, kParticleForceLineDipoleQK>;
constexpr ParticleForceReset kParticleForceResetNoise =
    particleForceNoiseRestore<kParticleForceNoiseScales, kParticleForceNoiseOffsets,
                              kParticleForceNoiseAS>;
constexpr ParticleForceReset kParticleForceResetSwirl =
    particleForceRestore<kParticleForceAxisCA, kParticleForceSwirlValues>;

}  // namespace

// The row order is the kind numbering, and row k + 10 must be the weighted form of row k: row 2 is
// the point force and row 12 its weighted form. Both share one reset because their values lie at
// the same offsets. Rows 0 and 10 must stay the groups, as transform and childCount test for those
// numbers.
const S_PARTICLE_FORCE_OPS g_particleForceOps[kParticleForceKindCount] = {
    {particleForceGroup, particleForceGroupReset, particleForceGroupUpdate},
    particleForceRow<particleForceConstant, kParticleForceResetConstant>(),
    particleForceRow<particleForcePoint, kParticleForceResetPoint>(),
    particleForceRow<particleForceDipole, kParticleForceResetAxis>(),
    particleForceRow<particleForceLine, kParticleForceResetAxis>(),
    particleForceRow<particleForceLineDipole, kParticleForceResetLineDipole>(),
    particleForceRow<particleForceVortex, kParticleForceResetAxis>(),
    particleForceRow<particleForceNoise, kParticleForceResetNoise>(),
    particleForceRow<particleForceNoise4, kParticleForceResetNoise>(),
    particleForceRow<particleForceSwirl, kParticleForceResetSwirl>(),
    {particleForceWeightedGroup, particleForceGroupReset, particleForceGroupUpdate},
    particleForceRow<particleForceWeighted<particleForceConstant>, kParticleForceResetConstant>(),
    particleForceRow<particleForceWeighted<particleForcePoint>, kParticleForceResetPoint>(),
    particleForceRow<particleForceWeighted<particleForceDipole>, kParticleForceResetAxis>(),
    particleForceRow<particleForceWeighted<particleForceLine>, kParticleForceResetAxis>(),
    particleForceRow<particleForceWeighted<particleForceLineDipole>,
                     kParticleForceResetLineDipole>(),
    particleForceRow<particleForceWeighted<particleForceVortex>, kParticleForceResetAxis>(),
    particleForceRow<particleForceWeighted<particleForceNoise>, kParticleForceResetNoise>(),
    particleForceRow<particleForceWeighted<particleForceNoise4>, kParticleForceResetNoise>(),
    particleForceRow<particleForceWeighted<particleForceSwirl>, kParticleForceResetSwirl>(),
};

std::uint32_t S_PARTICLE_FORCE::kind() const { return recordWord(bytes(), KIND); }

void S_PARTICLE_FORCE::resetRoot() { particleForcePrepare(this); }

// Operators run first, so the field and the children work with this step's values. The age moves
// last, so all of them still see the age from the start of the step.
void S_PARTICLE_FORCE::updateRoot(float dt, std::uint8_t* block) {
    particleForceApplyOperators(this, this, dt, block);
    if (S_EFFECT_FIELD* field = particleForceWeightField(this)) field->update(bytes());
    // Roots are groups whatever their kind word says.
    particleForceGroupUpdate(this, dt, block);
    particleForceAdvanceAge(this, dt);
}

// The parent has applied its own operators before it reaches its children, so a child's operators
// read the parent's new values. The parent's age, however, has not yet advanced.
void S_PARTICLE_FORCE::updateChild(float dt, const S_PARTICLE_FORCE* parent, std::uint8_t* block) {
    particleForceApplyOperators(this, parent, dt, block);
    if (S_EFFECT_FIELD* field = particleForceWeightField(this)) field->update(bytes());
    operations().update(this, dt, block);
    particleForceAdvanceAge(this, dt);
}

// Message 1 resets the whole tree. Message 6 changes one source number of a group's transform and
// is ignored for kinds without a transform and for locked ones.
void S_PARTICLE_FORCE::onMessage(std::uint32_t number, std::uintptr_t record) {
    if (number == kParticleForceMessageReset) {
        resetRoot();
        return;
    }
    if (number != kParticleForceMessageSource || record == 0) return;
    S_EFFECT_TRANSFORM* t = transform();
    if (t == nullptr || recordWord(bytes(), TRANSFORM_LOCKED) != 0) return;
    auto* value = reinterpret_cast<S_EFFECT_VALUE*>(record);
    // Must come before the subtraction below, which would otherwise index outside the four slots.
    if (value->id < kParticleForceFirstSourceType || value->id > kParticleForceLastSourceType)
        return;
    // In id order: 17 and 18 are the slot and node of the first source, 19 and 20 those of the
    // second.
    std::int32_t* slots[4] = {&t->source1Slot, &t->source1Node, &t->source2Slot, &t->source2Node};
    std::int32_t* slot = slots[value->id - kParticleForceFirstSourceType];
    // Starts from the current value, so a read that leaves v untouched leaves the slot as it was.
    std::int32_t v = *slot;
    readEffectValueInt(value, &v);
    *slot = v;
    // Binds with the new number at once instead of waiting for the next update.
    reapplyAttachment();
}

// Stores the record first, because the reapply reads it back through the stored reference.
void S_PARTICLE_FORCE::attach(std::uint8_t* record) {
    storeReference(bytes() + ATTACHMENT, record);
    reapplyAttachment();
}

// Does nothing when the attachment gives no container. Old sources then stay in place until the
// next group update drops them.
void S_PARTICLE_FORCE::reapplyAttachment() {
    S_EFFECT_TRANSFORM* t = transform();
    if (t == nullptr) return;
    if (CEffectContainer* container = particleForceContainerOf(particleForceAttachment(this)))
        t->rebind(*container);
}

S_EFFECT_TRANSFORM* S_PARTICLE_FORCE::transform() {
    return const_cast<S_EFFECT_TRANSFORM*>(std::as_const(*this).transform());
}

// Null for kinds other than 0 and 10, so code shared by all kinds must test the result before
// using it.
const S_EFFECT_TRANSFORM* S_PARTICLE_FORCE::transform() const {
    const std::uint32_t k = kind();
    if (k != 0 && k != kParticleForceWeightedKinds) return nullptr;
    return reinterpret_cast<const S_EFFECT_TRANSFORM*>(resolveReference(bytes() + TRANSFORM));
}

// Zero for the single forces, so loops over children simply do not run for them and their bytes
// are not read as a count.
std::uint32_t S_PARTICLE_FORCE::childCount() const {
    const std::uint32_t k = kind();
    return k == 0 || k == kParticleForceWeightedKinds ? recordWord(bytes(), CHILD_COUNT) : 0;
}

S_PARTICLE_FORCE* S_PARTICLE_FORCE::child(std::uint32_t i) {
    return const_cast<S_PARTICLE_FORCE*>(std::as_const(*this).child(i));
}

// Null for an index out of range. The loops here stay below childCount and use the result without
// a test. References are 4 bytes apart, so child 3 is read at CHILDREN + 12.
const S_PARTICLE_FORCE* S_PARTICLE_FORCE::child(std::uint32_t i) const {
    if (i >= childCount()) return nullptr;
    return reinterpret_cast<const S_PARTICLE_FORCE*>(
        resolveReference(bytes() + CHILDREN + 4 * std::size_t{i}));
}

}  // namespace mgfx
