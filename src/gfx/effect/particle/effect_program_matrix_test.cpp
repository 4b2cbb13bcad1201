// The matrix, statement and reference sections: every opcode against the table record, the
// buffer rules, matrix op 12's rows and the registers across programs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_test_support.h"
#include "gfx/model/gfx_math.h"

namespace effect_program_matrix_test {

using namespace effect_program_test;
using namespace z64test;
using V = ExprVector;
using M = ExprMatrix;
using T = ExprStatement;
using R = ExprReference;

// Builds small expression trees, runs them against one shared table record and compares the
// answers exactly. matrixCases pairs a tree with its wanted matrix and with the place the answer
// should live: the buffer the runner passes in, or storage such as the program, the record or a
// register. The vector and matrix registers are process-wide globals, so the table test refills
// them before a case runs, and the statement test depends on the order of its steps because later
// checks read what earlier statements left. The reference test compares plain integers, which are
// either a field's value or an address derived from the context's base.
ExprNode c(float v) { return exprConst(v); }
ExprNode m(M op, std::vector<ExprArg> args = {}) { return exprMatrix(op, std::move(args)); }
ExprNode vc(float x, float y, float z, float w) { return exprVectorConst(x, y, z, w); }
ExprNode angle(float cosine, float sine) {
    return exprAngle(ExprAngle::Constant, {exprFloat(cosine), exprFloat(sine)});
}
std::vector<float> floats(const Matrix4& a) { return std::vector<float>(a.m, a.m + 16); }

const Matrix4 kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const Matrix4 kCounting = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}};
// A quarter turn about z: x goes to y.
const Matrix4 kQuarterZ = {{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

// Element i of register k is 100(k + 1) + i, so M0 holds 100 to 115 and M1 holds 200 to 215. No
// two elements are alike, which makes a read of the wrong register or a swapped element show up as
// a different number.
Matrix4 registerMatrix(int k) {
    Matrix4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = 100.0f * static_cast<float>(k + 1) + static_cast<float>(i);
    return r;
}
void setRegisters() {
    for (int k = 0; k < 4; ++k) mgfx::g_effectExprVec[k] = {0.5f, 1.5f, 2.5f, 3.5f};
    mgfx::g_effectExprMat[0] = registerMatrix(0);
    mgfx::g_effectExprMat[1] = registerMatrix(1);
}

// Tells whether the evaluator's answer is the caller's buffer or a pointer to something that
// already existed. Callers that want the result in a given place depend on this difference, as the
// statement test shows.
enum class Answer { Buffer, Elsewhere };

struct MatrixCase {
    const char* name;
    ExprNode node;
    Matrix4 want;
    Answer answer;
};

std::vector<MatrixCase> matrixCases() {
    const ExprNode field = m(M::Field, {exprWord(kMatrix)});
    const ExprNode counting = exprMatrixConst(floats(kCounting));
    // The pattern that the buffer holds before a run. It is the wanted value wherever an op
    // answers with the buffer but leaves elements unwritten, as the inverse of a singular matrix
    // does.
    const Matrix4 fill = filledMatrix();
    Matrix4 rows = fill;
    // Op 12 hands one row of the buffer to each child. Child 0 is a copy and fills row 0 with 1 to
    // 4, while child 1 is a constant and child 3 a register; both answer elsewhere, so rows 1 and
    // 3 keep the fill.
    for (int i = 0; i < 4; ++i) rows.m[i] = static_cast<float>(i + 1);
    // Row 2 comes from the add child, 1 + 1 in each component, which does write into the row it is
    // given.
    for (int i = 0; i < 4; ++i) rows.m[8 + i] = 2.0f;
    Matrix4 scaledColumns = kCounting;
    // The factor follows the column, i % 4: the first row 1, 2, 3, 4 becomes 1, 4, 9, 16 and the
    // second becomes 5, 12, 21, 32.
    for (int i = 0; i < 16; ++i) scaledColumns.m[i] *= static_cast<float>(i % 4 + 1);
    Matrix4 transposed;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) transposed(r, k) = kCounting(k, r);
    // Some wants need a trace. Op 6 turns the offset (1, 2) into (-2, 1). Op 7 adds a row's w
    // times the vector, so the row (1, 0, 0, 2) becomes (3, 4, 6, 2), and the vector's own w of 9
    // has no effect. Op 9 takes an axis of length 2 and still gives a pure rotation. A 64-byte
    // field at kRecordBytes - 60 overruns by 4 bytes and reads as zeros, and a select at X = 3
    // passes over a threshold of 3.
    return {
        {"0 copy", m(M::Copy, {field}), translation(1, 2, 3), Answer::Buffer},
        {"1 constant", counting, kCounting, Answer::Elsewhere},
        {"2 field", field, translation(1, 2, 3), Answer::Elsewhere},
        {"2 field past the record", m(M::Field, {exprWord(kRecordBytes - 60)}), Matrix4{},
         Answer::Elsewhere},
        {"3 identity", m(M::Identity), kIdentity, Answer::Buffer},
        {"4 product", m(M::Multiply, {field, exprMatrixConst(floats(translation(10, 20, 30)))}),
         translation(11, 22, 33), Answer::Buffer},
        {"5 columns scaled", m(M::ScaleColumns, {counting, vc(1, 2, 3, 4)}), scaledColumns,
         Answer::Buffer},
        {"6 rotated", m(M::Rotate, {field, vc(0, 0, 1, 0), angle(0, 1)}),
         Matrix4{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, -2, 1, 3, 1}}, Answer::Buffer},
        {"7 translated",
         m(M::Translate,
           {exprMatrixConst({1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), vc(1, 2, 3, 9)}),
         Matrix4{{3, 4, 6, 2, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}}, Answer::Buffer},
        {"8 scale", m(M::Scale, {vc(2, 3, 4, 9)}),
         Matrix4{{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}}, Answer::Buffer},
        {"9 rotation", m(M::Rotation, {vc(0, 0, 2, 0), angle(0, 1)}), kQuarterZ, Answer::Buffer},
        {"10 inverse", m(M::Inverse, {field}), translation(-1, -2, -3), Answer::Buffer},
        {"10 singular leaves the buffer", m(M::Inverse, {m(M::Field, {exprWord(kRecordBytes)})}),
         fill, Answer::Buffer},
        {"11 transpose", m(M::Transpose, {counting}), transposed, Answer::Buffer},
        {"12 rows, child by child",
         m(M::Rows, {exprVector(V::Copy, {vc(1, 2, 3, 4)}), vc(5, 6, 7, 8),
                     exprVector(V::Add, {vc(1, 1, 1, 1), vc(1, 1, 1, 1)}), exprVector(V::V0)}),
         rows, Answer::Buffer},
        {"13 select",
         m(M::Select, {c(2), exprBlock({{exprFloat(1), m(M::Identity)},
                                        {exprFloat(3), m(M::Scale, {vc(2, 2, 2, 2)})}},
                                       m(M::M0))}),
         Matrix4{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}}, Answer::Buffer},
        {"13 select above every threshold",
         m(M::Select, {c(3), exprBlock({{exprFloat(3), m(M::Identity)}}, m(M::M0))}),
         registerMatrix(0), Answer::Elsewhere},
        {"14 node select",
         m(M::SelectByNodes, {c(5), exprBlock({{c(1), m(M::Identity)}}, m(M::M1))}),
         registerMatrix(1), Answer::Elsewhere},
        {"15 register M0", m(M::M0), registerMatrix(0), Answer::Elsewhere},
        {"16 register M1", m(M::M1), registerMatrix(1), Answer::Elsewhere},
        {"17 statement, then X", m(M::Then, {exprStatement(T::SetM1, {m(M::Identity)}), m(M::M1)}),
         kIdentity, Answer::Elsewhere},
        {"18 self-relative",
         m(M::SelfRelative, {exprWord(kToPosition), m(M::Field, {exprWord(kMatrix - kPosition)})}),
         translation(1, 2, 3), Answer::Elsewhere},
        {"19 pointer, field past the second record",
         m(M::Pointer, {exprWord(kSlot), m(M::Field, {exprWord(0)})}), Matrix4{},
         Answer::Elsewhere},
        {"19 pointer", m(M::Pointer, {exprWord(kSlot), m(M::Identity)}), kIdentity, Answer::Buffer},
        {"19 null slot is a zero matrix", m(M::Pointer, {exprWord(kEmptySlot), m(M::Identity)}),
         Matrix4{}, Answer::Buffer},
    };
}

