// Particle rotation modules: the kinds' begin and apply, and the orientation integration.
#include "gfx/effect/particle/particle_rotation.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/effect/particle/particle_commands.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_rotation_detail.h"
#include "gfx/effect/particle/vector_source.h"

namespace mgfx {
namespace {

using namespace particle_rotation_detail;

// Row i and k of R change sign when the row is this close to opposite v; nothing this close
// to along it.
constexpr float kRotationAlignedBand = 0.0011920929f;
// Kind 15 leaves a direction inside this cosine-squared cone alone.
constexpr float kRotationAlignedCone = 0.9988079f;

// Row-major 3x3 of three floats per row.
struct RotationMat3 {
    // Entry (r, c) sits at m[3 * r + c], so (2, 1) is m[7]. Matrix4 rows are four floats long, so
    // the two layouts can't be copied onto each other as blocks.
    float m[9];
    float& operator()(int r, int c) { return m[3 * r + c]; }
    float operator()(int r, int c) const { return m[3 * r + c]; }
};

// Takes the top-left 3x3 of a. The fourth column and row 3 are dropped, so callers that need them
// back must keep the Matrix4.
RotationMat3 rotationUpper(const Matrix4& a) {
    RotationMat3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out(r, c) = a(r, c);
    return out;
}
RotationMat3 rotationProduct(const RotationMat3& a, const RotationMat3& b) {
    // The product is built in a local, so a caller may assign it over one of its own arguments, as
    // rotationApplyBirth does with m.
    RotationMat3 out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c);
    return out;
}
// The inverse by cofactors; false when the determinant is 0 or an entry is not finite.
bool rotationInverse(RotationMat3& out, const RotationMat3& a) {
    // These three cofactors serve twice: along row 0 they give the determinant, and scaled they
    // become column 0 of the inverse. For a diagonal of 2, 4, 5, c00 is 20 and det is 40, so r(0,
    // 0) is 0.5.
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // Only an exact 0 is turned away here. A tiny determinant goes on, and the finite check below
    // catches it if the division overflows.
    if (det == 0.0f) return false;
    const float inv = 1.0f / det;
    RotationMat3 r;
    r(0, 0) = c00 * inv;
    r(1, 0) = c01 * inv;
    r(2, 0) = c02 * inv;
    r(0, 1) = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * inv;
    r(1, 1) = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * inv;
    r(2, 1) = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * inv;
    r(0, 2) = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * inv;
    r(1, 2) = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * inv;
    r(2, 2) = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * inv;
    for (float v : r.m)
        if (!std::isfinite(v)) return false;
    // out is written only on success, so after a false return it still holds what the caller had
    // in it.
    out = r;
    return true;
}
// v x a (a row times the matrix) into out; out may not be v.
void rotationRowTimes3x3Mat(float* out, const float* v, const RotationMat3& a) {
    // out[0] is stored before columns 1 and 2 read v[0], which is why the two may not share
    // storage.
    for (int c = 0; c < 3; ++c) out[c] = v[0] * a(0, c) + v[1] * a(1, c) + v[2] * a(2, c);
}
// C(u): C(u) y = cross(u, y) for a column y.
RotationMat3 rotationCrossMatrix(const float* u) {
    // With u = (0, 0, 1) the rows are (0, -1, 0), (1, 0, 0), (0, 0, 0), and the column (1, 0, 0)
    // goes to (0, 1, 0), which is cross(u, y).
    return RotationMat3{{0.0f, -u[2], u[1], u[2], 0.0f, -u[0], -u[1], u[0], 0.0f}};
}

// Each of R's first three rows times the rotation about 'axis' with sine s and cosine c.
void rotationTurnRows(Matrix4& r, const float* axis, float s, float c) {
    // All three rows get the same turn, so their lengths and the angles between them are kept. Row
    // 3 of r is not visited. The axis must be unit length and s, c must belong to one angle.
    float turn[16];
    axisRotationMatrix(turn, axis, s, c);
    for (int row = 0; row < 3; ++row) rotationRowTimes3x3(r.m + 4 * row, r.m + 4 * row, turn);
}

// The pieces of the rigid kinds: T summed, the world inertia J, R, B and w.
struct RotationRigid {
    // The three pointers lead into the particle's own data and are where rotationRigidFinish
    // stores its results. The other members are working copies, so nothing done to them shows in
    // the particle before that store.
    std::uint8_t* orientation;
    std::uint8_t* frame;
    std::uint8_t* angular;
    Matrix4 r;
    Vector4 w;
    Vector4 torque;
    RotationMat3 j;
};

// Needs all four fields; if one is absent it returns false before evaluating a single torque term,
// and the caller leaves the particle as it is. On true, the caller must end with
// rotationRigidFinish to have its work stored.
bool rotationRigidBegin(RotationRigid& rigid, const S_PARTICLE_ROTATION* rotation,
                        CParticleGroup* group, std::uint8_t* particle, float dt) {
    rigid.orientation = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    rigid.frame = rotationField(group, particle, ROTATION_FIELD_INERTIA_FRAME);
    rigid.angular = rotationField(group, particle, ROTATION_FIELD_ANGULAR_VELOCITY);
    const std::uint8_t* inertiaAt = rotationField(group, particle, ROTATION_FIELD_INERTIA);
    if (rigid.orientation == nullptr || rigid.frame == nullptr || rigid.angular == nullptr ||
        inertiaAt == nullptr)
        return false;
    // The terms all receive this one vector, so it has to be zero before the loop. With a count of
    // 0 it stays zero and the body keeps turning by its own w.
    rigid.torque = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::uint8_t* record = rotation->bytes();
    const std::uint32_t count = rotationWord(record, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The offset table starts at byte 20, and each offset counts from its own entry, not from
        // the record. Entry 2 is at byte 28; if it holds 100, its term starts at byte 128.
        const std::uint8_t* entry = record + 20 + 4 * i;
        const auto* term =
            reinterpret_cast<const S_TORQUE_TERM*>(entry + rotationSignedWord(entry, 0));
        term->evaluate(group, particle, &rigid.torque, dt);
    }
    float inertia[3];
    std::memcpy(inertia, inertiaAt, sizeof inertia);
    rigid.r = rotationLoadMatrix(rigid.orientation);
    const Matrix4 b = rotationLoadMatrix(rigid.frame);
    // Scaling column c by inertia[c] gives B x diag(inertia). Multiplying by R then gives J = B x
    // diag(inertia) x R, the body's inertia carried into world axes. With R and B both identity, J
    // is just the diagonal.
    RotationMat3 scaled = rotationUpper(b);
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) scaled(row, c) *= inertia[c];
    rigid.j = rotationProduct(scaled, rotationUpper(rigid.r));
    rigid.w = rotationLoadVector(rigid.angular);
    return true;
}

