// The vector and angle sections: every opcode against the table record, and which vector nodes
// write the caller's buffer and which answer a value that lies elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "gfx/effect/particle/effect_program_test_support.h"
#include "gfx/model/gfx_math.h"

namespace effect_program_vector_test {

using namespace effect_program_test;
using namespace z64test;
using S = ExprScalar;
using V = ExprVector;
using A = ExprAngle;

ExprNode c(float v) { return exprConst(v); }
ExprNode v(V op, std::vector<ExprArg> args = {}) { return exprVector(op, std::move(args)); }
ExprNode vc(float x, float y, float z, float w) { return exprVectorConst(x, y, z, w); }
// Stores the pair itself, so a test can ask for an exact quarter turn with (0, 1) and keep the
// rounding of a sine routine out of the expected values.
ExprNode angle(float cosine, float sine) {
    return exprAngle(A::Constant, {exprFloat(cosine), exprFloat(sine)});
}

// Whether the returned pointer must be the caller's buffer, or some other address with the buffer
// left as it was.
enum class Answer { Buffer, Elsewhere };

struct VectorCase {
    const char* name;
    ExprNode node;
    Vector4 want;
    Answer answer;
    // Zero demands equality in EXPECT_NEAR; only cases whose arithmetic rounds set a tolerance.
    float tolerance = 0.0f;
};

// Gives every register component a value that tells where it came from: vector register 2 holds 21
// to 24, and element 5 of matrix register 1 holds 205. A wrong register or row therefore cannot
// pass by chance.
void setRegisters() {
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(10 * k);
        mgfx::g_effectExprVec[k] = {f + 1, f + 2, f + 3, f + 4};
    }
    for (int i = 0; i < 16; ++i) {
        mgfx::g_effectExprMat[0].m[i] = 100.0f + static_cast<float>(i);
        mgfx::g_effectExprMat[1].m[i] = 200.0f + static_cast<float>(i);
    }
}

Vector4 row(int matrix, int r) {
    // Follows the pattern of setRegisters and has to change with it: row(1, 2) starts at 200 + 8 =
    // 208 and ends at 211.
    const float base = 100.0f * static_cast<float>(matrix + 1) + static_cast<float>(4 * r);
    return {base, base + 1, base + 2, base + 3};
}

