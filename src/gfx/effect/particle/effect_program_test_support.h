// Shared pieces of the expression program tests: the record the tables read and runners that
// check a program, evaluate it and require the cursor to end exactly behind the node.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/effect/particle/effect_program.h"
#include "testing/effect_program_context.h"
#include "testing/effect_program_writer.h"

namespace effect_program_test {

using z64test::ExprNode;

// Byte offsets of the table record.
constexpr std::uint32_t kAge = 8;           // 2.0
constexpr std::uint32_t kLifetime = 12;     // 4.0
constexpr std::uint32_t kPosition = 16;     // (1, 2, 3, 1)
constexpr std::uint32_t kVelocity = 32;     // (0, 1, 0, 0)
constexpr std::uint32_t kMatrix = 48;       // translation by (1, 2, 3)
constexpr std::uint32_t kToPosition = 112;  // self-relative offset to kPosition
constexpr std::uint32_t kSlot = 120;        // pointer slot to the second record
constexpr std::uint32_t kEmptySlot = 128;   // a declared slot holding null
constexpr std::uint32_t kInteger = 136;     // the integer 77
constexpr std::uint32_t kLast = 140;        // 8.5, the record's last float
// The last float ends here (140 + 4 = 144), so a 16-byte read fits only if it starts at 128 or
// lower.
constexpr std::uint32_t kRecordBytes = 144;
// The second record (behind kSlot): 16 bytes, float 5.0 at 0 and (5, 6, 7, 8) as a vector.
constexpr float kSecondValue = 5.0f;

// The offsets go into elements 12 to 14, the last row, so a point is moved as a row vector times
// the matrix: (1, 2, 3, 1) under translation(1, 2, 3) becomes (2, 4, 6, 1).
inline Matrix4 translation(float x, float y, float z) {
    return Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}};
}

// 'second' is declared before 'record' so that it is built first and destroyed last; the slot at
// kSlot is filled from its context and must not outlive it.
struct TableRecord {
    z64test::ExprContextRecord second{16};
    z64test::ExprContextRecord record{kRecordBytes};
    TableRecord() {
        second.putVector(0, {kSecondValue, 6.0f, 7.0f, 8.0f});
        record.putFloat(kAge, 2.0f);
        record.putFloat(kLifetime, 4.0f);
        record.putVector(kPosition, {1.0f, 2.0f, 3.0f, 1.0f});
        record.putVector(kVelocity, {0.0f, 1.0f, 0.0f, 0.0f});
        record.putMatrix(kMatrix, translation(1.0f, 2.0f, 3.0f));
        record.putSelfRelative(kToPosition, kPosition);
        record.putSlot(kSlot, second.context());
        // An empty context makes the slot declared but null, which is a different case from an
        // offset where no slot was put.
        record.putSlot(kEmptySlot, {});
        record.putWord(kInteger, 77);
        record.putFloat(kLast, 8.5f);
    }
    mgfx::S_EXPR_CONTEXT context() const { return record.context(); }
};

// The program's words, checked in its section.
inline std::vector<std::uint32_t> checkedWords(const ExprNode& node) {
    // A program that fails the check is reported as a test failure, but its words are still
    // returned and the runner goes on to evaluate them.
    std::vector<std::uint32_t> words = z64test::assembleExpr(node);
    // The writer's section number is cast straight to the evaluator's enum, so the two numberings
    // must agree.
    EXPECT_TRUE(mgfx::checkEffectProgram(words.data(), words.size(),
                                         static_cast<mgfx::EffectExprSection>(node.section)));
    return words;
}

// The difference is in words, not bytes. A vector constant shows why the node's own count is used
// and not words.size(): its cursor stops after 2 words, while the four floats it refers to still
// follow.
inline void expectEnd(const std::vector<std::uint32_t>& words, const std::uint32_t* cursor,
                      const ExprNode& node) {
    EXPECT_EQ(cursor - words.data(), static_cast<std::ptrdiff_t>(z64test::exprNodeWords(node)));
}

