// The vector and angle sections of the expression evaluator.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_detail.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace {

using namespace effect_program_detail;
using Cursor = const std::uint32_t*&;
using VectorOp = const Vector4* (*)(Cursor, const S_EXPR_CONTEXT&, Vector4*);
using AngleOp = void (*)(Cursor, const S_EXPR_CONTEXT&, float*, float*);

// Has static lifetime because op 2 hands out its address; the caller's buffer then stays unwritten
// even when the field cannot be read.
const Vector4 kExprZeroVector = {0.0f, 0.0f, 0.0f, 0.0f};

// Uses xyz only. The w component never takes part in lengths, projections or angles in this file.
float exprVDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A child's value, copied out so that later children (which may write registers) cannot change
// it.
Vector4 exprVValue(Cursor c, const S_EXPR_CONTEXT& x) {
    // The answer may be this local buffer, a register, a record field or a program constant.
    // Dereferencing in the return copies it before the buffer goes away. The cursor is a
    // reference, so the child's words are consumed for the caller as well.
    Vector4 buffer = {};
    return *evalVector(c, x, &buffer);
}

// Returning 'out' lets an op store and answer the buffer in one step, which is how callers
// recognise a buffer answer.
const Vector4* exprVStore(Vector4* out, const Vector4& v) {
    *out = v;
    return out;
}

// Forces the value into the caller's buffer even when the child answers an address elsewhere.
const Vector4* exprV0Copy(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    return exprVStore(out, exprVValue(c, x));
}

// The 16-byte constant at the operand word's address plus d.
const Vector4* exprV1Constant(Cursor c, const S_EXPR_CONTEXT&, Vector4*) {
    // The address has to be kept before exprTakeWord moves the cursor, because d is a signed byte
    // distance from the operand word itself. With the operand in word 1 and the data from word 2
    // on, d is 4. The data is not consumed: the cursor stops right behind the operand.
    const std::uint32_t* operand = c;
    const auto d = static_cast<std::int32_t>(exprTakeWord(c));
    return reinterpret_cast<const Vector4*>(reinterpret_cast<const std::uint8_t*>(operand) + d);
}

const Vector4* exprV2Field(Cursor c, const S_EXPR_CONTEXT& x, Vector4*) {
    const std::uint8_t* p = exprFieldAddress(x, exprTakeWord(c), sizeof(Vector4));
    // exprFieldAddress answers null for a field it rejects, for example one that runs past the
    // record or is not 4-byte aligned; such a read yields zeros.
    return p != nullptr ? reinterpret_cast<const Vector4*>(p) : &kExprZeroVector;
}

const Vector4* exprV3Normalize(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    // The length comes from xyz and w passes through unscaled: (3, 0, 4, 7) has length 5 and
    // becomes (0.6, 0, 0.8, 7). The xyz part must not have zero length.
    const float inverse = 1.0f / std::sqrt(exprVDot(v, v));
    return exprVStore(out, {v.x * inverse, v.y * inverse, v.z * inverse, v.w});
}

const Vector4* exprV4Add(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    // Each operand is read in its own statement because the program stores a before b. As
    // arguments of a single call, C++ could evaluate them in either order and swap them.
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    return exprVStore(out, {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w});
}
const Vector4* exprV5Subtract(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    return exprVStore(out, {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w});
}

// Scales w too, unlike the projections and rotations below, which carry the w of their input.
Vector4 exprVScaled(const Vector4& v, float w) { return {v.x * w, v.y * w, v.z * w, v.w * w}; }

// n, then max(n, 1) terms (X, weight): the weight inline (op 6) or a scalar node (op 7).
template <bool NodeWeights>
const Vector4* exprVWeightedSum(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const std::uint32_t n = exprTakeWord(c);
    Vector4 sum = {};
    // A count of 0 still reads one term, since the program always holds at least one; skipping it
    // would leave the cursor in front of unread words.
    for (std::uint32_t k = 0; k < (n > 1 ? n : 1); ++k) {
        const Vector4 v = exprVValue(c, x);
        // The weight follows its vector in the program, so the vector must be read first. Only the
        // chosen side of the conditional runs and moves the cursor.
        const float w = NodeWeights ? evalScalar(c, x) : exprTakeFloat(c);
        const Vector4 term = exprVScaled(v, w);
        // The first term is assigned, not added to zero, so a component of -0 stays -0. For n = 2,
        // (1, 2, 3, 4) times 2 plus (1, 1, 1, 1) times -1 gives (1, 3, 5, 7).
        if (k == 0) {
            sum = term;
        } else {
            sum = {sum.x + term.x, sum.y + term.y, sum.z + term.z, sum.w + term.w};
        }
    }
    return exprVStore(out, sum);
}