std::vector<VectorCase> vectorCases() {
    const Vector4 x = {1, 2, 3, 4};
    const ExprNode cx = vc(1, 2, 3, 4);
    const ExprNode up = vc(0, 1, 0, 0);
    // The w of 9 differs from that of 'up' and 'through', so the projection cases also show whose
    // w is kept.
    const ExprNode point = vc(3, 4, 5, 9);
    const ExprNode through = vc(1, 1, 1, 0);
    // Each name starts with its opcode. Constants answer elsewhere and copies answer the buffer,
    // so wrapping a child in a copy or leaving it bare shows whether a forwarding op (22, 23, 36,
    // 37) hands on the caller's buffer. The two op 22 cases fix the boundary: 2 picks the branch
    // with threshold 3, but 3 itself falls through to the default.
    std::vector<VectorCase> cases = {
        {"0 copy", v(V::Copy, {cx}), x, Answer::Buffer},
        {"1 constant", cx, x, Answer::Elsewhere},
        {"2 field", v(V::Field, {exprWord(kPosition)}), {1, 2, 3, 1}, Answer::Elsewhere},
        {"2 field past the record",
         v(V::Field, {exprWord(kRecordBytes - 12)}),
         {0, 0, 0, 0},
         Answer::Elsewhere},
        {"2 field not 4-byte aligned",
         v(V::Field, {exprWord(kPosition + 2)}),
         {0, 0, 0, 0},
         Answer::Elsewhere},
        {"3 normalize keeps w",
         v(V::Normalize, {vc(3, 0, 4, 7)}),
         {0.6f, 0, 0.8f, 7},
         Answer::Buffer,
         1e-6f},
        {"4 add", v(V::Add, {cx, vc(10, 20, 30, 40)}), {11, 22, 33, 44}, Answer::Buffer},
        {"5 subtract",
         v(V::Subtract, {cx, vc(10, 20, 30, 40)}),
         {-9, -18, -27, -36},
         Answer::Buffer},
        {"6 weighted sum",
         v(V::WeightedSum, {exprWord(2), cx, exprFloat(2.0f), vc(1, 1, 1, 1), exprFloat(-1.0f)}),
         {1, 3, 5, 7},
         Answer::Buffer},
        {"6 weighted sum of n = 0 is the first term",
         v(V::WeightedSum, {exprWord(0), cx, exprFloat(3.0f)}),
         {3, 6, 9, 12},
         Answer::Buffer},
        {"7 node-weighted sum",
         v(V::NodeWeightedSum, {exprWord(2), cx, exprField(kAge), vc(1, 1, 1, 1), c(-1.0f)}),
         {1, 3, 5, 7},
         Answer::Buffer},
        {"8 scale", v(V::Scale, {cx, c(2.0f)}), {2, 4, 6, 8}, Answer::Buffer},
        {"9 scale by a constant",
         v(V::ScaleConstant, {cx, exprFloat(0.5f)}),
         {0.5f, 1, 1.5f, 2},
         Answer::Buffer},
        {"10 cross", v(V::Cross, {vc(1, 0, 0, 5), vc(0, 1, 0, 5)}), {0, 0, 1, 0}, Answer::Buffer},
        {"11 times a matrix",
         v(V::Transform, {vc(1, 2, 3, 1), exprMatrix(ExprMatrix::Field, {exprWord(kMatrix)})}),
         {2, 4, 6, 1},
         Answer::Buffer},
        {"12 projection", v(V::Project, {point, up}), {0, 4, 0, 9}, Answer::Buffer},
        {"13 onto a line", v(V::ProjectLine, {point, up, through}), {1, 4, 1, 9}, Answer::Buffer},
        {"14 perpendicular", v(V::Perpendicular, {point, up}), {3, 0, 5, 9}, Answer::Buffer},
        {"15 onto a plane", v(V::ProjectPlane, {point, up, through}), {3, 1, 5, 9}, Answer::Buffer},
        {"16 product", v(V::Product, {cx, vc(2, 3, 4, 5)}), {2, 6, 12, 20}, Answer::Buffer},
        {"17 rotation",
         v(V::Rotate, {vc(1, 0, 0, 7), vc(0, 0, 1, 0), angle(0, 1)}),
         {0, 1, 0, 7},
         Answer::Buffer},
        {"17 rotation about x by a half turn",
         v(V::Rotate, {vc(1, 2, 3, 7), vc(1, 0, 0, 0), angle(-1, 0)}),
         {1, -2, -3, 7},
         Answer::Buffer},
        {"18 rotation about a point",
         v(V::RotateAbout, {vc(2, 1, 0, 7), vc(0, 0, 1, 0), vc(1, 1, 0, 0), angle(0, 1)}),
         {1, 2, 0, 7},
         Answer::Buffer},
        {"19 compose", v(V::Compose, {c(1), c(2), c(3), exprFloat(4)}), x, Answer::Buffer},
        {"20 spherical",
         v(V::Spherical, {angle(0, 1), angle(0.6f, 0.8f), c(2), exprFloat(1)}),
         {1.6f, 1.2f, 0, 1},
         Answer::Buffer,
         1e-6f},
        {"21 cylindrical",
         v(V::Cylindrical, {angle(0.6f, 0.8f), c(3), c(2), exprFloat(1)}),
         {1.6f, 3, 1.2f, 1},
         Answer::Buffer,
         1e-6f},
        {"22 select",
         v(V::Select, {c(2), exprBlock({{exprFloat(1), vc(1, 1, 1, 1)},
                                        {exprFloat(3), v(V::Copy, {vc(3, 3, 3, 3)})}},
                                       vc(9, 9, 9, 9))}),
         {3, 3, 3, 3},
         Answer::Buffer},
        {"22 select takes the default",
         v(V::Select, {c(3), exprBlock({{exprFloat(1), vc(1, 1, 1, 1)},
                                        {exprFloat(3), v(V::Copy, {vc(3, 3, 3, 3)})}},
                                       vc(9, 9, 9, 9))}),
         {9, 9, 9, 9},
         Answer::Elsewhere},
        {"23 node select",
         v(V::SelectByNodes,
           {c(0.5f), exprBlock({{c(1), v(V::Copy, {vc(1, 1, 1, 1)})}}, vc(9, 9, 9, 9))}),
         {1, 1, 1, 1},
         Answer::Buffer},
        {"36 statement, then X",
         v(V::Then,
           {exprStatement(ExprStatement::SetV2, {v(V::Copy, {vc(5, 6, 7, 8)})}), v(V::V2)}),
         {5, 6, 7, 8},
         Answer::Elsewhere},
        {"37 self-relative",
         v(V::SelfRelative, {exprWord(kToPosition), v(V::Field, {exprWord(0)})}),
         {1, 2, 3, 1},
         Answer::Elsewhere},
        {"37 self-relative hands on the buffer",
         v(V::SelfRelative, {exprWord(kToPosition), v(V::Copy, {v(V::Field, {exprWord(0)})})}),
         {1, 2, 3, 1},
         Answer::Buffer},
        {"39 pointer",
         v(V::Pointer, {exprWord(kSlot), v(V::Field, {exprWord(0)})}),
         {kSecondValue, 6, 7, 8},
         Answer::Elsewhere},
        {"39 null slot is a zero vector",
         v(V::Pointer, {exprWord(kEmptySlot), cx}),
         {0, 0, 0, 0},
         Answer::Buffer},
    };
    // These are added in a loop because their opcodes run on without a gap, 24 + k for register k,
    // with the values that setRegisters stores.
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(10 * k);
        cases.push_back({"24..27 vector register",
                         v(static_cast<V>(24 + k)),
                         {f + 1, f + 2, f + 3, f + 4},
                         Answer::Elsewhere});
    }
    // The opcode is 28 + 4 * m + r, so matrix register 1, row 2 is op 34.
    for (int m = 0; m < 2; ++m) {
        for (int r = 0; r < 4; ++r)
            cases.push_back({"28..35 matrix register row", v(static_cast<V>(28 + 4 * m + r)),
                             row(m, r), Answer::Elsewhere});
    }
    return cases;
}