TEST(EffectProgramMatrix, EveryOpcodeAsATable) {
    const TableRecord table;
    // One flag per opcode, 0 to 19, so that dropping a case from the table fails the test instead
    // of quietly losing coverage.
    std::vector<bool> seen(20, false);
    for (const MatrixCase& k : matrixCases()) {
        SCOPED_TRACE(::testing::Message() << k.name << " (op " << k.node.op << ")");
        // Op 17's case sets M1 to the identity. Refilling here keeps a case from depending on the
        // ones that ran before it.
        setRegisters();
        seen[k.node.op] = true;
        const MatrixRun run = runMatrix(k.node, table.context());
        for (int i = 0; i < 16; ++i) EXPECT_EQ(run.value.m[i], k.want.m[i]) << i;
        // The singular inverse counts as a buffer answer although its contents equal the fill, so
        // wroteBuffer tells where the answer is, not whether bytes changed. An answer from
        // elsewhere must also leave the buffer's contents alone.
        if (k.answer == Answer::Buffer) {
            EXPECT_TRUE(run.wroteBuffer);
        } else {
            EXPECT_FALSE(run.wroteBuffer);
            EXPECT_TRUE(run.bufferUntouched);
        }
    }
    for (std::uint32_t op = 0; op < 20; ++op) EXPECT_TRUE(seen[op]) << "opcode " << op;
}