// R integrated by w, B refreshed, both and w stored.
void rotationRigidFinish(RotationRigid& rigid, float dt) {
    // Runs even when the solve for w failed, so the body still turns by its old angular velocity.
    integrateOrientation(rigid.r.m, rigid.w, dt);
    Matrix4 b;
    // B has to come from the R that was just turned: the next step builds J from the stored pair,
    // and a B left over from the previous R would give a skewed inertia.
    rigidInverse(b.m, rigid.r.m);
    rotationStoreVector(rigid.angular, rigid.w);
    rotationStoreMatrix(rigid.orientation, rigid.r);
    rotationStoreMatrix(rigid.frame, b);
}

// For kinds whose record holds nothing that must be started before use.
void rotationNoBegin(S_PARTICLE_ROTATION*) {}
// Leaves the particle's orientation and world matrix as they are.
void rotationNoApply(const S_PARTICLE_ROTATION*, CParticleGroup*, std::uint8_t*, float) {}

// Walks the same count and self-relative offsets as rotationRigidBegin, so a change of the
// record's layout has to be made in both.
void rotationBeginTerms(S_PARTICLE_ROTATION* rotation) {
    std::uint8_t* record = rotation->bytes();
    const std::uint32_t count = rotationWord(record, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* entry = record + 20 + 4 * i;
        reinterpret_cast<S_TORQUE_TERM*>(entry + rotationSignedWord(entry, 0))->begin();
    }
}
// The source lies inside the record at byte 32 for every kind that has one. The bytes from 16 up
// to it hold the kind's own data: a particle offset for kinds 2 and 14, an axis of three floats
// for kinds 3 and 15.
void rotationBeginSource(S_PARTICLE_ROTATION* rotation) {
    reinterpret_cast<S_VECTOR_SOURCE*>(rotation->bytes() + 32)->begin();
}
void rotationBeginProgram(S_PARTICLE_ROTATION*) { beginProgram(); }
// The child is a whole rotation record embedded at byte 16. It goes through the public begin, so a
// child that itself has a child is started too, down the chain.
void rotationBeginChild(S_PARTICLE_ROTATION* rotation) {
    reinterpret_cast<S_PARTICLE_ROTATION*>(rotation->bytes() + 16)->begin();
}

