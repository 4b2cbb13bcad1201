// The matrix, statement and reference sections of the expression evaluator.
#include <cstdint>
#include <cstring>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_detail.h"
#include "gfx/effect/particle/effect_transform.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

namespace {

using namespace effect_program_detail;
using Cursor = const std::uint32_t*&;
using MatrixOp = const Matrix4* (*)(Cursor, const S_EXPR_CONTEXT&, Matrix4*);
using StatementOp = void (*)(Cursor, const S_EXPR_CONTEXT&);
using ReferenceOp = std::uintptr_t (*)(Cursor, const S_EXPR_CONTEXT&);

// Shared answer for a matrix that cannot be read. Handlers give out its address, so callers must
// treat any result as read-only.
const Matrix4 kExprZeroMatrix = {};

// Evaluates a matrix child and copies the result out. The child may answer with a register, a
// constant in the program or a context field instead of the buffer, and a copy stays the same
// whatever the next child does.
Matrix4 exprMValue(Cursor c, const S_EXPR_CONTEXT& x) {
    Matrix4 buffer = {};
    return *evalMatrix(c, x, &buffer);
}

// The vector counterpart, needed for the same reason: the answer may lie outside the local buffer.
Vector4 exprMVector(Cursor c, const S_EXPR_CONTEXT& x) {
    Vector4 buffer = {};
    return *evalVector(c, x, &buffer);
}

const Matrix4* exprMStore(Matrix4* out, const Matrix4& m) {
    *out = m;
    return out;
}

// Makes sure the result lies in 'out', where other ops may answer with an address elsewhere. When
// the child already wrote to 'out', nothing is copied.
const Matrix4* exprM0Copy(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    const Matrix4* m = evalMatrix(c, x, out);
    return m == out ? out : exprMStore(out, *m);
}

// The 64-byte constant at the operand word's address plus d.
const Matrix4* exprM1Constant(Cursor c, const S_EXPR_CONTEXT&, Matrix4*) {
    // Kept before exprTakeWord moves the cursor, because d counts from the operand word itself: d
    // = 4 means the word right after it. The matrix is read in place, so the target must be
    // word-aligned and inside the program.
    const std::uint32_t* operand = c;
    const auto d = static_cast<std::int32_t>(exprTakeWord(c));
    return reinterpret_cast<const Matrix4*>(reinterpret_cast<const std::uint8_t*>(operand) + d);
}

// Answers with an address inside the context, so the result lives only as long as the context's
// bytes. A field that is outside or misaligned gives the zero matrix, not the identity, and the
// cursor passes the operand either way.
const Matrix4* exprM2Field(Cursor c, const S_EXPR_CONTEXT& x, Matrix4*) {
    const std::uint8_t* p = exprFieldAddress(x, exprTakeWord(c), sizeof(Matrix4));
    return p != nullptr ? reinterpret_cast<const Matrix4*>(p) : &kExprZeroMatrix;
}

const Matrix4* exprM3Identity(Cursor, const S_EXPR_CONTEXT&, Matrix4* out) {
    return exprMStore(out, Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}});
}

const Matrix4* exprM4Multiply(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    // The children are read in separate statements because both move the same cursor, and C++ does
    // not fix the order in which call arguments are evaluated.
    const Matrix4 a = exprMValue(c, x);
    const Matrix4 b = exprMValue(c, x);
    multiplyMatrix(out->m, a.m, b.m);
    return out;
}

// A x diag(S): column k of every row times S's component k.
const Matrix4* exprM5ScaleColumns(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    Matrix4 a = exprMValue(c, x);
    const Vector4 s = exprMVector(c, x);
    for (int row = 0; row < 4; ++row) {
        // All four components count: a row (1, 2, 3, 4) with S = (2, 3, 4, 1) becomes (2, 6, 12,
        // 4).
        for (int k = 0; k < 4; ++k) a(row, k) *= s.data()[k];
    }
    return exprMStore(out, a);
}

// An angle node's rotation about axis K.
Matrix4 exprMAxisRotation(Cursor c, const S_EXPR_CONTEXT& x) {
    const Vector4 k = exprMVector(c, x);
    float cosine, sine;
    // evalAngle writes the cosine first, while axisRotationMatrix takes the sine first; swapping
    // them would still compile.
    evalAngle(c, x, &cosine, &sine);
    Matrix4 r;
    axisRotationMatrix(r.m, k.data(), sine, cosine);
    return r;
}

