// The blend-map terrain shader: the shader class a field stage's terrain is drawn with.
//
// Provisional: until the terrain's drawing lands its operations act as the base shader's and it
// holds nothing beyond the base (no own parameter block). Drawing thread only, as CShader.
#pragma once

#include "gfx/shader/shader.h"

namespace mgfx {

class CBlendMapTerrainShader : public CShader {
public:
    static const SShaderParamTable* ownParameterTable() { return nullptr; }
};

}  // namespace mgfx
