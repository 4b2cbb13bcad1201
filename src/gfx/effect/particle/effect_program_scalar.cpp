// The scalar section of the expression evaluator.
#include <cmath>
#include <cstdint>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_detail.h"
#include "gfx/effect/particle/effect_random.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace {

using namespace effect_program_detail;
using Cursor = const std::uint32_t*&;
using ScalarOp = float (*)(Cursor, const S_EXPR_CONTEXT&);

// Evaluates scalar expressions stored as a stream of 32-bit words. evalScalar takes the opcode
// word and calls the handler at that index in kExprScalarOps; the handler reads its literals and
// evaluates its child nodes by calling back into the evaluators. They share one cursor by
// reference, so a handler has to leave it just behind its own operands on every path, or its
// parent reads the next operand from the wrong word. The context goes down to the children
// unchanged except in the ops that bind another record or a local array. Random draws and register
// writes are side effects, so the order of evaluation is part of the result.
float exprS0Constant(Cursor c, const S_EXPR_CONTEXT&) { return exprTakeFloat(c); }
// A read that does not fit inside the context gives 0, so a program can run against a shorter
// record than it was written for.
float exprS1Field(Cursor c, const S_EXPR_CONTEXT& x) { return exprFieldFloat(x, exprTakeWord(c)); }

float exprS2Random(Cursor c, const S_EXPR_CONTEXT&) {
    const float a = exprTakeFloat(c);
    const float b = exprTakeFloat(c);
    // The draw happens even when b is 0, which keeps the random sequence independent of the data.
    // The result is centred on a: u = 0 gives a - b, u = 0.5 gives a and u = 1 gives a + b.
    const float u = effectRandomUnit();
    return a + (2.0f * u - 1.0f) * b;
}

// Opcodes 3 and 4 share this body and differ in the sum they are instantiated with.
template <float (*Sum)(float, std::int32_t)>
float exprSNoise(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    const float k = exprTakeFloat(c);
    std::int32_t n = static_cast<std::int32_t>(exprTakeWord(c));
    // The count comes from the program, so a value such as 0x7FFFFFFF is cut to the limit before
    // it can drive a loop.
    if (n > kExprMaxTerms) n = kExprMaxTerms;
    return Sum(k * v, n);
}

// Y reads X as the float at offset 0 of a 4-byte cell.
float exprS5Cell(Cursor c, const S_EXPR_CONTEXT& x) {
    const float cell = evalScalar(c, x);
    // The context points at a local, so it is good for this call alone. X was evaluated against
    // the outer record, but Y sees just these 4 bytes, and with no follow function a pointer op
    // inside Y gives 0.
    const S_EXPR_CONTEXT bound{reinterpret_cast<const std::uint8_t*>(&cell), 4, nullptr};
    return evalScalar(c, bound);
}

// Y reads argument k at offset 4k of a 32-byte array (at most 8 arguments, unused ones 0).
float exprS6Arguments(Cursor c, const S_EXPR_CONTEXT& x) {
    const std::uint32_t n = exprTakeWord(c);
    // Zeroed first, so that Y can read a cell whose argument was not supplied: with one argument,
    // offset 28 reads 0.
    float cells[8] = {};
    for (std::uint32_t k = 0; k < n; ++k) cells[k] = evalScalar(c, x);
    // The size covers the whole array whatever n was. The arguments themselves were evaluated
    // against the outer context, so they cannot read one another through it.
    const S_EXPR_CONTEXT bound{reinterpret_cast<const std::uint8_t*>(cells), sizeof cells, nullptr};
    return evalScalar(c, bound);
}

float exprS7Negate(Cursor c, const S_EXPR_CONTEXT& x) { return -evalScalar(c, x); }

// One remainder into [0, |period|); a zero or non-finite period, or a non-finite value, gives 0.
float exprWrap(float value, float period) {
    // The sign of the period is dropped: 5 wrapped by -2 is 1, the same as by 2.
    const float p = std::fabs(period);
    // Written as !(p > 0) so that a NaN period is caught too; p <= 0 would be false for NaN and
    // let it through.
    if (!(p > 0.0f) || !std::isfinite(p) || !std::isfinite(value)) return 0.0f;
    float r = std::fmod(value, p);
    // fmod keeps the sign of the value, so -0.5 by 2 leaves -0.5, and one added period brings it
    // to 1.5.
    if (r < 0.0f) r += p;
    // A tiny negative remainder can round up to the period itself; -0 becomes 0.
    if (r >= p || r == 0.0f) return 0.0f;
    return r;
}