const Matrix4* exprM6Rotate(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    const Matrix4 a = exprMValue(c, x);
    const Matrix4 r = exprMAxisRotation(c, x);
    multiplyMatrix(out->m, a.m, r.m);
    return out;
}

// Equals A times an identity matrix whose last row holds t. A row (0, 0, 0, 1) with t = (5, 6, 7)
// becomes (5, 6, 7, 1), and a row with 0 in column 3 stays as it is. The fourth component of t is
// not used.
const Matrix4* exprM7Translate(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    Matrix4 a = exprMValue(c, x);
    const Vector4 t = exprMVector(c, x);
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 3; ++k) a(row, k) += a(row, 3) * t.data()[k];
    }
    return exprMStore(out, a);
}

// Built from the vector alone; unlike op 5 it has no matrix child.
const Matrix4* exprM8Scale(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    const Vector4 s = exprMVector(c, x);
    matrix4Scale(out->m, s.data());
    return out;
}

const Matrix4* exprM9Rotation(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    return exprMStore(out, exprMAxisRotation(c, x));
}

// A singular A leaves the buffer as the caller gave it.
const Matrix4* exprM10Inverse(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    const Matrix4 a = exprMValue(c, x);
    // What a singular A leaves behind thus depends on the caller: zeros when called directly by
    // exprMValue, the register's previous value when called directly by exprTMatrix.
    invertAffine(out->m, a.m);
    return out;
}

const Matrix4* exprM11Transpose(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    // The copy is needed because the child can answer with 'out' itself, as when a statement
    // stores the transpose of a register into that same register. Without it, element (0, 1) would
    // be overwritten before (1, 0) reads it.
    const Matrix4 a = exprMValue(c, x);
    for (int row = 0; row < 4; ++row) {
        for (int k = 0; k < 4; ++k) (*out)(row, k) = a(k, row);
    }
    return out;
}

// Each row node gets its row of the buffer; what it answers elsewhere is not copied in.
const Matrix4* exprM12Rows(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    for (int row = 0; row < 4; ++row)
        evalVector(c, x, reinterpret_cast<Vector4*>(out->m + 4 * row));
    return out;
}

template <bool NodeThresholds>
const Matrix4* exprMSelect(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    // The first threshold greater than X wins, so an equal one is passed over: with thresholds 1
    // and 2, X = 1 takes the second branch and X = 2 the default.
    return exprBlockSelect(c, x, NodeThresholds, [&x, out](const std::uint32_t* branch) {
        return evalMatrix(branch, x, out);
    });
}

template <int Register>
const Matrix4* exprMRegister(Cursor, const S_EXPR_CONTEXT&, Matrix4*) {
    // Gives the register's address, not a copy, so a later statement that writes the register also
    // changes what the caller sees.
    return &g_effectExprMat[Register];
}

const Matrix4* exprM17Statement(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    // Has to run first: its words precede the matrix child, and that child may read the register
    // it sets.
    execStatement(c, x);
    return evalMatrix(c, x, out);
}

const Matrix4* exprM18SelfRelative(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    // The new context holds for the child only. After a failed rebind the child still runs, on an
    // empty context, so an identity child still gives the identity.
    const S_EXPR_CONTEXT bound = exprRebindSelfRelative(x, exprTakeWord(c));
    return evalMatrix(c, bound, out);
}

const Matrix4* exprM19Pointer(Cursor c, const S_EXPR_CONTEXT& x, Matrix4* out) {
    const S_EXPR_CONTEXT bound = exprRebindPointer(x, exprTakeWord(c));
    // The child is evaluated even without a target, because only that moves the cursor past its
    // words. Its result is then replaced by zeros, so here an identity child gives the zero
    // matrix, unlike in op 18.
    const Matrix4* m = evalMatrix(c, bound, out);
    return bound.base == nullptr ? exprMStore(out, kExprZeroMatrix) : m;
}

