// The program check: what it refuses (one table), what it accepts at its limits, and the
// program record around it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "testing/effect_program_writer.h"

namespace effect_program_check_test {

using namespace z64test;
using S = ExprScalar;
using V = ExprVector;
using Section = mgfx::EffectExprSection;

// The cases below count words on the basis that a constant assembles to two: its opcode and its
// value.
ExprNode c(float v) { return exprConst(v); }
ExprNode s(S op, std::vector<ExprArg> args) { return exprScalar(op, std::move(args)); }

// The cast carries the section over by number, so the test's enum and the library's must list the
// sections in the same order. The length passed is in words, not bytes.
bool accepted(const std::vector<std::uint32_t>& words, ExprSection section) {
    return mgfx::checkEffectProgram(words.data(), words.size(), static_cast<Section>(section));
}
// Checks the node in the section it was built for, so a case cannot be refused merely for being
// tried in the wrong one.
bool accepted(const ExprNode& node) { return accepted(assembleExpr(node), node.section); }

// Works on its own copy, so one assembled program can be cut several ways. 'less' must not exceed
// the word count, or the unsigned subtraction wraps and resize throws.
std::vector<std::uint32_t> cut(std::vector<std::uint32_t> words, std::size_t less) {
    words.resize(words.size() - less);
    return words;
}

struct Refused {
    const char* name;
    std::vector<std::uint32_t> words;
    // Rows built from raw words must name their section unless it is scalar; rows made by 'add'
    // take it from the node.
    ExprSection section = ExprSection::Scalar;
};

std::vector<Refused> refusedPrograms() {
    std::vector<Refused> out;
    auto add = [&](const char* name, const ExprNode& node) {
        out.push_back({name, assembleExpr(node), node.section});
    };
    for (std::uint32_t k = 0; k < 6; ++k) {
        const auto section = static_cast<ExprSection>(k);
        // Opcodes count from 0, so a section's op count is the first opcode without a handler:
        // matrix handlers run from 0 to 19, which makes 20 the first one refused.
        add("opcode past its section", exprRaw(section, kExprSectionOpCount[k]));
        // The zero words behind the opcode leave room for operands, so the refusal has to come
        // from the opcode and not from a short program.
        out.push_back({"opcode far past its section", {0xFFFFFFFFu, 0, 0, 0, 0}, section});
        out.push_back({"no words at all", {}, section});
    }
    // A child is checked against the section its parent reads it in. The numbers here are
    // literals, unlike in the loop above: a scalar section with more than 48 ops, or a vector
    // section with more than 40, would turn them into ordinary opcodes.
    add("child opcode past its section", s(S::Add, {c(1), exprRaw(ExprSection::Scalar, 48)}));
    add("vector child past its section", s(S::Length, {exprRaw(ExprSection::Vector, 40)}));

    const ExprNode sum = s(S::Add, {c(1), c(2)});
    // The sum takes five words: Add, then two constants of two words each. One word less loses the
    // last constant's value; two less lose that child altogether.
    out.push_back({"operand past the end", cut(assembleExpr(sum), 1)});
    out.push_back({"child past the end", cut(assembleExpr(sum), 2)});
    out.push_back({"inline word past the end",
                   cut(assembleExpr(exprVector(V::Compose, {c(1), c(2), c(3), exprFloat(1)})), 1),
                   ExprSection::Vector});

    // In this group the count promises more than the words behind it deliver, here 3 scalars with
    // only 2 present. Each op has its own element layout, so each gets its own row.
    add("count without its scalars", s(S::Sum, {exprWord(3), c(1), c(2)}));
    add("count without its coefficients",
        s(S::Polynomial, {exprWord(5), c(1), exprFloat(1), exprFloat(2)}));
    add("count without its knots",
        s(S::Linear, {c(1), exprWord(3), exprFloat(0), exprFloat(0), exprFloat(1), exprFloat(1)}));
    // The largest 32-bit count: arithmetic on it in 32 bits wraps, 0xFFFFFFFF + 1 giving 0, so the
    // refusal must not depend on such a sum.
    add("huge knot count", s(S::Linear, {c(1), exprWord(0xFFFFFFFFu), exprFloat(0), exprFloat(0)}));
    add("count without its segments",
        s(S::Cubic, {c(1), exprWord(2), exprFloat(0), exprFloat(1), exprFloat(0), exprFloat(0),
                     exprFloat(0), exprFloat(0), exprFloat(9)}));
    add("count without its terms",
        exprVector(V::WeightedSum, {exprWord(2), exprVectorConst(1, 1, 1, 1), exprFloat(1)}));
    add("count without its weights",
        exprVector(V::NodeWeightedSum, {exprWord(1), exprVectorConst(1, 1, 1, 1)}));

    // The second argument of exprBody shifts the written length away from the true one. The
    // constant is two words long, so +1 writes 3, -1 writes 1 and -2 writes 0.
    add("body running past the end", s(S::Conditional, {c(1), exprBody(c(2), 1)}));
    add("body longer than its length", s(S::Conditional, {c(1), exprBody(c(2), -1)}));
    add("body of length 0", s(S::Conditional, {c(1), exprBody(c(2), -2)}));
    const std::vector<ExprEntry> two = {{exprFloat(1), c(10)}, {exprFloat(2), c(20)}};
    // Each entry takes four words (threshold, skip and a two-word branch) and the default two, so
    // the true length is 10. The shift of 5 writes 15, and -1 writes 9, which leaves the default's
    // last word outside.
    add("block running past the end", s(S::Select, {c(0), exprBlock(two, c(30), 5)}));
    add("default outside the block", s(S::Select, {c(0), exprBlock(two, c(30), -1)}));
    // The third member of an entry shifts its skip. The branch has two words, so -1 writes a skip
    // of 1, which ends in the middle of the branch.
    add("branch longer than its skip",
        s(S::Select, {c(0), exprBlock({{exprFloat(1), c(10), -1}}, c(30))}));
    // The skip becomes 5 and is counted from word 2 of the block, so the next entry would start at
    // word 7 of a block of 6.
    add("skip past the block", s(S::Select, {c(0), exprBlock({{exprFloat(1), c(10), 3}}, c(30))}));
    // The threshold is itself a node of five words. The true length is 10, and -6 leaves a block
    // of 4, which ends before the threshold does.
    add("node threshold outside the block",
        s(S::SelectByNodes, {c(0), exprBlock({{s(S::Add, {c(1), c(1)}), c(10)}}, c(30), -6)}));
    {
        ExprArg many = exprBlock(two, c(30));
        // Only the count changes, the block length stays right. The default's two words are then
        // taken for a third threshold and skip, and nothing is left for a branch or a default.
        many.count = 3;
        add("more entries than the block holds", s(S::Select, {c(0), many}));
    }
    add("vector block running out",
        exprVector(V::Select, {c(0), exprBlock({}, exprVector(V::V0), 2)}));
    add("matrix block running out",
        exprMatrix(ExprMatrix::Select, {c(0), exprBlock({}, exprMatrix(ExprMatrix::Identity), 1)}));

    {
        // The argument list is complete, so only the count of 9 can cause the refusal; the
        // accepting test passes the same shape with 8.
        std::vector<ExprArg> args{exprWord(9)};
        for (int k = 0; k < 9; ++k) args.push_back(c(1));
        args.push_back(exprField(0));
        add("op 6 with 9 arguments", s(S::Arguments, std::move(args)));
    }
    // The term count is read as signed and has to be at least 1, the value the accepting test
    // uses.
    for (std::int32_t terms : {0, -1}) {
        add("op 46 without terms",
            s(S::Waves, {c(1), exprFloat(1), exprInt(terms), exprFloat(1), exprFloat(1)}));
    }

    add("nesting past the limit", exprNested(kExprDepthLimit + 1));
    {
        // Branches and bodies count as one level deeper than their node.
        ExprNode deep = exprNested(kExprDepthLimit);
        add("nesting past the limit through a body", s(S::Conditional, {c(1), exprBody(deep)}));
        add("nesting past the limit through a branch", s(S::Select, {c(0), exprBlock({}, deep)}));
    }

    // Refused although its reference child is complete. The second row shows that the op is also
    // found below a node of another section.
    add("vector op 38",
        exprVector(V::Object, {exprReference(ExprReference::Address, {exprInt(0)})}));
    add("vector op 38 inside a scalar",
        s(S::Length,
          {exprVector(V::Object, {exprReference(ExprReference::Field, {exprWord(0)})})}));

    // The offset counts bytes from the operand word, which sits at byte 4. Here 4 + 8 + 16 is 28,
    // past a program of 20 bytes.
    out.push_back({"constant past the end", {1, 8, 0, 0, 0}, ExprSection::Vector});
    // Bytes 10 to 26 fit within the 28 present, so only the alignment is at fault.
    out.push_back({"constant not on a word", {1, 6, 0, 0, 0, 0, 0}, ExprSection::Vector});
    // The operand is -8 as a signed number, which puts the constant at byte -4.
    out.push_back(
        {"constant before the program", {1, 0xFFFFFFF8u, 0, 0, 0, 0}, ExprSection::Vector});
    {
        std::vector<std::uint32_t> words = assembleExpr(exprMatrixConst(std::vector<float>(16, 1)));
        out.push_back({"matrix constant cut short", cut(words, 1), ExprSection::Matrix});
    }
    return out;
}

TEST(EffectProgramCheck, RefusesEveryFaultAsATable) {
    for (const Refused& r : refusedPrograms()) {
        // Several rows share a name, such as the opcode rows of the six sections, so the trace
        // prints the section too. EXPECT lets the loop go on, and one run reports every failing
        // row.
        SCOPED_TRACE(::testing::Message()
                     << r.name << " in section " << static_cast<int>(r.section));
        EXPECT_FALSE(accepted(r.words, r.section));
    }
    EXPECT_FALSE(mgfx::checkEffectProgram(nullptr, 4, Section::Scalar));
}

// The limits themselves pass, trailing words are allowed, and one word more than a node needs
// never changes the answer.
TEST(EffectProgramCheck, AcceptsWhatLiesWithinItsLimits) {
    EXPECT_TRUE(accepted(exprNested(kExprDepthLimit)));
    {
        std::vector<ExprArg> args{exprWord(8)};
        for (int k = 0; k < 8; ++k) args.push_back(c(1));
        args.push_back(exprField(28));
        EXPECT_TRUE(accepted(s(S::Arguments, std::move(args))));
    }
    EXPECT_TRUE(
        accepted(s(S::Waves, {c(1), exprFloat(1), exprInt(1), exprFloat(1), exprFloat(1)})));
    // A count of zero is legal, for a sum as well as for a curve without knots.
    EXPECT_TRUE(accepted(s(S::Sum, {exprWord(0), c(1)})));
    EXPECT_TRUE(accepted(s(S::Linear, {c(1), exprWord(0)})));
    EXPECT_TRUE(accepted(s(S::Select, {c(0), exprBlock({}, exprNested(kExprDepthLimit - 1))})));
    std::vector<std::uint32_t> words = assembleExpr(s(S::Add, {c(1), c(2)}));
    // No section has this opcode, so passing shows that the check stops at the root node's end and
    // does not read on.
    words.push_back(0xFFFFFFFFu);
    EXPECT_TRUE(accepted(words, ExprSection::Scalar));
    // A body with room to spare inside its length.
    std::vector<std::uint32_t> spare = assembleExpr(s(S::Conditional, {c(1), exprBody(c(2), 2)}));
    spare.push_back(0);
    spare.push_back(0);
    EXPECT_TRUE(accepted(spare, ExprSection::Scalar));
    // A constant may lie anywhere in the words, also before its operand (here words 1 to 4).
    const std::vector<std::uint32_t> backwards = {0, 0, 0, 0, 1, static_cast<std::uint32_t>(-16)};
    // The four leading zeros are copy nodes nested in each other around op 1 at word 4. Its
    // operand is at byte 20, and 20 - 16 is byte 4, so the constant is made of the program's own
    // opcode words.
    ASSERT_TRUE(accepted(backwards, ExprSection::Vector));
    const std::uint32_t* cursor = backwards.data();
    Vector4 buffer = {};
    const Vector4* got = mgfx::evalVector(cursor, {}, &buffer);
    EXPECT_EQ(cursor, backwards.data() + backwards.size());
    EXPECT_EQ(got, &buffer);  // the copy at the root
    EXPECT_EQ(std::memcmp(&buffer, backwards.data() + 1, sizeof buffer), 0);
}

// Puts 'shift' zero bytes in front. The caller passes data() + shift, so a shift of 2 takes the
// record's words off their 4-byte boundary.
std::vector<std::uint8_t> aligned(const std::vector<std::uint8_t>& bytes, std::size_t shift) {
    std::vector<std::uint8_t> out(shift, 0);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

TEST(EffectProgramCheck, RecordsHoldTheirProgram) {
    const std::vector<std::uint32_t> words = assembleExpr(s(S::Add, {c(1), c(2)}));
    const std::vector<std::uint8_t> record = exprProgramRecord(words);
    // A 12-byte header precedes the words, so five words make 32 bytes. The size word counts the
    // header as well.
    ASSERT_EQ(record.size(), 12 + 4 * words.size());
    EXPECT_TRUE(mgfx::checkEffectProgramRecord(record.data(), record.size(), Section::Scalar));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(record.data(), record.size(), Section::Angle));
    // The size word bounds the program, not the bytes available.
    const std::vector<std::uint8_t> short1 =
        exprProgramRecord(words, static_cast<std::uint32_t>(record.size() - 4));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(short1.data(), short1.size(), Section::Scalar));
    const std::vector<std::uint8_t> longer =
        exprProgramRecord(words, static_cast<std::uint32_t>(record.size() + 4));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(longer.data(), longer.size(), Section::Scalar));
    // The size word says 36 for a record of 32 bytes. With four bytes added the claim is covered
    // and the record passes; offering only 32 of them fails again.
    std::vector<std::uint8_t> roomy = longer;
    roomy.resize(roomy.size() + 4, 0);
    EXPECT_TRUE(mgfx::checkEffectProgramRecord(roomy.data(), roomy.size(), Section::Scalar));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(roomy.data(), roomy.size() - 4, Section::Scalar));
    // The least record is 16 bytes, the header and one opcode, so each of these sizes is too small
    // even though two words follow the header.
    for (std::uint32_t size : {0u, 12u, 15u}) {
        const std::vector<std::uint8_t> head = exprProgramRecord({0, 0}, size);
        EXPECT_FALSE(mgfx::checkEffectProgramRecord(head.data(), head.size(), Section::Scalar))
            << size;
    }
    const std::vector<std::uint8_t> least =
        exprProgramRecord(assembleExpr(exprMatrix(ExprMatrix::Identity)));
    EXPECT_TRUE(mgfx::checkEffectProgramRecord(least.data(), least.size(), Section::Matrix));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(least.data(), 15, Section::Matrix));
    const std::vector<std::uint8_t> shifted = aligned(record, 2);
    EXPECT_FALSE(
        mgfx::checkEffectProgramRecord(shifted.data() + 2, record.size(), Section::Scalar));
    EXPECT_FALSE(mgfx::checkEffectProgramRecord(nullptr, 64, Section::Scalar));
    // The evaluator reads a checked record in place.
    EXPECT_EQ(mgfx::evalScalarProgram(record.data(), {}), 3.0f);
}

}  // namespace effect_program_check_test