float exprS8Wrap(Cursor c, const S_EXPR_CONTEXT& x) {
    // Read into a local first. C++ does not fix the order of function arguments, so two
    // evaluations inside one call could take the operands from the stream in either order.
    const float v = evalScalar(c, x);
    return exprWrap(v, evalScalar(c, x));
}
float exprS9WrapConstant(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    return exprWrap(v, exprTakeFloat(c));
}

float exprS10Add(Cursor c, const S_EXPR_CONTEXT& x) {
    // The same holds for the operators below: the left operand is finished in its own statement
    // before the right one moves the cursor.
    const float a = evalScalar(c, x);
    return a + evalScalar(c, x);
}
float exprS11AddConstant(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    return a + exprTakeFloat(c);
}
float exprS12Subtract(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    return a - evalScalar(c, x);
}
float exprS13Multiply(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    return a * evalScalar(c, x);
}
float exprS14MultiplyConstant(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    return a * exprTakeFloat(c);
}
float exprS15Divide(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    const float b = evalScalar(c, x);
    // The comparison is true for -0 as well, so both zeros divide by the same tiny positive
    // number. 0 / 0 then gives 0 instead of NaN, and 3 / 0 is about 2.55e38 and still finite,
    // though a numerator of 5 overflows to infinity.
    return a / (b == 0.0f ? 1.1754944e-38f : b);
}

// n, then max(n, 1) scalars.
float exprS16Sum(Cursor c, const S_EXPR_CONTEXT& x) {
    const std::uint32_t n = exprTakeWord(c);
    // The first scalar is read outside the loop because the stream holds one even for n = 0: that
    // count with a child of 5 gives 5.
    float sum = evalScalar(c, x);
    for (std::uint32_t k = 1; k < n; ++k) sum += evalScalar(c, x);
    return sum;
}
float exprS17Product(Cursor c, const S_EXPR_CONTEXT& x) {
    const std::uint32_t n = exprTakeWord(c);
    // Starts from the first factor for the same reason, so n = 0 and n = 1 both return it
    // unchanged.
    float product = evalScalar(c, x);
    for (std::uint32_t k = 1; k < n; ++k) product *= evalScalar(c, x);
    return product;
}

float exprS18Square(Cursor c, const S_EXPR_CONTEXT& x) {
    // The child is evaluated once and its value reused. Evaluating it twice would need a second
    // copy in the stream and would draw twice from a random child.
    const float v = evalScalar(c, x);
    return v * v;
}
float exprS19Cube(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    return v * v * v;
}

// n, X, then max(n, 1) coefficients; the powers of X are taken four at a time.
float exprS20Polynomial(Cursor c, const S_EXPR_CONTEXT& x) {
    const std::uint32_t n = exprTakeWord(c);
    const float v = evalScalar(c, x);
    // The coefficients are read through this pointer while the cursor moves past them at once, so
    // the early return below leaves it in the right place.
    const std::uint32_t* coefficient = c;
    c += n > 1 ? n : 1;
    float sum = exprWordFloat(coefficient[0]);
    if (n <= 1) return sum;
    const float v2 = v * v;
    const float v3 = v2 * v;
    const float v4 = v2 * v2;
    float power = 1.0f;
    std::uint32_t k = 1;
    // The condition asks for four more coefficients. With n = 6, X = 2 and coefficients 1 to 6,
    // one pass adds 4 + 12 + 32 + 80 to the leading 1, giving 129, and power becomes 16.
    for (; k + 3 < n; k += 4) {
        sum += exprWordFloat(coefficient[k]) * (power * v) +
               exprWordFloat(coefficient[k + 1]) * (power * v2) +
               exprWordFloat(coefficient[k + 2]) * (power * v3) +
               exprWordFloat(coefficient[k + 3]) * (power * v4);
        power *= v4;
    }
    // Takes the up to three coefficients that did not fill a group. In the same example p starts
    // at 16 * 2 = 32, and 6 * 32 brings the sum to 321.
    for (float p = power * v; k < n; ++k, p *= v) sum += exprWordFloat(coefficient[k]) * p;
    return sum;
}