const S_PARTICLE_ROTATION* rotationChild(const S_PARTICLE_ROTATION* rotation) {
    return reinterpret_cast<const S_PARTICLE_ROTATION*>(rotation->bytes() + 16);
}
Vector4 rotationSourceValue(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                            const std::uint8_t* particle) {
    // Zeroed first, so evaluate starts from a defined value.
    Vector4 out{0.0f, 0.0f, 0.0f, 0.0f};
    reinterpret_cast<const S_VECTOR_SOURCE*>(rotation->bytes() + 32)
        ->evaluate(group, particle, &out);
    return out;
}
S_EXPR_CONTEXT rotationContext(CParticleGroup* group, const std::uint8_t* particle) {
    return S_EXPR_CONTEXT{particle, group->particleSize(), nullptr};
}

// Kind 1: the row-vector form.
void rotationApplyRigidRows(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                            std::uint8_t* particle, float dt) {
    RotationRigid rigid;
    if (!rotationRigidBegin(rigid, rotation, group, particle, dt)) return;
    const float* w = &rigid.w.x;
    // y S = cross(w, y) for a row y.
    const RotationMat3 s{{0.0f, w[2], -w[1], -w[2], 0.0f, w[0], w[1], -w[0], 0.0f}};
    // SJ and JS differ because matrix products do not commute. Their difference is how J changes
    // as the body turns by w, and it vanishes when J is a multiple of the identity.
    const RotationMat3 sj = rotationProduct(s, rigid.j);
    const RotationMat3 js = rotationProduct(rigid.j, s);
    float h[3];
    // w S is cross(w, w), which is zero, so apart from rounding h comes to the summed torque.
    rotationRowTimes3x3Mat(h, w, sj);
    for (int c = 0; c < 3; ++c) h[c] += (&rigid.torque.x)[c];
    RotationMat3 k;
    // The step is solved against K rather than J so that the turning of J within the step is
    // allowed for; at dt = 0, K is J. With J twice the identity, torque (4, 0, 0) and dt 0.5, K
    // equals J, step is (2, 0, 0) and w.x grows by 1.
    for (int e = 0; e < 9; ++e) k.m[e] = rigid.j.m[e] + dt * (sj.m[e] - js.m[e]);
    RotationMat3 inverse;
    // When K has no usable inverse, w keeps its old value, and the finish below still turns and
    // stores R.
    if (rotationInverse(inverse, k)) {
        float step[3];
        rotationRowTimes3x3Mat(step, h, inverse);
        rigid.w.x += dt * step[0];
        rigid.w.y += dt * step[1];
        rigid.w.z += dt * step[2];
        rigid.w.w += dt * (rigid.w.w + rigid.torque.w);
    }
    rotationRigidFinish(rigid, dt);
}

// Kind 13: the column-vector form with the gyroscopic term.
void rotationApplyRigidColumns(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                               std::uint8_t* particle, float dt) {
    RotationRigid rigid;
    if (!rotationRigidBegin(rigid, rotation, group, particle, dt)) return;
    const float* w = &rigid.w.x;
    float l[3];
    for (int r = 0; r < 3; ++r)
        l[r] = rigid.j(r, 0) * w[0] + rigid.j(r, 1) * w[1] + rigid.j(r, 2) * w[2];
    float h[3];
    cross3(h, w, l);
    // The torque less cross(w, J w): a body whose w is not along a principal axis changes its w
    // even with no torque.
    for (int c = 0; c < 3; ++c) h[c] = (&rigid.torque.x)[c] - h[c];
    const RotationMat3 cwj = rotationProduct(rotationCrossMatrix(w), rigid.j);
    const RotationMat3 cl = rotationCrossMatrix(l);
    RotationMat3 k;
    // The bracket is the derivative of cross(w, J w) with respect to w: C(w) J from the second
    // factor and -C(l) from the first. This makes the update one linearised implicit step, which
    // holds up better at large dt than dividing by J alone.
    for (int e = 0; e < 9; ++e) k.m[e] = rigid.j.m[e] + dt * (cwj.m[e] - cl.m[e]);
    RotationMat3 inverse;
    if (rotationInverse(inverse, k)) {
        float step[3];
        // Here the inverse multiplies a column, so the sums run along its rows; kind 1 does the
        // same solve with h as a row on the left.
        for (int r = 0; r < 3; ++r)
            step[r] = inverse(r, 0) * h[0] + inverse(r, 1) * h[1] + inverse(r, 2) * h[2];
        rigid.w.x += dt * step[0];
        rigid.w.y += dt * step[1];
        rigid.w.z += dt * step[2];
        rigid.w.w += dt * rigid.torque.w;
    }
    rotationRigidFinish(rigid, dt);
}