const Vector4* exprV8Scale(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    // v is already a copy, so the scalar node can run afterwards without changing it.
    return exprVStore(out, exprVScaled(v, evalScalar(c, x)));
}
const Vector4* exprV9ScaleConstant(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    return exprVStore(out, exprVScaled(v, exprTakeFloat(c)));
}

// The w of both inputs is ignored and the result's w is 0: (1, 0, 0, 5) x (0, 1, 0, 5) = (0, 0, 1,
// 0).
Vector4 exprVCross(const Vector4& a, const Vector4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

const Vector4* exprV10Cross(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    return exprVStore(out, exprVCross(a, b));
}

const Vector4* exprV11Transform(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    // evalMatrix may answer this buffer or a matrix stored elsewhere. A reference is enough here,
    // with no copy, because no other node is evaluated before the transform uses it.
    Matrix4 buffer = {};
    const Matrix4& m = *evalMatrix(c, x, &buffer);
    return exprVStore(out, m.transform(v));
}

const Vector4* exprV12Project(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    // There is no division by the length of b, so b must be a unit vector for a true projection.
    // (3, 4, 5, 9) onto (0, 1, 0) has d = 4 and gives (0, 4, 0, 9).
    const float d = exprVDot(v, b);
    return exprVStore(out, {b.x * d, b.y * d, b.z * d, v.w});
}

const Vector4* exprV13ProjectLine(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    const Vector4 p = exprVValue(c, x);
    // Measured from p, a point on the line, with b as its unit direction. For v = (3, 4, 5, 9), b
    // = (0, 1, 0) and p = (1, 1, 1), r is (2, 3, 4), d is 3 and the result is (1, 4, 1, 9).
    const Vector4 r = {v.x - p.x, v.y - p.y, v.z - p.z, 0.0f};
    const float d = exprVDot(b, r);
    return exprVStore(out, {p.x + b.x * d, p.y + b.y * d, p.z + b.z * d, v.w});
}

const Vector4* exprV14Perpendicular(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    const float d = exprVDot(v, b);
    // What remains of v once its part along the unit vector b is taken away, so the xyz of this
    // and of op 12 add up to v: (3, 0, 5) + (0, 4, 0) = (3, 4, 5).
    return exprVStore(out, {v.x - b.x * d, v.y - b.y * d, v.z - b.z * d, v.w});
}

const Vector4* exprV15ProjectPlane(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    const Vector4 p = exprVValue(c, x);
    // Here b is the unit normal of a plane through p, and d the signed distance of v from it. With
    // the same operands as in the op 13 example, r = (2, 3, 4) and d = 3, giving (3, 1, 5, 9).
    const Vector4 r = {v.x - p.x, v.y - p.y, v.z - p.z, 0.0f};
    const float d = exprVDot(b, r);
    return exprVStore(out, {p.x + r.x - b.x * d, p.y + r.y - b.y * d, p.z + r.z - b.z * d, v.w});
}

const Vector4* exprV16Product(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    return exprVStore(out, {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w});
}

// v cos + (k x v) sin + k (k . v)(1 - cos), w kept.
Vector4 exprVRotate(const Vector4& v, const Vector4& k, float cosine, float sine) {
    // The formula holds for a unit axis k. A half turn (cosine -1, sine 0) of (1, 2, 3, 7) about x
    // has d = 1 * 2 = 2, so x is -1 + 2 = 1 and the result is (1, -2, -3, 7).
    const Vector4 kv = exprVCross(k, v);
    const float d = exprVDot(k, v) * (1.0f - cosine);
    return {v.x * cosine + kv.x * sine + k.x * d, v.y * cosine + kv.y * sine + k.y * d,
            v.z * cosine + kv.z * sine + k.z * d, v.w};
}

const Vector4* exprV17Rotate(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 k = exprVValue(c, x);
    float cosine, sine;
    // Both floats may start uninitialised because every angle op writes the two of them.
    evalAngle(c, x, &cosine, &sine);
    return exprVStore(out, exprVRotate(v, k, cosine, sine));
}

const Vector4* exprV18RotateAbout(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const Vector4 v = exprVValue(c, x);
    const Vector4 k = exprVValue(c, x);
    const Vector4 p = exprVValue(c, x);
    float cosine, sine;
    evalAngle(c, x, &cosine, &sine);
    // The point is moved so that p is the origin, turned, and moved back. A quarter turn about z
    // through (1, 1, 0) takes (2, 1, 0) to (1, 0, 0), then (0, 1, 0), then (1, 2, 0).
    const Vector4 r = exprVRotate({v.x - p.x, v.y - p.y, v.z - p.z, v.w}, k, cosine, sine);
    return exprVStore(out, {p.x + r.x, p.y + r.y, p.z + r.z, v.w});
}

const Vector4* exprV19Compose(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const float vx = evalScalar(c, x);
    const float vy = evalScalar(c, x);
    const float vz = evalScalar(c, x);
    // w is not a node but a raw word behind the three scalars. A braced list is evaluated left to
    // right, and by then the scalars have already been read.
    return exprVStore(out, {vx, vy, vz, exprTakeFloat(c)});
}

const Vector4* exprV20Spherical(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    float cosA, sinA, cosB, sinB;
    evalAngle(c, x, &cosA, &sinA);
    evalAngle(c, x, &cosB, &sinB);
    const float r = evalScalar(c, x);
    // The second angle is measured from the y axis and the first turns around y, from z towards x.
    // With A = (cos 0, sin 1), B = (cos 0.6, sin 0.8) and r = 2 this is (1.6, 1.2, 0).
    return exprVStore(out, {r * sinA * sinB, r * cosB, r * cosA * sinB, exprTakeFloat(c)});
}

const Vector4* exprV21Cylindrical(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    float cosA, sinA;
    evalAngle(c, x, &cosA, &sinA);
    // The height precedes the radius in the program; swapping these two reads would exchange them.
    // With A = (cos 0.6, sin 0.8), h = 3 and r = 2 the result is (1.6, 3, 1.2).
    const float h = evalScalar(c, x);
    const float r = evalScalar(c, x);
    return exprVStore(out, {r * sinA, h, r * cosA, exprTakeFloat(c)});
}

template <bool NodeThresholds>
const Vector4* exprVSelect(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    // The branch is evaluated through its own pointer, so the lambda does not move c;
    // exprBlockSelect is left to put c behind the block. The branch gets the caller's buffer
    // directly, so whether the buffer is written depends on the branch chosen.
    return exprBlockSelect(c, x, NodeThresholds, [&x, out](const std::uint32_t* branch) {
        return evalVector(branch, x, out);
    });
}

template <int Register>
const Vector4* exprVRegister(Cursor, const S_EXPR_CONTEXT&, Vector4*) {
    // Answers the live register, not a snapshot. A statement that runs later can change what the
    // pointer shows, which is why operands go through exprVValue.
    return &g_effectExprVec[Register];
}

template <int Matrix, int Row>
const Vector4* exprVMatrixRow(Cursor, const S_EXPR_CONTEXT&, Vector4*) {
    // Rows are four consecutive floats, so row 2 starts at element 8. As with the vector
    // registers, this is the live storage.
    return reinterpret_cast<const Vector4*>(g_effectExprMat[Matrix].m + 4 * Row);
}

const Vector4* exprV36Statement(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    // The statement must run first: X may read a register that it has just set.
    execStatement(c, x);
    return evalVector(c, x, out);
}

const Vector4* exprV37SelfRelative(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    // The word is consumed before the child starts. Only the child sees the rebound context; nodes
    // after it use x again.
    const S_EXPR_CONTEXT bound = exprRebindSelfRelative(x, exprTakeWord(c));
    return evalVector(c, bound, out);
}

// The check refuses op 38: nothing here answers a call on an object the program addresses.
const Vector4* exprV38Refused(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    // Evaluated for the cursor alone; the result is dropped.
    evalReference(c, x);
    return exprVStore(out, kExprZeroVector);
}

const Vector4* exprV39Pointer(Cursor c, const S_EXPR_CONTEXT& x, Vector4* out) {
    const S_EXPR_CONTEXT bound = exprRebindPointer(x, exprTakeWord(c));
    // The child runs even when the slot is null, because that is what moves the cursor past its
    // words. Its value is then discarded and the buffer holds zeros, even for a child such as a
    // constant that never reads the record.
    const Vector4* v = evalVector(c, bound, out);
    return bound.base == nullptr ? exprVStore(out, kExprZeroVector) : v;
}

// The position in the table is the opcode, so entries must not be reordered: 24 to 27 are the
// vector registers, 28 to 31 the rows of matrix register 0 and 32 to 35 those of matrix register
// 1.
constexpr VectorOp kExprVectorOps[] = {
    exprV0Copy,
    exprV1Constant,
    exprV2Field,
    exprV3Normalize,
    exprV4Add,
    exprV5Subtract,
    exprVWeightedSum<false>,
    exprVWeightedSum<true>,
    exprV8Scale,
    exprV9ScaleConstant,
    exprV10Cross,
    exprV11Transform,
    exprV12Project,
    exprV13ProjectLine,
    exprV14Perpendicular,
    exprV15ProjectPlane,
    exprV16Product,
    exprV17Rotate,
    exprV18RotateAbout,
    exprV19Compose,
    exprV20Spherical,
    exprV21Cylindrical,
    exprVSelect<false>,
    exprVSelect<true>,
    exprVRegister<0>,
    exprVRegister<1>,
    exprVRegister<2>,
    exprVRegister<3>,
    exprVMatrixRow<0, 0>,
    exprVMatrixRow<0, 1>,
    exprVMatrixRow<0, 2>,
    exprVMatrixRow<0, 3>,
    exprVMatrixRow<1, 0>,
    exprVMatrixRow<1, 1>,
    exprVMatrixRow<1, 2>,
    exprVMatrixRow<1, 3>,
    exprV36Statement,
    exprV37SelfRelative,
    exprV38Refused,
    exprV39Pointer,
};
// Ties the table's length to the section size declared for the program format. It catches a
// missing or extra entry, not two that are swapped.
static_assert(sizeof kExprVectorOps / sizeof kExprVectorOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Vector)]);