// A negative operand gives NaN, which goes on to the parent node as it is.
float exprS21Sqrt(Cursor c, const S_EXPR_CONTEXT& x) { return std::sqrt(evalScalar(c, x)); }
float exprS22Sin(Cursor c, const S_EXPR_CONTEXT& x) { return fastSin(evalScalar(c, x)); }
float exprS23Cos(Cursor c, const S_EXPR_CONTEXT& x) { return fastCos(evalScalar(c, x)); }
float exprS24Tan(Cursor c, const S_EXPR_CONTEXT& x) { return std::tan(evalScalar(c, x)); }
float exprS25Exp(Cursor c, const S_EXPR_CONTEXT& x) { return std::exp(evalScalar(c, x)); }
float exprS26Log(Cursor c, const S_EXPR_CONTEXT& x) { return std::log(evalScalar(c, x)); }

// X, L, then a body of L words evaluated unless X < 0.
float exprS27Conditional(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    const std::uint32_t length = exprTakeWord(c);
    const std::uint32_t* body = c;
    // The outer cursor skips the body before the test, so it ends in the same place whether or not
    // the body runs. The body is walked with a cursor of its own.
    c += length;
    // -0 and NaN are not below 0, so both run the body. A skipped body makes no random draws and
    // sets no registers.
    if (v < 0.0f) return 0.0f;
    return evalScalar(body, x);
}

// The flag tells the block walker whether thresholds are plain floats or nodes to evaluate. The
// lambda receives the branch pointer by value, so running a branch does not move the outer cursor.
template <bool NodeThresholds>
float exprSSelect(Cursor c, const S_EXPR_CONTEXT& x) {
    return exprBlockSelect(c, x, NodeThresholds,
                           [&x](const std::uint32_t* branch) { return evalScalar(branch, x); });
}

// X, n, then n knots (x, y).
float exprS30Linear(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    const std::uint32_t n = exprTakeWord(c);
    const std::uint32_t* knot = c;
    // The product is formed in 64 bits because 2 * n could wrap in 32. The cursor moves here,
    // ahead of the returns below.
    c += 2 * std::uint64_t{n};
    if (n == 0) return 0.0f;
    // Before the first knot the curve is flat at that knot's y.
    if (v <= exprWordFloat(knot[0])) return exprWordFloat(knot[1]);
    for (std::uint32_t k = 1; k < n; ++k) {
        const float xk = exprWordFloat(knot[2 * k]);
        // Reaching this test means v is not below the previous knot, so a match implies xk > x0
        // and two knots with the same x cannot cause a division by zero. With knots (0, 1), (2,
        // 5), (4, 4) and v = 3, the second segment gives (4 - 5) * 1 / 2 + 5 = 4.5.
        if (v < xk) {
            const float x0 = exprWordFloat(knot[2 * k - 2]);
            const float y0 = exprWordFloat(knot[2 * k - 1]);
            const float y1 = exprWordFloat(knot[2 * k + 1]);
            return (y1 - y0) * (v - x0) / (xk - x0) + y0;
        }
    }
    // At or past the last knot the curve is flat at its y. A NaN input also ends here, since the
    // comparisons above are false for it.
    return exprWordFloat(knot[2 * n - 1]);
}

// X, n, x0, n segments (end, c0, c1, c2, c3), tail.
float exprS31Cubic(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    const std::uint32_t n = exprTakeWord(c);
    float start = exprTakeFloat(c);
    const std::uint32_t* segment = c;
    c += 5 * std::uint64_t{n};
    // The tail lies behind the segments and is read before any return, which also puts the cursor
    // at the end of the node.
    const float tail = exprTakeFloat(c);
    if (n == 0) return tail;
    // Before x0 the answer is the first segment's c0, which is its value at t = 0, so the curve
    // does not jump at x0.
    if (v < start) return exprWordFloat(segment[1]);
    for (std::uint32_t k = 0; k < n; ++k, segment += 5) {
        const float end = exprWordFloat(segment[0]);
        // The polynomial runs on the distance from the segment's own start. With x0 = 1 and
        // segments (2, 1, 1, 0, 0) and (4, 10, 0, 1, 1), v = 3 lies in the second at t = 1 and
        // gives 10 + 0 + 1 + 1 = 12. The end itself belongs to the next segment or to the tail.
        if (end > v) {
            const float t = v - start;
            return exprWordFloat(segment[1]) + exprWordFloat(segment[2]) * t +
                   exprWordFloat(segment[3]) * t * t + exprWordFloat(segment[4]) * t * t * t;
        }
        // A segment stores its end alone, so its start has to be carried over from the one before.
        start = end;
    }
    return tail;
}