// The position is the opcode, so reordering entries changes the meaning of existing programs. The
// assertion below catches a wrong count but not a wrong order.
constexpr MatrixOp kExprMatrixOps[] = {
    exprM0Copy,         exprM1Constant,   exprM2Field,      exprM3Identity,      exprM4Multiply,
    exprM5ScaleColumns, exprM6Rotate,     exprM7Translate,  exprM8Scale,         exprM9Rotation,
    exprM10Inverse,     exprM11Transpose, exprM12Rows,      exprMSelect<false>,  exprMSelect<true>,
    exprMRegister<0>,   exprMRegister<1>, exprM17Statement, exprM18SelfRelative, exprM19Pointer,
};
static_assert(sizeof kExprMatrixOps / sizeof kExprMatrixOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Matrix)]);

// The node writes the register itself; a result that lies elsewhere is not copied.
template <int Register>
void exprTVector(Cursor c, const S_EXPR_CONTEXT& x) {
    evalVector(c, x, &g_effectExprVec[Register]);
}
template <int Register>
void exprTMatrix(Cursor c, const S_EXPR_CONTEXT& x) {
    // Op 0 as the child forces the store, since exprM0Copy writes any result into 'out', which is
    // the register here.
    evalMatrix(c, x, &g_effectExprMat[Register]);
}

// Opcodes 0 to 3 set the vector registers, 4 and 5 the matrix registers 0 and 1.
constexpr StatementOp kExprStatementOps[] = {exprTVector<0>, exprTVector<1>, exprTVector<2>,
                                             exprTVector<3>, exprTMatrix<0>, exprTMatrix<1>};
static_assert(sizeof kExprStatementOps / sizeof kExprStatementOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Statement)]);

std::uintptr_t exprR0Field(Cursor c, const S_EXPR_CONTEXT& x) {
    return exprFieldWord(x, exprTakeWord(c));
}

// The context's address plus i (0 without a record).
std::uintptr_t exprR1Address(Cursor c, const S_EXPR_CONTEXT& x) {
    // The offset is signed and is widened through intptr_t, so -4 steps back four bytes on a
    // 64-bit platform too. The word is taken before the null test to keep the cursor right when
    // there is no record.
    const auto i = static_cast<std::int32_t>(exprTakeWord(c));
    if (x.base == nullptr) return 0;
    return reinterpret_cast<std::uintptr_t>(x.base) + static_cast<std::uintptr_t>(std::intptr_t{i});
}

std::uintptr_t exprR2SelfRelative(Cursor c, const S_EXPR_CONTEXT& x) {
    const S_EXPR_CONTEXT bound = exprRebindSelfRelative(x, exprTakeWord(c));
    return evalReference(c, bound);
}

std::uintptr_t exprR3Pointer(Cursor c, const S_EXPR_CONTEXT& x) {
    const S_EXPR_CONTEXT bound = exprRebindPointer(x, exprTakeWord(c));
    // Evaluated before the test on the base so that the cursor ends past the child in both cases.
    const std::uintptr_t r = evalReference(c, bound);
    return bound.base == nullptr ? 0 : r;
}

// The target of the self-relative offset at i, when it lies inside the context; else 0.
std::uintptr_t exprR4Target(Cursor c, const S_EXPR_CONTEXT& x) {
    // An offset of 24 stored at byte 8 leads to byte 32 of the context. A failed rebind has a null
    // base, which becomes 0.
    const S_EXPR_CONTEXT target = exprRebindSelfRelative(x, exprTakeWord(c));
    return reinterpret_cast<std::uintptr_t>(target.base);
}

constexpr ReferenceOp kExprReferenceOps[] = {exprR0Field, exprR1Address, exprR2SelfRelative,
                                             exprR3Pointer, exprR4Target};
static_assert(sizeof kExprReferenceOps / sizeof kExprReferenceOps[0] ==
              kEffectExprSectionSizes[static_cast<int>(EffectExprSection::Reference)]);

}  // namespace

// The opcode indexes the table without a range test, so the program must have passed the check for
// this section. Callers must use the returned pointer, since 'out' may not have been written. The
// cursor ends past the node.
const Matrix4* evalMatrix(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context,
                          Matrix4* out) {
    const std::uint32_t op = *cursor++;
    return kExprMatrixOps[op](cursor, context, out);
}

// Gives no result; its effect is on the registers that later nodes read.
void execStatement(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context) {
    const std::uint32_t op = *cursor++;
    kExprStatementOps[op](cursor, context);
}

std::uintptr_t evalReference(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context) {
    const std::uint32_t op = *cursor++;
    return kExprReferenceOps[op](cursor, context);
}

}  // namespace mgfx