// Kinds 2 and 14: the source's value as the angular velocity (kind 2 also scaled by dt).
void rotationIntegrateSource(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                             std::uint8_t* particle, float dt, bool scaleByStep) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (at == nullptr) return;
    Vector4 u = rotationSourceValue(rotation, group, particle);
    // The record holds a byte offset into the particle, and the float found there scales the
    // source. integrateOrientation applies dt as well, so kind 2 has it twice: value 3, particle
    // float 2 and dt 0.5 turn by a vector of length 1.5, against 3 for kind 14.
    const float factor =
        rotationParticleFloat(particle, rotationSignedWord(rotation->bytes(), 16)) *
        (scaleByStep ? dt : 1.0f);
    u = {u.x * factor, u.y * factor, u.z * factor, u.w * factor};
    Matrix4 r = rotationLoadMatrix(at);
    integrateOrientation(r.m, u, dt);
    rotationStoreMatrix(at, r);
}
void rotationApplySourceStep(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                             std::uint8_t* particle, float dt) {
    rotationIntegrateSource(rotation, group, particle, dt, true);
}
void rotationApplySource(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                         std::uint8_t* particle, float dt) {
    rotationIntegrateSource(rotation, group, particle, dt, false);
}

// The unit direction of the source's value; false when it is too short.
bool rotationSourceDirection(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                             const std::uint8_t* particle, float* d) {
    const Vector4 v = rotationSourceValue(rotation, group, particle);
    d[0] = v.x;
    d[1] = v.y;
    d[2] = v.z;
    const float q = rotationDot3(d, d);
    // Written as a negated greater-than so that a NaN length also returns false. d then holds the
    // raw, unscaled value and must not be used.
    if (!(q > kRotationEpsilon)) return false;
    const float l = std::sqrt(q);
    for (int c = 0; c < 3; ++c) d[c] /= l;
    return true;
}
// The unit axis cross(a, d); false when a and d are (nearly) parallel or opposite.
bool rotationTurnAxis(float* r, const float* a, const float* d) {
    cross3(r, a, d);
    // For unit a and d this is the squared sine of the angle between them. Near 0 or 180 degrees
    // it gets too small to fix an axis, and the division would only magnify rounding.
    const float q = rotationDot3(r, r);
    if (!(q > kRotationEpsilon)) return false;
    const float l = std::sqrt(q);
    for (int c = 0; c < 3; ++c) r[c] /= l;
    return true;
}

// Kind 3: R turned by the rotation that takes the axis a onto the source's direction.
void rotationApplyFaceSource(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                             std::uint8_t* particle, float) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (at == nullptr) return;
    float d[3];
    if (!rotationSourceDirection(rotation, group, particle, d)) return;
    float a[3];
    std::memcpy(a, rotation->bytes() + 16, sizeof a);
    // c is the cosine of the turn only if the record's axis has unit length; it is not normalised
    // here.
    const float c = rotationDot3(a, d);
    float axis[3];
    if (!rotationTurnAxis(axis, a, d)) return;
    Matrix4 turn;
    // Rounding can bring c * c just above 1, and fmax keeps the root from becoming NaN. With a =
    // (1, 0, 0) and d = (0, 1, 0), c is 0, the sine 1 and the axis (0, 0, 1): a quarter turn.
    axisRotationMatrix(turn.m, axis, std::sqrt(std::fmax(0.0f, 1.0f - c * c)), c);
    Matrix4 r = rotationLoadMatrix(at);
    // The turn goes on the right, so it acts in the space R maps to. It depends on a and d alone,
    // not on where R has already carried a, and is added on each apply.
    multiplyMatrix(r.m, r.m, turn.m);
    rotationStoreMatrix(at, r);
}