float exprS32Fields3(Cursor c, const S_EXPR_CONTEXT& x) {
    float f[3];
    for (float& v : f) v = exprFieldFloat(x, exprTakeWord(c));
    // The second field comes first in the product. Float multiplication rounds at each step, so
    // reordering the factors here or in the two ops below can change the last bits. A zero divisor
    // is not replaced as it is in op 15.
    return f[1] * f[0] / f[2];
}
float exprS33Fields5(Cursor c, const S_EXPR_CONTEXT& x) {
    float f[5];
    for (float& v : f) v = exprFieldFloat(x, exprTakeWord(c));
    return f[1] * f[0] * f[2] / (f[4] * f[3]);
}
float exprS34Fields7(Cursor c, const S_EXPR_CONTEXT& x) {
    float f[7];
    for (float& v : f) v = exprFieldFloat(x, exprTakeWord(c));
    return f[1] * f[0] * f[2] * f[3] / (f[5] * f[4] * f[6]);
}

float exprS35Max(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    const float b = evalScalar(c, x);
    // When either operand is NaN the comparison is false and a is returned, so the operands are
    // not interchangeable. The minimum ops below work the same way.
    return a < b ? b : a;
}
float exprS36MaxConstant(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    const float b = exprTakeFloat(c);
    return a < b ? b : a;
}
float exprS37Min(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    const float b = evalScalar(c, x);
    return b < a ? b : a;
}
float exprS38MinConstant(Cursor c, const S_EXPR_CONTEXT& x) {
    const float a = evalScalar(c, x);
    const float b = exprTakeFloat(c);
    return b < a ? b : a;
}

// w takes no part, so a vector's fourth component cannot affect a length, dot product or distance.
float exprDot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float exprS39Length(Cursor c, const S_EXPR_CONTEXT& x) {
    Vector4 buffer = {};
    // The answer may be the local buffer or storage elsewhere, so the returned pointer has to be
    // used and not the buffer.
    const Vector4& v = *evalVector(c, x, &buffer);
    return std::sqrt(exprDot3(v, v));
}
float exprS40LengthSquared(Cursor c, const S_EXPR_CONTEXT& x) {
    Vector4 buffer = {};
    const Vector4& v = *evalVector(c, x, &buffer);
    return exprDot3(v, v);
}
float exprS41Dot(Cursor c, const S_EXPR_CONTEXT& x) {
    Vector4 a = {}, b = {};
    // Copied by value, because the answer may point at a register and evaluating the second
    // operand may run a statement that overwrites it. The second can stay a reference, since
    // nothing is evaluated after it.
    const Vector4 va = *evalVector(c, x, &a);
    const Vector4& vb = *evalVector(c, x, &b);
    return exprDot3(va, vb);
}
// Serves directly as opcode 43 and lends its result to opcode 42. For (1, 2, 3) and (4, 6, 3) the
// difference is (-3, -4, 0), giving 25 here and 5 after the root.
float exprDistanceSquared(Cursor c, const S_EXPR_CONTEXT& x) {
    Vector4 a = {}, b = {};
    const Vector4 va = *evalVector(c, x, &a);
    const Vector4& vb = *evalVector(c, x, &b);
    const Vector4 d{va.x - vb.x, va.y - vb.y, va.z - vb.z, 0.0f};
    return exprDot3(d, d);
}
float exprS42Distance(Cursor c, const S_EXPR_CONTEXT& x) {
    return std::sqrt(exprDistanceSquared(c, x));
}

