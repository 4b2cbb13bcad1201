// The motion-blur shader: objects drawn again, blurred along their motion since the last frame.
#pragma once

#include <cstdint>

#include "gfx/shader/shader.h"

namespace mgfx {

inline constexpr SShaderParamDesc kMotionBlurShaderParams[] = {
    {"mPrevL2W", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"mPrevW2P", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"mCurW2V", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
    {"mPrevW2V", kShaderBothStages, SHADER_PARAM_MATRIX, 0},
};
inline constexpr SShaderParamTable kMotionBlurShaderTable{nullptr, 0, 4, kMotionBlurShaderParams};

class CMotionBlurShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return &kMotionBlurShaderTable; }
    // The previous frame's bone palette (count matrices of three float4 rows) to the state
    // manager's previous-palette constants.
    void setPreviousBones(const float* matrices, std::uint32_t count);
};

}  // namespace mgfx