TEST(EffectProgramVector, EveryOpcodeAsATable) {
    const TableRecord table;
    // One flag per opcode of the section, checked after the loop so that an opcode without a case
    // fails the test.
    std::vector<bool> seen(40, false);
    for (const VectorCase& k : vectorCases()) {
        SCOPED_TRACE(::testing::Message() << k.name << " (op " << k.node.op << ")");
        // Repeated for each case because op 36 overwrites a vector register, and the register
        // cases further down the table expect the original values.
        setRegisters();
        // Counts only the outermost node. An op that appears just as a child of another case is
        // not marked as covered.
        seen[k.node.op] = true;
        // The runner also checks the program and the final cursor position, so each case covers
        // the words an op consumes as well as its value.
        const VectorRun run = runVector(k.node, table.context());
        const float* got = run.value.data();
        const float* want = k.want.data();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], k.tolerance) << i;
        if (k.answer == Answer::Buffer) {
            EXPECT_TRUE(run.wroteBuffer);
        } else {
            // Both checks are needed: a node could answer another address and still have scribbled
            // on the buffer.
            EXPECT_FALSE(run.wroteBuffer);
            EXPECT_TRUE(run.bufferUntouched);
        }
    }
    for (std::uint32_t op = 0; op < 40; ++op) {
        // Op 38 can have no case, since the program check refuses it and the runner would report
        // that.
        if (op != 38) {
            EXPECT_TRUE(seen[op]) << "opcode " << op;
        }
    }
}

// Constants answer in place, inside the program's own words.
TEST(EffectProgramVector, ConstantsAnswerFromTheProgram) {
    // Evaluated by hand and not through runVector, which returns a copy of the value and loses the
    // address under test.
    const std::vector<std::uint32_t> words = assembleExpr(vc(1, 2, 3, 4));
    // ASSERT stops the test here, so a refused program is not evaluated.
    ASSERT_TRUE(
        mgfx::checkEffectProgram(words.data(), words.size(), mgfx::EffectExprSection::Vector));
    const std::uint32_t* cursor = words.data();
    Vector4 buffer = {};
    // An empty context is enough because a constant reads nothing from the record.
    const Vector4* got = mgfx::evalVector(cursor, {}, &buffer);
    // Word 0 is the opcode, word 1 the byte distance, and the floats start at word 2. The cursor
    // stops at the same place, since the floats are not part of the node.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(got), words.data() + 2);
    EXPECT_EQ(cursor, words.data() + 2);
}

