// WIP skeleton: replaced by the expression evaluator.
#include "gfx/effect/particle/effect_program.h"

namespace mgfx {

Vector4 g_effectExprVec[4] = {};
Matrix4 g_effectExprMat[2] = {};

float evalScalar(const std::uint32_t*&, const S_EXPR_CONTEXT&) { return 0.0f; }
const Vector4* evalVector(const std::uint32_t*&, const S_EXPR_CONTEXT&, Vector4* out) { return out; }
const Matrix4* evalMatrix(const std::uint32_t*&, const S_EXPR_CONTEXT&, Matrix4* out) { return out; }
void evalAngle(const std::uint32_t*&, const S_EXPR_CONTEXT&, float*, float*) {}
void execStatement(const std::uint32_t*&, const S_EXPR_CONTEXT&) {}
std::uintptr_t evalReference(const std::uint32_t*&, const S_EXPR_CONTEXT&) { return 0; }
void beginProgram() {}
bool checkEffectProgram(const std::uint32_t*, std::size_t, EffectExprSection) { return false; }
bool checkEffectProgramRecord(const std::uint8_t*, std::size_t, EffectExprSection) { return false; }

}  // namespace mgfx