// Statements evaluate into the register itself: a node answering elsewhere leaves it alone.
TEST(EffectProgramStatement, EveryOpcodeWritesItsRegister) {
    const TableRecord table;
    setRegisters();
    // A bitwise snapshot; the two statements below must leave V0 exactly as it is here.
    const Vector4 before = mgfx::g_effectExprVec[0];
    // A constant answers from elsewhere, so nothing reaches the register although the statement
    // names it.
    runStatement(exprStatement(T::SetV0, {vc(9, 9, 9, 9)}), table.context());
    EXPECT_EQ(std::memcmp(&mgfx::g_effectExprVec[0], &before, sizeof before), 0);
    // A field read is the same case: it does not write the destination it is offered.
    runStatement(exprStatement(T::SetV0, {exprVector(V::Field, {exprWord(kPosition)})}),
                 table.context());
    EXPECT_EQ(std::memcmp(&mgfx::g_effectExprVec[0], &before, sizeof before), 0);
    // Statement ops 0 to 3 address V0 to V3. The copy node forces the constant into the register,
    // which leaves Vk holding k in all four components.
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(k);
        runStatement(exprStatement(static_cast<T>(k), {exprVector(V::Copy, {vc(f, f, f, f)})}),
                     table.context());
    }
    runStatement(exprStatement(T::SetM0, {m(M::Identity)}), table.context());
    runStatement(exprStatement(T::SetM1, {m(M::Copy, {m(M::Field, {exprWord(kMatrix)})})}),
                 table.context());
    // Taken after the copied field has landed in M1 and before the two statements that must not
    // change it.
    const Matrix4 m1 = mgfx::g_effectExprMat[1];
    runStatement(exprStatement(T::SetM1, {m(M::Field, {exprWord(kMatrix)})}), table.context());
    // M0 holds the identity by now, so if this statement did store its operand, M1 would lose its
    // translation and the last comparison would fail.
    runStatement(exprStatement(T::SetM1, {m(M::M0)}), table.context());
    // Registers keep their values from one program to the next.
    for (int k = 0; k < 4; ++k) {
        // Vector ops 24 to 27 read V0 to V3. The empty context shows that a register read needs no
        // record.
        const VectorRun run = runVector(exprVector(static_cast<V>(24 + k)), {});
        EXPECT_EQ(run.value.x, static_cast<float>(k));
        EXPECT_EQ(run.value.w, static_cast<float>(k));
    }
    const MatrixRun m0 = runMatrix(m(M::M0), {});
    EXPECT_EQ(std::memcmp(&m0.value, &kIdentity, sizeof kIdentity), 0);
    const Matrix4 t = translation(1, 2, 3);
    EXPECT_EQ(std::memcmp(&m1, &t, sizeof t), 0);
    EXPECT_EQ(std::memcmp(&mgfx::g_effectExprMat[1], &t, sizeof t), 0);
    // A register read inside a statement over the same register sees the value before it.
    runStatement(exprStatement(T::SetV1, {exprVector(V::Add, {exprVector(V::V1), vc(1, 1, 1, 1)})}),
                 {});
    // V1 held 1 from the loop above, so one pass of V1 + 1 gives 2.
    EXPECT_EQ(mgfx::g_effectExprVec[1].y, 2.0f);
    // The registers outlive the test, so they are cleared for whatever runs next in the same
    // process.
    clearRegisters();
}