inline float runScalar(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    // The evaluator takes the cursor by reference and moves it, so 'words' keeps the start for the
    // comparison in expectEnd.
    const std::uint32_t* cursor = words.data();
    const float v = mgfx::evalScalar(cursor, context);
    expectEnd(words, cursor, node);
    return v;
}

// The vector (copied out), and whether the node answered its buffer.
struct VectorRun {
    // A copy is needed because the answer may point into the program's words, which are freed when
    // the runner returns, or into a register that a later program overwrites.
    Vector4 value;
    bool wroteBuffer;
    // Tells a node that left the buffer alone from one that wrote to it and then answered another
    // address.
    bool bufferUntouched;
};
inline VectorRun runVector(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    const std::uint32_t* cursor = words.data();
    // Four distinct values that the tables do not expect, so a stray write to any component shows
    // up in the byte comparison.
    const Vector4 fill = {-99.0f, -98.0f, -97.0f, -96.0f};
    Vector4 buffer = fill;
    const Vector4* v = mgfx::evalVector(cursor, context, &buffer);
    expectEnd(words, cursor, node);
    // *v is copied here while 'words' and 'buffer' are still alive; the evaluator must therefore
    // never answer null.
    return {*v, v == &buffer, std::memcmp(&buffer, &fill, sizeof fill) == 0};
}

struct MatrixRun {
    Matrix4 value;
    bool wroteBuffer;
    bool bufferUntouched;
};
// Elements run from -50 to -65, each one different, so that an untouched buffer can be recognised
// byte for byte.
inline Matrix4 filledMatrix() {
    Matrix4 m;
    for (int i = 0; i < 16; ++i) m.m[i] = -50.0f - static_cast<float>(i);
    return m;
}
inline MatrixRun runMatrix(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    const std::uint32_t* cursor = words.data();
    const Matrix4 fill = filledMatrix();
    Matrix4 buffer = fill;
    const Matrix4* m = mgfx::evalMatrix(cursor, context, &buffer);
    expectEnd(words, cursor, node);
    return {*m, m == &buffer, std::memcmp(&buffer, &fill, sizeof fill) == 0};
}

// The results go directly to the caller's floats. Presetting them to an impossible value lets the
// caller notice an output that was not written.
inline void runAngle(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context, float* cosine,
                     float* sine) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    const std::uint32_t* cursor = words.data();
    mgfx::evalAngle(cursor, context, cosine, sine);
    expectEnd(words, cursor, node);
}

// A statement has no value to return; callers look for its effect in the global state, such as the
// expression registers.
inline void runStatement(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    const std::uint32_t* cursor = words.data();
    mgfx::execStatement(cursor, context);
    expectEnd(words, cursor, node);
}

inline std::uintptr_t runReference(const ExprNode& node, const mgfx::S_EXPR_CONTEXT& context) {
    const std::vector<std::uint32_t> words = checkedWords(node);
    const std::uint32_t* cursor = words.data();
    const std::uintptr_t r = mgfx::evalReference(cursor, context);
    expectEnd(words, cursor, node);
    return r;
}

// The generator's state after 'steps' draws from 'seed'.
inline std::uint32_t seedAfter(std::uint32_t seed, int steps) {
    // Unsigned arithmetic wraps modulo 2^32 as the generator needs. From seed 0 the states are 1,
    // then 69070; zero steps return the seed unchanged.
    for (int k = 0; k < steps; ++k) seed = seed * 69069u + 1u;
    return seed;
}

// The registers are globals that keep their values from one test to the next, so a test that
// depends on them has to clear or set them first.
inline void clearRegisters() {
    for (Vector4& v : mgfx::g_effectExprVec) v = {};
    for (Matrix4& m : mgfx::g_effectExprMat) m = {};
}

}  // namespace effect_program_test