// Kind 15: the axis taken in the particle's frame, turned onto the source's direction.
void rotationApplyAlignSource(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                              std::uint8_t* particle, float) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (at == nullptr) return;
    float d[3];
    if (!rotationSourceDirection(rotation, group, particle, d)) return;
    Matrix4 r = rotationLoadMatrix(at);
    float a[3];
    std::memcpy(a, rotation->bytes() + 16, sizeof a);
    // Carries the axis through R, so a is where the particle points now. Once it has reached d,
    // later applies find nothing left to turn, unlike kind 3.
    rotationRowTimes3x3(a, a, r.m);
    const float c = rotationDot3(a, d);
    // The square makes this hold in both directions: an axis within about two degrees of d, or of
    // its opposite, stays put. It also keeps 1 - c * c above zero for the root below.
    if (c * c >= kRotationAlignedCone) return;
    float axis[3];
    if (!rotationTurnAxis(axis, a, d)) return;
    rotationTurnRows(r, axis, std::sqrt(1.0f - c * c), c);
    rotationStoreMatrix(at, r);
}

// Kind 4: the program's vector as the angular velocity.
void rotationApplyProgramVelocity(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                                  std::uint8_t* particle, float dt) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (at == nullptr) return;
    Vector4 buffer{0.0f, 0.0f, 0.0f, 0.0f};
    // The evaluator returns a pointer and is also handed a buffer to work in, so the result is
    // copied at once rather than held by address.
    const Vector4 w =
        *evalVectorProgram(rotation->bytes() + 16, rotationContext(group, particle), &buffer);
    Matrix4 r = rotationLoadMatrix(at);
    integrateOrientation(r.m, w, dt);
    rotationStoreMatrix(at, r);
}

// Kind 5: R's axes from the program's matrix.
void rotationApplyProgramAxes(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                              std::uint8_t* particle, float) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (at == nullptr) return;
    Matrix4 buffer{};
    const Matrix4 m =
        *evalMatrixProgram(rotation->bytes() + 16, rotationContext(group, particle), &buffer);
    // Twelve floats are rows 0 to 2 with their fourth components; row 3 of the stored matrix is
    // kept.
    std::memcpy(at, m.m, 12 * sizeof(float));
}

// Kind 6's turn of row i toward v.
void rotationTurnRowToward(Matrix4& r, const float* v, std::uint32_t i, std::uint32_t k) {
    const float vv = rotationDot3(v, v);
    if (vv < kRotationEpsilon) return;
    float* row = r.m + 4 * i;
    const float rr = rotationDot3(row, row);
    if (!(rr > 0.0f)) return;
    // Neither the row nor v need be unit length, so both lengths are divided out. For row (2, 0,
    // 0) and v (0, 3, 0) this is 6, c is 0, the scaled cross product (0, 0, 1) and s 1.
    const float lengths = std::sqrt(rr) * std::sqrt(vv);
    const float c = rotationDot3(row, v) / lengths;
    if (1.0f - c < kRotationAlignedBand) return;
    // Opposite vectors have no cross product to turn about. Negating rows i and k is a half turn
    // about the remaining row, and two sign changes keep the frame's handedness. i and k must
    // differ, or the changes cancel.
    if (1.0f + c < kRotationAlignedBand) {
        for (int e = 0; e < 4; ++e) {
            r.m[4 * i + e] = -r.m[4 * i + e];
            r.m[4 * k + e] = -r.m[4 * k + e];
        }
        return;
    }
    float axis[3];
    cross3(axis, row, v);
    for (float& e : axis) e /= lengths;
    const float s = std::sqrt(rotationDot3(axis, axis));
    if (!(s > 0.0f)) return;
    for (float& e : axis) e /= s;
    rotationTurnRows(r, axis, s, c);
}

struct RotationRows {
    std::uint32_t i, j, k;
};
RotationRows rotationRows(const S_PARTICLE_ROTATION* rotation) {
    const std::uint8_t* b = rotation->bytes();
    // The remainder keeps each index within 0 to 2, so row 3 can't be picked; a byte of 5 means
    // row 2. The three should name different rows, since kind 7 writes one vector to each.
    return {b[16] % 3u, b[17] % 3u, b[18] % 3u};
}