TEST(EffectProgramReference, EveryOpcodeAsATable) {
    TableRecord table;
    const mgfx::S_EXPR_CONTEXT context = table.context();
    // The sum is formed on integers with a signed 64-bit offset, so that the address 4 bytes
    // before the record can be expected without pointer arithmetic outside the array.
    const auto at = [&](std::int64_t offset) {
        return static_cast<std::uintptr_t>(reinterpret_cast<std::uintptr_t>(context.base) + offset);
    };
    const auto second = reinterpret_cast<std::uintptr_t>(table.second.bytes());
    // The wanted result is an integer because op 0 yields a stored value, 77 here, while the
    // others yield addresses.
    struct ReferenceCase {
        const char* name;
        ExprNode node;
        std::uintptr_t want;
    };
    // Op 1 applies its offset unchecked, so -4 gives an address before the record, whereas ops 2
    // and 4 give 0 for a target outside. The outside cases use the age field as the slot: its
    // float 2.0 read as an integer is 0x40000000, an offset far past the end. The field at
    // kRecordBytes - 2 has only two of its four bytes inside.
    const ReferenceCase cases[] = {
        {"0 field", exprReference(R::Field, {exprWord(kInteger)}), 77},
        {"0 field past the record", exprReference(R::Field, {exprWord(kRecordBytes - 2)}), 0},
        {"1 address", exprReference(R::Address, {exprInt(8)}), at(8)},
        {"1 address before the record", exprReference(R::Address, {exprInt(-4)}), at(-4)},
        {"2 self-relative",
         exprReference(R::SelfRelative,
                       {exprWord(kToPosition), exprReference(R::Address, {exprInt(0)})}),
         at(kPosition)},
        {"2 self-relative outside",
         exprReference(R::SelfRelative, {exprWord(kAge), exprReference(R::Address, {exprInt(0)})}),
         0},
        {"3 pointer",
         exprReference(R::Pointer, {exprWord(kSlot), exprReference(R::Address, {exprInt(4)})}),
         second + 4},
        {"3 null slot",
         exprReference(R::Pointer, {exprWord(kEmptySlot), exprReference(R::Address, {exprInt(4)})}),
         0},
        {"4 target", exprReference(R::Target, {exprWord(kToPosition)}), at(kPosition)},
        {"4 target outside", exprReference(R::Target, {exprWord(kAge)}), 0},
    };
    for (const ReferenceCase& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(runReference(k.node, context), k.want);
    }
    // With no base there is nothing to offset, so the answer is 0 and not the bare 8.
    EXPECT_EQ(runReference(exprReference(R::Address, {exprInt(8)}), {}), 0u);
}

}  // namespace effect_program_matrix_test
