// The expression registers and program begin; the sections live in effect_program_scalar.cpp,
// effect_program_vector.cpp (with the angles) and effect_program_matrix.cpp (with statements and
// references), the check in effect_program_check.cpp.
#include "gfx/effect/particle/effect_program.h"

#include "gfx/effect/particle/effect_random.h"

namespace mgfx {

Vector4 g_effectExprVec[4] = {};
Matrix4 g_effectExprMat[2] = {};

void beginProgram() { initNoiseValueTable(0); }

}  // namespace mgfx