// Kind 6. Only row i is aimed, but all three rows take the same turn, so the frame stays rigid.
// Needs both orientation and velocity; row j plays no part.
void rotationApplyTurnToVelocity(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                                 std::uint8_t* particle, float) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    const std::uint8_t* velocityAt = rotationField(group, particle, ROTATION_FIELD_VELOCITY);
    if (at == nullptr || velocityAt == nullptr) return;
    const Vector4 v = rotationLoadVector(velocityAt);
    const RotationRows rows = rotationRows(rotation);
    Matrix4 r = rotationLoadMatrix(at);
    rotationTurnRowToward(r, &v.x, rows.i, rows.k);
    rotationStoreMatrix(at, r);
}

// Kind 7: row i along v, row k level (world up (0, 1, 0)), row j completing the frame.
void rotationApplyFrameFromVelocity(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                                    std::uint8_t* particle, float) {
    std::uint8_t* at = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    const std::uint8_t* velocityAt = rotationField(group, particle, ROTATION_FIELD_VELOCITY);
    if (at == nullptr || velocityAt == nullptr) return;
    const Vector4 v = rotationLoadVector(velocityAt);
    const float* vc = &v.x;
    const RotationRows rows = rotationRows(rotation);
    Matrix4 r = rotationLoadMatrix(at);
    // The velocity has next to nothing outside component j. With rows 0, 1, 2 that is straight up
    // or down, as for (0, 5, 0), where no level row can be derived, so kind 6's turn is used
    // instead. A velocity that is tiny in all three leaves R alone.
    if (std::fabs(vc[rows.k]) < kRotationEpsilon && std::fabs(vc[rows.i]) < kRotationEpsilon) {
        if (!(std::fabs(vc[rows.j]) < kRotationEpsilon)) {
            rotationTurnRowToward(r, vc, rows.i, rows.k);
            rotationStoreMatrix(at, r);
        }
        return;
    }
    const float length = std::sqrt(rotationDot3(vc, vc));
    const float x[4] = {v.x / length, v.y / length, v.z / length, v.w};
    // Along the world up there is no level row to take.
    const float flat = x[2] * x[2] + x[0] * x[0];
    if (!(flat > 0.0f)) return;
    const float flatLength = std::sqrt(flat);
    // This is cross(up, x) scaled to unit length, so its y component is 0 and row k stays level.
    // For x = (1, 0, 0), z is (0, 0, -1) and cross(x, z) gives y = (0, 1, 0), pointing up.
    const float z[4] = {x[2] / flatLength, 0.0f, -x[0] / flatLength, 0.0f};
    float y[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    cross3(y, x, z);
    // The rows are replaced outright, so nothing of the old orientation in them survives. Row i
    // also takes v.w as its fourth component, while the other two get 0.
    std::memcpy(r.m + 4 * rows.i, x, sizeof x);
    std::memcpy(r.m + 4 * rows.k, z, sizeof z);
    std::memcpy(r.m + 4 * rows.j, y, sizeof y);
    rotationStoreMatrix(at, r);
}

// The composing kinds: the child applied first, then W written.
const float kRotationIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A particle without a node gets the identity, so the composing kinds need no separate path for
// it.
const float* rotationNodeMatrix(CParticleGroup* group, const std::uint8_t* particle) {
    const S_EFFECT_TRANSFORM* node = rotationNode(group, particle);
    return node == nullptr ? kRotationIdentity : node->matrix;
}

// W := R x the others in order (each a 16-float matrix).
void rotationComposeWorld(CParticleGroup* group, std::uint8_t* particle, const float* second,
                          const float* third) {
    std::uint8_t* worldAt = rotationField(group, particle, ROTATION_FIELD_WORLD);
    const std::uint8_t* orientationAt = rotationField(group, particle, ROTATION_FIELD_ORIENTATION);
    if (worldAt == nullptr || orientationAt == nullptr) return;
    // The product is built in a copy, so R itself is unchanged and the child can go on integrating
    // it at the next step.
    Matrix4 w = rotationLoadMatrix(orientationAt);
    if (second != nullptr) multiplyMatrix(w.m, w.m, second);
    if (third != nullptr) multiplyMatrix(w.m, w.m, third);
    rotationStoreMatrix(worldAt, w);
}

// Kind 8: W = R x L. The child has to run first because it may change the R that is composed here.
// If the local field is absent the child has still run, but W is not written.
void rotationApplyLocal(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                        std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    const std::uint8_t* localAt = rotationField(group, particle, ROTATION_FIELD_LOCAL);
    if (localAt == nullptr) return;
    const Matrix4 l = rotationLoadMatrix(localAt);
    rotationComposeWorld(group, particle, l.m, nullptr);
}
// Kind 9: W = R x the node's matrix.
void rotationApplyAttached(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                           std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    rotationComposeWorld(group, particle, rotationNodeMatrix(group, particle), nullptr);
}
// Kind 10: W = R x L x the node's matrix, so the local matrix acts before the node's.
void rotationApplyLocalAttached(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                                std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    const std::uint8_t* localAt = rotationField(group, particle, ROTATION_FIELD_LOCAL);
    if (localAt == nullptr) return;
    const Matrix4 l = rotationLoadMatrix(localAt);
    rotationComposeWorld(group, particle, l.m, rotationNodeMatrix(group, particle));
}
// Kind 16: with no further factors, W becomes a plain copy of R.
void rotationApplyCopy(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                       std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    rotationComposeWorld(group, particle, nullptr, nullptr);
}

// W's fourth row moved by sign x (pivot x W's 3x3, pivot.w).
void rotationShiftByPivot(std::uint8_t* worldAt, const Vector4& pivot, float sign) {
    Matrix4 w = rotationLoadMatrix(worldAt);
    float q[3];
    // The pivot is carried through W's 3x3 as it stands at the call, so the same pivot gives
    // another shift once W has turned. With pivot (1, 0, 0), W's row 0 at (0, 1, 0) and sign -1,
    // row 3 drops by (0, 1, 0).
    rotationRowTimes3x3(q, &pivot.x, w.m);
    for (int c = 0; c < 3; ++c) w.m[12 + c] += sign * q[c];
    w.m[15] += sign * pivot.w;
    rotationStoreMatrix(worldAt, w);
}
void rotationApplyAboutPivot(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                             std::uint8_t* particle, float dt) {
    std::uint8_t* worldAt = rotationField(group, particle, ROTATION_FIELD_WORLD);
    const std::uint8_t* pivotAt = rotationField(group, particle, ROTATION_FIELD_PIVOT);
    if (worldAt == nullptr || pivotAt == nullptr) {
        rotationChild(rotation)->apply(group, particle, dt);
        return;
    }
    // The shift comes off using the 3x3 from before the child and goes back on using the one after
    // it, so row 3 changes by pivot x (new 3x3 - old 3x3). If the child leaves W alone, the two
    // cancel up to rounding.
    rotationShiftByPivot(worldAt, rotationLoadVector(pivotAt), -1.0f);
    rotationChild(rotation)->apply(group, particle, dt);
    rotationShiftByPivot(worldAt, rotationLoadVector(pivotAt), 1.0f);
}
// Kind 12: only the adding half of kind 11. Nothing here takes the shift off again, so the child
// must write W anew at each step, or row 3 drifts further with every apply.
void rotationApplyPivotOffset(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                              std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    std::uint8_t* worldAt = rotationField(group, particle, ROTATION_FIELD_WORLD);
    const std::uint8_t* pivotAt = rotationField(group, particle, ROTATION_FIELD_PIVOT);
    if (worldAt == nullptr || pivotAt == nullptr) return;
    rotationShiftByPivot(worldAt, rotationLoadVector(pivotAt), 1.0f);
}

// W's 3x3 := W's 3x3 x the 3x3 of 'middle' (when given) x E's 3x3; W's row 3 kept, the fourth
// components of its first three rows 0.
void rotationApplyBirth(CParticleGroup* group, std::uint8_t* particle, const Matrix4* middle) {
    std::uint8_t* worldAt = rotationField(group, particle, ROTATION_FIELD_WORLD);
    const std::uint8_t* birthAt = rotationField(group, particle, ROTATION_FIELD_BIRTH);
    if (worldAt == nullptr || birthAt == nullptr) return;
    // Starts from W as the child left it, not from R. The factors are multiplied onto it, so they
    // pile up from step to step unless the child rewrites W.
    Matrix4 w = rotationLoadMatrix(worldAt);
    RotationMat3 m = rotationUpper(w);
    if (middle != nullptr) m = rotationProduct(m, rotationUpper(*middle));
    m = rotationProduct(m, rotationUpper(rotationLoadMatrix(birthAt)));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) w(r, c) = m(r, c);
        w(r, 3) = 0.0f;
    }
    rotationStoreMatrix(worldAt, w);
}
void rotationApplyWithBirth(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                            std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    rotationApplyBirth(group, particle, nullptr);
}
void rotationApplyWithNodeBirth(const S_PARTICLE_ROTATION* rotation, CParticleGroup* group,
                                std::uint8_t* particle, float dt) {
    rotationChild(rotation)->apply(group, particle, dt);
    const S_EFFECT_TRANSFORM* node = rotationNode(group, particle);
    Matrix4 n;
    // Works on a copy, since the rows are rescaled below and the node's own inverse must stay as
    // it is.
    std::memcpy(n.m, node == nullptr ? kRotationIdentity : node->inverse, sizeof n.m);
    for (int r = 0; r < 3; ++r) {
        float* row = n.m + 4 * r;
        const float q = rotationDot3(row, row);
        // A row of no length stays as it is.
        if (!(q > 0.0f)) continue;
        const float l = std::sqrt(q);
        // Dividing each row by its length takes the scale out of it, leaving its direction: (0, 0,
        // 4) becomes (0, 0, 1).
        for (int c = 0; c < 3; ++c) row[c] /= l;
    }
    rotationApplyBirth(group, particle, &n);
}

}  // namespace