float exprS44Statement(Cursor c, const S_EXPR_CONTEXT& x) {
    // The statement has to run first, since X may read the register it sets.
    execStatement(c, x);
    return evalScalar(c, x);
}
float exprS45SelfRelative(Cursor c, const S_EXPR_CONTEXT& x) {
    // A target outside the record gives an empty context, under which field reads are 0. The
    // child's value is still returned, so a constant child keeps its value, unlike under op 47.
    const S_EXPR_CONTEXT bound = exprRebindSelfRelative(x, exprTakeWord(c));
    return evalScalar(c, bound);
}

// X, k, n (at least 1), a, b: b cos + a sin over n terms of halving amplitude and doubling angle.
float exprS46Waves(Cursor c, const S_EXPR_CONTEXT& x) {
    const float v = evalScalar(c, x);
    const float k = exprTakeFloat(c);
    std::int32_t n = static_cast<std::int32_t>(exprTakeWord(c));
    const float a = exprTakeFloat(c);
    const float b = exprTakeFloat(c);
    // Bounds the loop in the same way as for noise. The first term is computed before the loop, so
    // a count below 1 still yields it.
    if (n > kExprMaxTerms) n = kExprMaxTerms;
    float sine, cosine;
    // The one trigonometric call; later angles come from the double-angle identities.
    fastSinCos(k * v, &sine, &cosine);
    float sum = b * cosine + a * sine;
    float amplitude = 1.0f;
    for (std::int32_t term = 1; term < n; ++term) {
        amplitude *= 0.5f;
        // The sine is doubled before the cosine is overwritten, because it needs the cosine of the
        // old angle.
        const float nextSine = 2.0f * sine * cosine;
        cosine = 2.0f * cosine * cosine - 1.0f;
        sine = nextSine;
        // At X = 0 with a = 2, b = 3 and n = 3, the terms are 3, 1.5 and 0.75, which add up to
        // 5.25.
        sum += amplitude * (b * cosine + a * sine);
    }
    return sum;
}

// A slot the owner does not answer gives 0; the child is still walked (against no record) so
// that the cursor and the random sequence move as they would with a record.
float exprS47Pointer(Cursor c, const S_EXPR_CONTEXT& x) {
    const S_EXPR_CONTEXT bound = exprRebindPointer(x, exprTakeWord(c));
    const float v = evalScalar(c, bound);
    // Tests the base and not the value, because a constant child gives its number even with no
    // record: a child of 9 under a null slot still has to yield 0.
    return bound.base == nullptr ? 0.0f : v;
}

// The position in this array is the opcode, so an entry moved or inserted in the middle changes
// the meaning of existing programs.
constexpr ScalarOp kExprScalarOps[] = {
    exprS0Constant,
    exprS1Field,
    exprS2Random,
    exprSNoise<valueNoiseSum>,
    exprSNoise<valueNoiseSumSigned>,
    exprS5Cell,
    exprS6Arguments,
    exprS7Negate,
    exprS8Wrap,
    exprS9WrapConstant,
    exprS10Add,
    exprS11AddConstant,
    exprS12Subtract,
    exprS13Multiply,
    exprS14MultiplyConstant,
    exprS15Divide,
    exprS16Sum,
    exprS17Product,
    exprS18Square,
    exprS19Cube,
    exprS20Polynomial,
    exprS21Sqrt,
    exprS22Sin,
    exprS23Cos,
    exprS24Tan,
    exprS25Exp,
    exprS26Log,
    exprS27Conditional,
    exprSSelect<false>,
    exprSSelect<true>,
    exprS30Linear,
    exprS31Cubic,
    exprS32Fields3,
    exprS33Fields5,
    exprS34Fields7,
    exprS35Max,
    exprS36MaxConstant,
    exprS37Min,
    exprS38MinConstant,
    exprS39Length,
    exprS40LengthSquared,
    exprS41Dot,
    exprS42Distance,
    exprDistanceSquared,
    exprS44Statement,
    exprS45SelfRelative,
    exprS46Waves,
    exprS47Pointer,
};
// Catches a missing or extra entry at compile time. It compares the count alone and would not
// notice two entries swapped.
static_assert(sizeof kExprScalarOps / sizeof kExprScalarOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Scalar)]);

}  // namespace

float evalScalar(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context) {
    // The opcode word is consumed here, so a handler starts with the cursor on its first operand.
    const std::uint32_t op = *cursor++;
    return kExprScalarOps[op](cursor, context);
}

}  // namespace mgfx
