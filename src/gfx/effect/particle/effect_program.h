// Effect expression programs: the compiled value programs inside effect data, evaluated against
// a context record (a particle, an emitter or spawner record, or a single value).
//
// A program is a run of little-endian 32-bit words; a node is an opcode word (its index within
// its own section) followed by its operands and child nodes. The six sections are scalar (48
// opcodes), vector (40), matrix (20), angle (4), statement (6) and reference (5). Programs come
// from data: checkEffectProgram must accept one before it is evaluated, and the evaluators rely
// on what it guarantees (every node, operand, skipped body, block and inline constant inside the
// program, nesting within kEffectExprMaxDepth, no vector opcode 38). What depends on the context
// is checked as the program runs: a field read outside the context's bytes gives 0 (a zero
// vector or matrix), and a rebind through a pointer field follows only the slots that the
// context's owner declares through its follow function. A program record is a 12-byte head
// (u32 size in bytes, head included; two words not read) followed by the program.
//
// The registers V0..V3 and M0, M1 are process-wide and unguarded: effects are evaluated on one
// thread at a time. Random draws step the shared effect random generator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

enum class EffectExprSection : std::uint32_t {
    Scalar,
    Vector,
    Matrix,
    Angle,
    Statement,
    Reference,
};
constexpr std::uint32_t kEffectExprSectionCount = 6;
constexpr std::uint32_t kEffectExprSectionSizes[kEffectExprSectionCount] = {48, 40, 20, 4, 6, 5};
// The deepest chain of nested nodes a program may hold.
constexpr std::uint32_t kEffectExprMaxDepth = 32;
constexpr std::uint32_t kEffectProgramRecordHeadBytes = 12;

struct S_EXPR_CONTEXT;
// The context reached through the pointer field at 'offset' of 'self': an empty context when
// the field is not one of the runtime's own pointer slots of that record, or holds null.
using EffectExprFollow = S_EXPR_CONTEXT (*)(const S_EXPR_CONTEXT& self, std::uint32_t offset);

// What a program reads: 'size' bytes at 'base' (4-byte aligned), and the pointer slots the
// runtime keeps in them.
struct S_EXPR_CONTEXT {
    const std::uint8_t* base = nullptr;
    std::uint32_t size = 0;
    EffectExprFollow follow = nullptr;
};

extern Vector4 g_effectExprVec[4];
extern Matrix4 g_effectExprMat[2];

// Each reads the opcode word at the cursor, advances it past the whole node and answers the
// node's value. Vector and matrix nodes answer a pointer to their result: the output buffer, a
// constant inside the program, a field of the context or a register.
float evalScalar(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context);
const Vector4* evalVector(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context,
                          Vector4* out);
const Matrix4* evalMatrix(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context,
                          Matrix4* out);
void evalAngle(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context, float* cosine,
               float* sine);
void execStatement(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context);
std::uintptr_t evalReference(const std::uint32_t*& cursor, const S_EXPR_CONTEXT& context);

// Makes sure the noise value table exists (scalar opcodes 3 and 4).
void beginProgram();

// True when 'words' words at 'program' begin with one well-formed node of the section and
// everything it reaches lies inside them (see above).
bool checkEffectProgram(const std::uint32_t* program, std::size_t words,
                        EffectExprSection section);
// True when a program record of 'available' bytes is 4-byte aligned, its size word covers the
// head and a program and fits 'available', and its program passes checkEffectProgram within the
// record.
bool checkEffectProgramRecord(const std::uint8_t* record, std::size_t available,
                              EffectExprSection section);

// The program of a checked record.
inline const std::uint32_t* effectProgramWords(const std::uint8_t* record) {
    return reinterpret_cast<const std::uint32_t*>(record + kEffectProgramRecordHeadBytes);
}
inline float evalScalarProgram(const std::uint8_t* record, const S_EXPR_CONTEXT& context) {
    const std::uint32_t* cursor = effectProgramWords(record);
    return evalScalar(cursor, context);
}
inline const Vector4* evalVectorProgram(const std::uint8_t* record, const S_EXPR_CONTEXT& context,
                                        Vector4* out) {
    const std::uint32_t* cursor = effectProgramWords(record);
    return evalVector(cursor, context, out);
}
inline const Matrix4* evalMatrixProgram(const std::uint8_t* record, const S_EXPR_CONTEXT& context,
                                        Matrix4* out) {
    const std::uint32_t* cursor = effectProgramWords(record);
    return evalMatrix(cursor, context, out);
}

}  // namespace mgfx