// Indexed by the record's kind, so the order of the rows is the numbering: a row moved or inserted
// changes the meaning of the kinds after it. A list shorter than the count would still compile and
// leave null function pointers at the end.
const S_PARTICLE_ROTATION_OPS g_particleRotationOps[kParticleRotationKindCount] = {
    {rotationNoBegin, rotationNoApply},
    {rotationBeginTerms, rotationApplyRigidRows},
    {rotationBeginSource, rotationApplySourceStep},
    {rotationBeginSource, rotationApplyFaceSource},
    {rotationBeginProgram, rotationApplyProgramVelocity},
    {rotationBeginProgram, rotationApplyProgramAxes},
    {rotationNoBegin, rotationApplyTurnToVelocity},
    {rotationNoBegin, rotationApplyFrameFromVelocity},
    {rotationBeginChild, rotationApplyLocal},
    {rotationBeginChild, rotationApplyAttached},
    {rotationBeginChild, rotationApplyLocalAttached},
    {rotationBeginChild, rotationApplyAboutPivot},
    {rotationBeginChild, rotationApplyPivotOffset},
    {rotationBeginTerms, rotationApplyRigidColumns},
    {rotationBeginSource, rotationApplySource},
    {rotationBeginSource, rotationApplyAlignSource},
    {rotationBeginChild, rotationApplyCopy},
    {rotationBeginChild, rotationApplyWithBirth},
    {rotationBeginChild, rotationApplyWithNodeBirth},
};

