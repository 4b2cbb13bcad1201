// Tests of the particle attribute operators on plain records: the key sums, the curve and
// program kinds, the nested forms (bytes, angles, matrix rows), the begun state and the record
// check.
#include "gfx/effect/particle/particle_operator.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/effect/particle/value_curve.h"
#include "testing/effect_program_writer.h"
#include "testing/particle_operator_records.h"

namespace mgfx {
namespace particle_operator_test {

using z64test::OperatorKey;
using z64test::OperatorRecord;

// A record's bytes in word-aligned storage.
class OperatorBuffer {
public:
    // Serializes the record and copies it into words, since op() casts the storage to a record
    // with 32-bit fields and a byte vector gives no such alignment by its type.
    explicit OperatorBuffer(const OperatorRecord& record) {
        const std::vector<std::uint8_t> bytes = z64test::operatorRecord(record);
        m_size = static_cast<std::uint32_t>(bytes.size());
        // Rounds the byte count up to whole words and adds one spare word. The storage is thus
        // never empty, and a check that starts two bytes into the record still stays inside it.
        m_words.resize((bytes.size() + 3) / 4 + 1, 0);
        std::memcpy(m_words.data(), bytes.data(), bytes.size());
    }
    // Points into the buffer's own copy, so the begun flags it sets do not reach the
    // OperatorRecord. The pointer is good only while this buffer lives.
    S_PARTICLE_OPERATOR* op() { return reinterpret_cast<S_PARTICLE_OPERATOR*>(m_words.data()); }
    const std::uint8_t* bytes() const {
        return reinterpret_cast<const std::uint8_t*>(m_words.data());
    }
    // The exact length of the serialized record, without the padding, so that the checks can be
    // tried one byte short.
    std::uint32_t size() const { return m_size; }

private:
    std::vector<std::uint32_t> m_words;
    std::uint32_t m_size = 0;
};

// One record of 64 floats serves as destination and source.
struct OperatorRecordFloats {
    // Starts as zeros. The 64 floats are 256 bytes, the limit that kOperatorTestScope gives for
    // both source and destination.
    std::array<float, 64> f{};
    std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(f.data()); }
    // Takes a byte offset, as the records do, and drops its remainder: offset 43 reads float 10.
    // Only offsets from 0 to 255 have a float behind them.
    float at(std::int32_t offset) const { return f[static_cast<std::size_t>(offset) / 4]; }
    void set(std::int32_t offset, float v) { f[static_cast<std::size_t>(offset) / 4] = v; }
};
// Source bytes, then destination bytes. Both are the full size of OperatorRecordFloats, since the
// tests pass the same floats for both.
constexpr S_OPERATOR_SCOPE kOperatorTestScope{nullptr, 256, 256};

// Begins and applies a new copy of the record on each call, so no begun state carries over between
// cases; only the floats in r do. The result is the float at the record's own out, which nested
// kinds may not write, so their tests read r themselves.
float operatorApply(const OperatorRecord& record, OperatorRecordFloats& r, float dt) {
    OperatorBuffer buffer(record);
    buffer.op()->ensureBegun();
    buffer.op()->apply(r.bytes(), r.bytes(), dt, kOperatorTestScope);
    return r.at(record.out);
}

// These are byte offsets, not float indices: 16 is float 4 and 20 is float 5. The three are
// distinct, so writing the target never changes the input or the factor.
constexpr std::int32_t kIn = 0;    // the input (age)
constexpr std::int32_t kOut = 16;  // the target
constexpr std::int32_t kAux = 20;  // life or scale

// A step covers the half-open range from t to t + dt, so two steps in a row release a key on their
// border once. The looping kinds bring t into the period first: 2.8 with period 1 becomes 0.8, and
// the step of 0.4 covers [0.8, 1.0) with the key worth 10 and [0, 0.2) with the key worth 1,
// together 11.
TEST(ParticleOperatorKeys, KeySumsReleaseTheKeysOfTheStep) {
    struct Case {
        const char* what;
        OperatorRecord record;
        float t;
        float dt;
        float scale;
        float expected;
    };
    const std::vector<OperatorKey> three = {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 4.0f}};
    const std::vector<OperatorKey> loop = {{0.1f, 1.0f}, {0.9f, 10.0f}};
    // Kind 14 is kind 5 with a factor: the key at 0.5 gives 2, and the factor 3 makes it 6.
    OperatorRecord scaled = z64test::keyOperator(14, kOut, kIn, three);
    scaled.scale = kAux;
    // Kind 16 is the looping kind 15 with a factor, so the sum 11 of the wrapped step becomes 22
    // with the factor 2.
    OperatorRecord scaledLoop = z64test::keyOperator(16, kOut, kIn, loop, 1.0f);
    scaledLoop.scale = kAux;
    const Case cases[] = {
        {"[0.5, 1.0): the key at 1.0 waits for the next step",
         z64test::keyOperator(5, kOut, kIn, three), 0.5f, 0.5f, 0.0f, 2.0f},
        {"[0, 0.5)", z64test::keyOperator(5, kOut, kIn, three), 0.0f, 0.5f, 0.0f, 1.0f},
        {"past the keys: nothing, not a running total", z64test::keyOperator(5, kOut, kIn, three),
         1.5f, 0.5f, 0.0f, 0.0f},
        {"scaled", scaled, 0.5f, 0.5f, 3.0f, 6.0f},
        {"looping across the period: both walks", z64test::keyOperator(15, kOut, kIn, loop, 1.0f),
         2.8f, 0.4f, 0.0f, 11.0f},
        {"looping inside the period", z64test::keyOperator(15, kOut, kIn, loop, 1.0f), 3.05f, 0.1f,
         0.0f, 1.0f},
        {"looping, scaled", scaledLoop, 2.8f, 0.4f, 2.0f, 22.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorRecordFloats r;
        r.set(kIn, c.t);
        r.set(kAux, c.scale);
        // A value no case expects. It shows that the sum replaces the target: a step without keys
        // must leave 0, not 99, and one that added to the target would be off by 99.
        r.set(kOut, 99.0f);
        EXPECT_FLOAT_EQ(operatorApply(c.record, r, c.dt), c.expected);
    }
}

// A key exactly at t belongs to the step that starts at t, so the operator must still be active at
// 1.0, the time of the last key, or that key would be lost. Just past it, at 1.01, nothing is left
// to release.
TEST(ParticleOperatorKeys, ActiveWhileTheLastKeyIsAheadAndNeverWithoutKeys) {
    const std::vector<OperatorKey> three = {{0.0f, 1.0f}, {0.5f, 2.0f}, {1.0f, 4.0f}};
    for (const std::uint32_t kind : {5u, 14u}) {
        OperatorBuffer buffer(z64test::keyOperator(kind, kOut, kIn, three));
        // Without keys there is no last key to wait for, so the operator is inactive whatever the
        // age.
        OperatorBuffer none(z64test::keyOperator(kind, kOut, kIn, {}));
        OperatorRecordFloats r;
        r.set(kIn, 1.0f);
        EXPECT_TRUE(buffer.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
        EXPECT_FALSE(none.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
        r.set(kIn, 1.01f);
        EXPECT_FALSE(buffer.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
    }
    // A looping kind has no end, so it stays active even with an empty key list.
    OperatorBuffer looping(z64test::keyOperator(15, kOut, kIn, {}));
    OperatorRecordFloats r;
    EXPECT_TRUE(looping.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
}

// Kind 3 with t 0.25 and 0.5 as both life and scale: 0.25 / 0.5 is 0.5, the ramp gives 2, and the
// scale brings it to 1. Kind 12 with t 4.5 and 2 for both: 4.5 / 2 is 2.25, which wraps to 0.25,
// the ramp gives 1.5, and the scale makes it 3.
TEST(ParticleOperatorCurves, TheAgeThroughTheCurveByKind) {
    // A ramp 1 + 2 clamp01(t): life divides t and dt, scale multiplies the value, the period
    // wraps t, and the looping scale divides the previous value before the curve sees it.
    struct Case {
        std::uint32_t kind;
        float t;
        // Stands for life, scale or both, depending on the kind. It is 0 for kinds 0 and 9, whose
        // results depend on neither.
        float aux;
        float expected;
    };
    const Case cases[] = {
        {0, 0.25f, 0.0f, 1.5f},  {1, 0.25f, 2.0f, 1.25f}, {2, 0.25f, 3.0f, 4.5f},
        {3, 0.25f, 0.5f, 1.0f},  {9, 2.25f, 0.0f, 1.5f},  {10, 4.5f, 2.0f, 1.5f},
        {11, 2.25f, 3.0f, 4.5f}, {12, 4.5f, 2.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OperatorRecord record = z64test::curveOperator(c.kind, kOut, kIn, 1.0f, 2.0f, 1.0f);
        // Kinds 3 and 12 read life and scale from one field.
        record.life = kAux;
        record.scale = kAux;
        OperatorRecordFloats r;
        r.set(kIn, c.t);
        r.set(kAux, c.aux);
        EXPECT_FLOAT_EQ(operatorApply(record, r, 0.1f), c.expected);
    }
}

// Kinds 0 to 3 end with their curve, so an age of 1 makes them inactive. Kind 9 wraps the age and
// never reaches an end.
TEST(ParticleOperatorCurves, ActiveByTheCurveForKinds0To3AndAlwaysWhenLooping) {
    // A ramp ending at 0 is active while k t + o < 1.
    for (const std::uint32_t kind : {0u, 1u, 2u, 3u, 9u}) {
        SCOPED_TRACE(kind);
        OperatorRecord record = z64test::curveOperator(kind, kOut, kIn, 0.0f, 0.0f, 1.0f);
        record.life = kAux;
        OperatorBuffer buffer(record);
        OperatorRecordFloats r;
        // A life of 1 leaves the age unchanged, so kinds 1 and 3 reach the end of the ramp at the
        // same input as kinds 0 and 2.
        r.set(kAux, 1.0f);
        r.set(kIn, 0.5f);
        EXPECT_TRUE(buffer.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
        r.set(kIn, 1.0f);
        // The end itself counts as finished: at t = 1 the ramp's position is no longer below 1,
        // and only kind 9 is still active.
        EXPECT_EQ(buffer.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope), kind == 9);
    }
}

// A ramp with no rise gives the same value at any age, so the nested tests can choose exactly what
// the inner operator writes without setting an input.
OperatorRecord operatorConstant(std::int32_t out, float value) {
    return z64test::curveOperator(0, out, kIn, value, 0.0f, 1.0f);
}

// The value is multiplied by 255, truncated toward zero, and cut to eight bits rather than
// clamped. So 1.01 gives 257.55, then 257, then 1, and -0.01 gives -2.55, then -2, then 254. NaN
// and values too large for an integer must give 0, as a plain C++ cast of them is undefined.
TEST(ParticleOperatorNested, BytesTakeTheLowEightBitsOfTheTruncatedValue) {
    struct Case {
        float value;
        std::uint8_t expected;
    };
    const Case cases[] = {{1.0f, 255},   {1.01f, 1},  {0.5f, 127},
                          {-0.01f, 254}, {0.001f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
                          {1e30f, 0}};
    for (const std::uint32_t kind : {7u, 8u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            OperatorRecordFloats r;
            // The inner constant has its own float at 16, while the byte goes to 43. An odd offset
            // is allowed here because the target is a single byte.
            operatorApply(z64test::nestedOperator(kind, 40 + 3, operatorConstant(kOut, c.value)), r,
                          0.1f);
            EXPECT_EQ(r.bytes()[43], c.expected);
            // The byte at 40 shares a word with the target at 43, so it would change if the
            // operator stored a whole word there.
            EXPECT_EQ(r.bytes()[40], 0);
        }
    }
}

// Angles come out from minus pi up to pi: 3.5 is past pi and becomes about -2.783, -7 becomes
// about -0.717, and -pi itself stays, so the lower end belongs to the range.
TEST(ParticleOperatorNested, AnglesWrapIntoTheHalfTurnEachSide) {
    struct Case {
        float value;
        float expected;
    };
    const Case cases[] = {{3.5f, 3.5f - 6.2831855f},
                          {-3.1415927f, -3.1415927f},
                          {0.5f, 0.5f},
                          {-7.0f, -7.0f + 6.2831855f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        OperatorRecordFloats r;
        // The wrapped angle is read from the inner record's out, 16. The outer record's own out of
        // 0 is not where the result appears.
        operatorApply(z64test::nestedOperator(13, 0, operatorConstant(kOut, c.value)), r, 0.1f);
        // Taking away or adding a whole turn rounds in float, so the result is compared with a
        // small tolerance instead of exactly.
        EXPECT_NEAR(r.at(kOut), c.expected, 2e-6f);
    }
}

// Kind 21 moves along row 0, kind 22 along row 1 and kind 23 along row 2. The amount is the new
// inner value minus the old one. For kind 22 going from 1 to 3 the change is 2, so the first
// element of row 3 goes from 13 to 13 + 5 x 2 = 23.
TEST(ParticleOperatorNested, MatrixRowKindsMoveRow3ByTheChange) {
    constexpr std::int32_t kMatrix = 64;
    for (const std::uint32_t kind : {21u, 22u, 23u}) {
        for (const float next : {1.0f, 3.0f}) {
            SCOPED_TRACE(::testing::Message() << "kind " << kind << " to " << next);
            OperatorRecordFloats r;
            // Sixteen different values, 1 to 16 row by row, so that using the wrong row or column
            // shows up in the sums.
            for (int i = 0; i < 16; ++i) r.set(kMatrix + 4 * i, static_cast<float>(i + 1));
            // The value before the step. The operator needs it to find the change, so it has to be
            // read before the inner operator writes the new one; with next = 1 the change is 0 and
            // row 3 must stay as it is.
            r.set(kOut, 1.0f);
            operatorApply(z64test::nestedOperator(kind, kMatrix, operatorConstant(kOut, next)), r,
                          0.1f);
            const int row = static_cast<int>(kind) - 21;
            const float d = next - 1.0f;
            for (int c = 0; c < 4; ++c) {
                EXPECT_FLOAT_EQ(
                    r.at(kMatrix + 4 * (12 + c)),
                    static_cast<float>(13 + c) + static_cast<float>(4 * row + c + 1) * d);
                // Row 0 is only read, even by kind 21, which moves along it.
                EXPECT_FLOAT_EQ(r.at(kMatrix + 4 * c), static_cast<float>(c + 1));
            }
        }
    }
}

// Begin and finish both pass from the outer record through the nested one down to the curve, and
// each of the three carries its own flag. The flags live in the record's bytes, so each copy of
// the data has its own state.
TEST(ParticleOperatorBegun, BeginsOnceAndACopyOfTheDataBeginsAgain) {
    // Kind 7 around a curve kind: the curve's own flag shows whether begin ran.
    const OperatorRecord record = z64test::nestedOperator(7, 3, operatorConstant(kOut, 1.0f));
    OperatorBuffer buffer(record);
    auto curveBegun = [](S_PARTICLE_OPERATOR* op) {
        // The nested record starts 16 bytes into the outer one and its curve 32 bytes into the
        // nested one, so the curve is at 48 from the outer start.
        return embeddedEffectCurve(op->bytes(), 16 + 32)->begun;
    };
    S_PARTICLE_OPERATOR* op = buffer.op();
    S_PARTICLE_OPERATOR* nested = reinterpret_cast<S_PARTICLE_OPERATOR*>(op->bytes() + 16);
    op->ensureBegun();
    EXPECT_EQ(op->begun, 1u);
    EXPECT_EQ(nested->begun, 1u);
    EXPECT_EQ(curveBegun(op), 1u);
    // Clears the innermost flag by hand while the outer one stays set. If ensureBegun ran begin
    // again, this flag would come back as 1.
    embeddedEffectCurve(op->bytes(), 16 + 32)->begun = 0;
    op->ensureBegun();
    EXPECT_EQ(curveBegun(op), 0u);  // not begun again

    OperatorBuffer copy(record);  // the data carries 0
    EXPECT_EQ(copy.op()->begun, 0u);
    copy.op()->ensureBegun();
    EXPECT_EQ(curveBegun(copy.op()), 1u);
    // Finish must clear all three flags; one left set would make a later begin skip that level.
    copy.op()->finish();
    EXPECT_EQ(copy.op()->begun, 0u);
    EXPECT_EQ(reinterpret_cast<S_PARTICLE_OPERATOR*>(copy.op()->bytes() + 16)->begun, 0u);
    EXPECT_EQ(curveBegun(copy.op()), 0u);
}

// Programs: copies of constants write the buffer; a bare constant writes nothing.
std::vector<std::uint32_t> programVector(float x, float y, float z, float w, bool copy = true) {
    const z64test::ExprNode c = z64test::exprVectorConst(x, y, z, w);
    return z64test::assembleExpr(copy ? z64test::exprVector(z64test::ExprVector::Copy, {c}) : c);
}
std::vector<std::uint32_t> programMatrix(const std::vector<float>& m, bool copy = true) {
    const z64test::ExprNode c = z64test::exprMatrixConst(m);
    return z64test::assembleExpr(copy ? z64test::exprMatrix(z64test::ExprMatrix::Copy, {c}) : c);
}

TEST(ParticleOperatorPrograms, ScalarKindsSetOrIntegrateFromTheSource) {
    OperatorRecordFloats r;
    r.set(kIn, 2.5f);
    OperatorBuffer set(
        z64test::programOperator(4, kOut, z64test::assembleExpr(z64test::exprField(kIn))));
    set.op()->ensureBegun();
    set.op()->apply(r.bytes(), r.bytes(), 0.5f, kOperatorTestScope);
    EXPECT_FLOAT_EQ(r.at(kOut), 2.5f);
    OperatorBuffer rate(
        z64test::programOperator(6, kOut, z64test::assembleExpr(z64test::exprField(kIn))));
    rate.op()->ensureBegun();
    rate.op()->apply(r.bytes(), r.bytes(), 0.5f, kOperatorTestScope);
    EXPECT_FLOAT_EQ(r.at(kOut), 2.5f + 1.25f);
    // The source's bytes bound what the program reads: a field past them reads 0.
    set.op()->apply(r.bytes(), r.bytes(), 0.5f, S_OPERATOR_SCOPE{nullptr, 0, 256});
    EXPECT_FLOAT_EQ(r.at(kOut), 0.0f);
    // A program has no end of its own, so the operator counts as active.
    EXPECT_TRUE(set.op()->isActive(r.bytes(), r.bytes(), kOperatorTestScope));
}

// Start and expected values cover four floats for a vector and sixteen for a matrix. The cases
// with a bare constant show that a program which writes no result must leave the target alone, not
// set it to zero.
TEST(ParticleOperatorPrograms, VectorAndMatrixKindsWriteTheirBuffers) {
    constexpr std::int32_t kAt = 64;
    // Its only useful entry is row 0, column 1. The 9 in the last place must have no effect: in
    // the kind 26 case it would otherwise add 0.5 x 9 to the last component of v, while the entry
    // of 1 moves the second by 0.5 x 2 = 1.
    const std::vector<float> p = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    struct Case {
        const char* what;
        std::uint32_t kind;
        std::vector<std::uint32_t> program;
        std::vector<float> start;
        std::vector<float> expected;
    };
    const std::vector<float> m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // M x (I + 0.5 P) with P's corner ignored: column 1 gains 0.5 x column 0.
    std::vector<float> rateM = m;
    // Row 0 goes from 2 to 2 + 0.5 x 1 = 2.5 and row 3 from 14 to 14 + 0.5 x 13 = 20.5.
    for (int row = 0; row < 4; ++row) rateM[4 * row + 1] += 0.5f * m[4 * row];
    const Case cases[] = {
        {"17 writes the vector", 17, programVector(1, 2, 3, 4), {9, 9, 9, 9}, {1, 2, 3, 4}},
        {"17, a bare constant: unchanged",
         17,
         programVector(1, 2, 3, 4, false),
         {9, 9, 9, 9},
         {9, 9, 9, 9}},
        {"18 adds v dt", 18, programVector(2, 4, 6, 8), {1, 1, 1, 1}, {2, 3, 4, 5}},
        {"18, a bare constant: nothing added",
         18,
         programVector(2, 4, 6, 8, false),
         {1, 1, 1, 1},
         {1, 1, 1, 1}},
        {"19 writes the matrix", 19, programMatrix(m), std::vector<float>(16, 0.0f), m},
        {"20 multiplies by I + dt P", 20, programMatrix(p), m, rateM},
        {"20, a bare constant: unchanged", 20, programMatrix(p, false), m, m},
        {"26 moves v by dt (v x P), P's corner 0",
         26,
         programMatrix(p),
         {2, 0, 0, 1},
         {2, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorRecordFloats r;
        for (std::size_t i = 0; i < c.start.size(); ++i)
            r.set(kAt + 4 * static_cast<std::int32_t>(i), c.start[i]);
        operatorApply(z64test::programOperator(c.kind, kAt, c.program), r, 0.5f);
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(r.at(kAt + 4 * static_cast<std::int32_t>(i)), c.expected[i]) << i;
    }
}

// The check with a destination of 128 bytes whose first 16 are not writable and a source of 64.
bool operatorCheckWritable(const void*, std::uint32_t offset, std::uint32_t width) {
    // The sum is made in 64 bits because an offset near the top of 32 bits plus a width would wrap
    // to a small number and pass the limit.
    return offset >= 16 && std::uint64_t{offset} + width <= 128;
}
// The group flag decides whether kind 27 is accepted. The source is only half as long as the
// destination, so a check against the wrong one of the two shows.
S_OPERATOR_BOUNDS operatorCheckBounds(bool group = false) {
    S_OPERATOR_BOUNDS b;
    b.destinationBytes = 128;
    b.sourceBytes = 64;
    b.group = group;
    b.writable = operatorCheckWritable;
    return b;
}

// Levels counts all records, the innermost constant included: 1 gives the bare constant and 3
// gives two angle kinds around it.
OperatorRecord operatorDeep(std::uint32_t levels) {
    OperatorRecord r = operatorConstant(kOut, 1.0f);
    for (std::uint32_t i = 1; i < levels; ++i) r = z64test::nestedOperator(13, kOut, r);
    return r;
}

TEST(ParticleOperatorCheck, AcceptsWellFormedRecordsOfEveryFamily) {
    // Most of these sit right at a limit: a float at 124, a vector at 112 and a matrix at 64 all
    // end at 128, the key input at 60 ends at 64, and byte 127 is the last one. Kind 28 passes
    // with an out of 0, so its word has to lie in the destination but need not be writable.
    const OperatorRecord records[] = {
        operatorConstant(124, 1.0f),
        z64test::keyOperator(16, kOut, 60, {{0.0f, 1.0f}}),
        z64test::programOperator(19, 64, programMatrix(std::vector<float>(16, 1.0f))),
        z64test::programOperator(17, 112, programVector(1, 2, 3, 4)),
        z64test::nestedOperator(7, 127, operatorConstant(kOut, 1.0f)),
        z64test::nestedOperator(21, 64, operatorConstant(kOut, 1.0f)),
        z64test::nestedOperator(28, 0, operatorConstant(kOut, 1.0f)),
        operatorDeep(kParticleOperatorMaxDepth),
    };
    for (const OperatorRecord& record : records) {
        SCOPED_TRACE(record.kind);
        OperatorBuffer buffer(record);
        EXPECT_TRUE(checkParticleOperator(buffer.bytes(), buffer.size(), operatorCheckBounds()));
    }
    // Kind 27 is accepted only when the bounds say group; the same bytes are refused without it.
    OperatorRecord owner;
    owner.kind = 27;
    owner.out = 51;
    OperatorBuffer bound(owner);
    EXPECT_TRUE(checkParticleOperator(bound.bytes(), bound.size(), operatorCheckBounds(true)));
    EXPECT_FALSE(checkParticleOperator(bound.bytes(), bound.size(), operatorCheckBounds(false)));
}

// The cases start from records that would pass and spoil mostly one thing each, so a refusal
// points to the rule in question. A case that breaks a second rule can no longer tell whether its
// own rule is checked.
TEST(ParticleOperatorCheck, RefusesWhatTheKindsWouldReadOrWriteOutside) {
    auto withOut = [](OperatorRecord r, std::int32_t out) {
        r.out = out;
        return r;
    };
    OperatorRecord lifeOutside = z64test::curveOperator(1, kOut, kIn, 1, 1, 1);
    lifeOutside.life = 128;
    OperatorRecord scaleNegative = z64test::curveOperator(2, kOut, kIn, 1, 1, 1);
    scaleNegative.scale = -4;
    // Offset 64 is the first byte after the source, though still inside the destination.
    OperatorRecord inOutside = z64test::curveOperator(0, kOut, 64, 1, 1, 1);
    // A float at 62 would end at 66, two bytes past the source.
    OperatorRecord keyInOutside = z64test::keyOperator(5, kOut, 62, {});
    OperatorRecord keyScaleOutside = z64test::keyOperator(14, kOut, kIn, {});
    keyScaleOutside.scale = 126;
    OperatorRecord keysUnbacked = z64test::keyOperator(5, kOut, kIn, {{0, 1}, {1, 2}});
    keysUnbacked.keyCount = 3;
    OperatorRecord keysHuge = z64test::keyOperator(5, kOut, kIn, {{0, 1}});
    // At two floats, or 8 bytes, a key, this count comes to 2^32 bytes, which is 0 in 32-bit
    // arithmetic. The check has to compare without that wrap.
    keysHuge.keyCount = 0x20000000;
    OperatorRecord nestedTooLong = z64test::nestedOperator(13, 0, operatorConstant(kOut, 1));
    nestedTooLong.nested[0].size = 64;  // the parent has 16 + 64 bytes, of which the nested 64
    // One byte less than the 80 needed, so the nested record is complete in the buffer but reaches
    // past the size its parent states.
    nestedTooLong.size = 16 + 63;
    OperatorRecord nestedCut = z64test::nestedOperator(7, 20, operatorConstant(kOut, 1));
    // Here the bytes themselves end 30 into the nested record, before its curve begins at 32.
    nestedCut.recordBytes = 16 + 30;
    OperatorRecord sizeTooLarge = operatorConstant(kOut, 1);
    sizeTooLarge.size = 4096;
    OperatorRecord sizeTooSmall = operatorConstant(kOut, 1);
    sizeTooSmall.size = 40;  // the curve needs 32 + 32
    OperatorRecord programTooLong = z64test::programOperator(4, kOut, {0, 0});
    programTooLong.programSize = 400;
    OperatorRecord badCurve = operatorConstant(kOut, 1);
    badCurve.curve.kind = 12;
    OperatorRecord ownerShort;
    ownerShort.kind = 27;
    ownerShort.out = 51;
    ownerShort.recordBytes = 16;
    ownerShort.size = 16;
    OperatorRecord kind29 = operatorConstant(kOut, 1);
    kind29.kind = 29;
    OperatorRecord kindHuge = operatorConstant(kOut, 1);
    // Read as a signed number this is -1, which would pass a test against an upper limit alone.
    kindHuge.kind = 0xFFFFFFFFu;
    struct Case {
        const char* what;
        OperatorRecord record;
        // Set only for the short kind 27 record, so that it is refused for its length and not for
        // the missing group.
        bool group = false;
    };
    const Case cases[] = {
        {"kind 29", kind29},
        {"kind 0xFFFFFFFF", kindHuge},
        {"a float out crossing the end", withOut(operatorConstant(0, 1), 125)},
        {"a float out past the end", withOut(operatorConstant(0, 1), 128)},
        {"a negative out", withOut(operatorConstant(0, 1), -4)},
        {"an unaligned float out", withOut(operatorConstant(0, 1), 18)},
        {"an out that is not writable", withOut(operatorConstant(0, 1), 12)},
        {"in past the source", inOutside},
        {"life past the destination", lifeOutside},
        {"a negative scale", scaleNegative},
        {"a key input crossing the source", keyInOutside},
        {"a key scale crossing the destination", keyScaleOutside},
        {"a vector out crossing the end",
         z64test::programOperator(18, 116, programVector(1, 1, 1, 1))},
        {"a matrix out crossing the end",
         z64test::programOperator(20, 72, programMatrix(std::vector<float>(16, 1.0f)))},
        {"a matrix program on a vector",
         z64test::programOperator(26, 64, programVector(1, 1, 1, 1))},
        {"a byte out past the end", z64test::nestedOperator(8, 128, operatorConstant(kOut, 1))},
        {"a byte kind whose nested out is not a float",
         z64test::nestedOperator(7, 40,
                                 z64test::nestedOperator(8, 127, operatorConstant(kOut, 1)))},
        {"a row kind's matrix crossing the end",
         z64test::nestedOperator(22, 80, operatorConstant(kOut, 1))},
        {"an angle written where it may not be",
         z64test::nestedOperator(13, 0, z64test::nestedOperator(28, 8, operatorConstant(kOut, 1)))},
        {"kind 28's word past the destination",
         z64test::nestedOperator(28, 126, operatorConstant(kOut, 1))},
        {"kind 28 around kind 24",
         z64test::nestedOperator(28, 0, z64test::nestedOperator(24, 0, operatorConstant(kOut, 1)))},
        {"kind 24 without a destination record",
         z64test::nestedOperator(24, 0, operatorConstant(kOut, 1))},
        {"kind 25 without a destination record",
         z64test::nestedOperator(25, 0, operatorConstant(kOut, 1))},
        {"a nested record longer than its parent", nestedTooLong},
        {"a nested record cut by its parent", nestedCut},
        {"more keys than bytes", keysUnbacked},
        {"a key count past every record", keysHuge},
        {"a size word past the bytes", sizeTooLarge},
        {"a size word short of the curve", sizeTooSmall},
        {"a program past its record", programTooLong},
        {"a curve of no kind", badCurve},
        {"kind 27 without its owner word", ownerShort, true},
        {"nesting one level too deep", operatorDeep(kParticleOperatorMaxDepth + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OperatorBuffer buffer(c.record);
        EXPECT_FALSE(
            checkParticleOperator(buffer.bytes(), buffer.size(), operatorCheckBounds(c.group)));
    }
    OperatorBuffer good(operatorConstant(kOut, 1));
    // One byte short, the record's own size reaches past the bytes given.
    EXPECT_FALSE(checkParticleOperator(good.bytes(), good.size() - 1, operatorCheckBounds()));
    // Starts two bytes off the word boundary. The full length can still be passed because of the
    // buffer's spare word.
    EXPECT_FALSE(checkParticleOperator(good.bytes() + 2, good.size(), operatorCheckBounds()));
}

}  // namespace particle_operator_test
}  // namespace mgfx