// The cosine is stored first. Both are taken as they are, with no test that they belong to one
// angle.
void exprA0Constant(Cursor c, const S_EXPR_CONTEXT&, float* cosine, float* sine) {
    *cosine = exprTakeFloat(c);
    *sine = exprTakeFloat(c);
}

void exprA1Angle(Cursor c, const S_EXPR_CONTEXT& x, float* cosine, float* sine) {
    float angle = evalScalar(c, x);
    // Only angles beyond one full turn are reduced, so exactly 2 pi passes through. fmod keeps the
    // sign: -7 becomes about -0.717, not a positive angle.
    if (std::fabs(angle) > kFastTwoPi) angle = std::fmod(angle, kFastTwoPi);
    // fastSinCos takes the sine first, the reverse of this function's own parameters.
    fastSinCos(angle, sine, cosine);
}

void exprA2Between(Cursor c, const S_EXPR_CONTEXT& x, float* cosine, float* sine) {
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    // Dividing by the root of both squared lengths makes any non-zero lengths usable: (3, 0, 0)
    // and (1.5, 2, 0) give 4.5 / sqrt(9 * 6.25) = 0.6. The sine is taken as the positive root, so
    // the direction of the turn is not told.
    const float between = exprVDot(a, b) / std::sqrt(exprVDot(a, a) * exprVDot(b, b));
    *cosine = between;
    *sine = std::sqrt(1.0f - between * between);
}