// A kind outside the table returns with the record untouched.
void S_PARTICLE_ROTATION::begin() {
    if (kind >= kParticleRotationKindCount) return;
    g_particleRotationOps[kind].begin(this);
    const S_PARTICLE_ROTATION_OPS* row = &g_particleRotationOps[kind];
    static_assert(sizeof row <= sizeof rowBytes);
    // Stores the address of the table row, not its contents. rowBytes is raw storage, hence the
    // memcpy and the size check above it.
    std::memcpy(rowBytes, &row, sizeof row);
}

void integrateOrientation(float* r, const Vector4& w, float dt) {
    // The turn is about w, by an angle whose tangent is |w| * dt.
    float t[3] = {w.x * dt, w.y * dt, w.z * dt};
    const float m = rotationDot3(t, t);
    // No rotation, or a NaN, leaves r as it is and avoids dividing by a zero length.
    if (!(m > 0.0f)) return;
    const float length = std::sqrt(m);
    const float root = std::sqrt(1.0f + m);
    for (float& e : t) e /= length;
    Matrix4 rows = rotationLoadMatrix(reinterpret_cast<const std::uint8_t*>(r));
    // The sine length / root and cosine 1 / root always satisfy s * s + c * c = 1, so the rows are
    // turned without being stretched and no trigonometric call is needed. For |t| = 1 both are
    // 0.7071, a turn of 45 degrees rather than 1 radian; at 0.1 the angle is 0.0997. One call
    // never reaches 90 degrees.
    rotationTurnRows(rows, t, length / root, 1.0f / root);
    // Row 3 is not written back, though the load above reads the whole matrix, so r must point to
    // 16 floats.
    std::memcpy(r, rows.m, 12 * sizeof(float));
}

}  // namespace mgfx