// The w word of ops 19 to 21 is copied bit for bit.
TEST(EffectProgramVector, RawWordsKeepTheirBits) {
    const TableRecord table;
    // As floats these are two NaNs and the smallest denormal, values that arithmetic on the way
    // could alter.
    for (std::uint32_t w : {0x7FC00001u, 0x00000001u, 0xFFFFFFFFu}) {
        for (const ExprNode& node : {v(V::Compose, {c(1), c(2), c(3), exprWord(w)}),
                                     v(V::Spherical, {angle(1, 0), angle(1, 0), c(1), exprWord(w)}),
                                     v(V::Cylindrical, {angle(1, 0), c(1), c(1), exprWord(w)})}) {
            const VectorRun run = runVector(node, table.context());
            std::uint32_t bits;
            // The bits are compared as an integer because a NaN is not equal even to itself.
            std::memcpy(&bits, &run.value.w, sizeof bits);
            EXPECT_EQ(bits, w) << node.op;
        }
    }
}

TEST(EffectProgramAngle, EveryOpcodeAsATable) {
    const TableRecord table;
    struct AngleCase {
        const char* name;
        ExprNode node;
        float cosine, sine, tolerance;
    };
    // Repeats the reduction of op 1 step by step, so the cases past a turn can demand exact
    // equality instead of a tolerance.
    auto reduced = [](float x, float* cosine, float* sine) {
        fastSinCos(std::fmod(x, mgfx::kFastTwoPi), sine, cosine);
    };
    float bigCos, bigSin, negCos, negSin, smallCos, smallSin;
    reduced(3.0f * mgfx::kFastTwoPi + 0.5f, &bigCos, &bigSin);
    reduced(-7.0f, &negCos, &negSin);
    fastSinCos(1.25f, &smallSin, &smallCos);
    // The case at exactly 2 pi needs a tolerance because the angle goes unreduced into fastSinCos,
    // while the expected 1 and 0 are the exact values. The vectors of ops 2 and 3 carry odd w
    // values to show that w has no influence.
    const AngleCase cases[] = {
        {"0 as stored", angle(0.25f, -2.0f), 0.25f, -2.0f, 0.0f},
        {"1 of 0", exprAngle(A::Angle, {c(0)}), 1.0f, 0.0f, 0.0f},
        {"1 within a turn", exprAngle(A::Angle, {c(1.25f)}), smallCos, smallSin, 0.0f},
        {"1 at exactly 2 pi (not reduced)", exprAngle(A::Angle, {c(mgfx::kFastTwoPi)}), 1.0f, 0.0f,
         2e-5f},
        {"1 past a turn", exprAngle(A::Angle, {c(3.0f * mgfx::kFastTwoPi + 0.5f)}), bigCos, bigSin,
         0.0f},
        {"1 past a turn below 0", exprAngle(A::Angle, {c(-7.0f)}), negCos, negSin, 0.0f},
        {"2 between", exprAngle(A::Between, {vc(2, 0, 0, 9), vc(0, 3, 0, 1)}), 0.0f, 1.0f, 0.0f},
        {"2 between, not unit", exprAngle(A::Between, {vc(3, 0, 0, 0), vc(1.5f, 2, 0, 0)}), 0.6f,
         0.8f, 1e-6f},
        {"3 between unit vectors",
         exprAngle(A::BetweenUnit, {vc(1, 0, 0, 0), vc(0.6f, 0.8f, 0, 5)}), 0.6f, 0.8f, 1e-6f},
    };
    for (const AngleCase& k : cases) {
        SCOPED_TRACE(k.name);
        // No case expects -9, so an output that the op fails to write makes the comparison fail.
        float cosine = -9.0f, sine = -9.0f;
        runAngle(k.node, table.context(), &cosine, &sine);
        EXPECT_NEAR(cosine, k.cosine, k.tolerance);
        EXPECT_NEAR(sine, k.sine, k.tolerance);
    }
}

}  // namespace effect_program_vector_test