void exprA3BetweenUnit(Cursor c, const S_EXPR_CONTEXT& x, float* cosine, float* sine) {
    const Vector4 a = exprVValue(c, x);
    const Vector4 b = exprVValue(c, x);
    // Skips the division of op 2, so both vectors must already have unit length; otherwise this is
    // not a cosine.
    const float between = exprVDot(a, b);
    *cosine = between;
    *sine = std::sqrt(1.0f - between * between);
}

// Indexed by opcode, like the vector table.
constexpr AngleOp kExprAngleOps[] = {exprA0Constant, exprA1Angle, exprA2Between, exprA3BetweenUnit};
static_assert(sizeof kExprAngleOps / sizeof kExprAngleOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Angle)]);

}  // namespace

// Callers must read the result through the returned pointer: 'out' is only written by some nodes
// and may keep its old contents. The pointer can also refer to the program or a register, so it
// lives no longer than they do.
const Vector4* evalVector(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context,
                          Vector4* out) {
    // The word indexes the table without a range test, so it must be below 40. Programs are
    // expected to have passed checkEffectProgram before they are evaluated.
    const std::uint32_t op = *cursor++;
    return kExprVectorOps[op](cursor, context, out);
}

void evalAngle(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context, float* cosine,
               float* sine) {
    // The same precondition holds here with the angle table's 4 entries.
    const std::uint32_t op = *cursor++;
    kExprAngleOps[op](cursor, context, cosine, sine);
}

}  // namespace mgfx
