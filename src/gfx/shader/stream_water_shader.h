// The stream water shader: water whose flow vector scrolls with the shared timer, with two
// extra textures on the stages after the water base's. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/water_shader.h"

namespace mgfx {

class CDX9TexContext;
class CDX9Texture;

inline constexpr SShaderParamDesc kStreamWaterShaderParams[] = {
    {"swTrs", kShaderBothStages, SHADER_PARAM_FLOAT4, 0},
    {"swSpd", kWaterNoStage, SHADER_PARAM_FLOAT4, 0},
};
inline constexpr SShaderParamTable kStreamWaterShaderTable{&kWaterShaderTable, 15, 2,
                                                           kStreamWaterShaderParams};

enum StreamWaterSlot : std::uint32_t {
    STREAM_TRANSLATION = 15,  // "swTrs"
    STREAM_SPEED = 16,        // "swSpd"
};

class CStreamWaterShader : public CWaterShaderBase {
public:
    static const SShaderParamTable* ownParameterTable() { return &kStreamWaterShaderTable; }

    // No stage binding keeps either extra texture after the shader.
    ~CStreamWaterShader() override;
    // "swTrs" from a changed "swSpd", the extra textures when the stages were renewed; then the
    // water base.
    bool commit() override;
    bool isReady() override;

    // Both extra textures (null: none), one reference taken on each.
    void setExtraTextures(CDX9Texture* first, CDX9Texture* second);
    // The same, and every stage binding that held an old texture now holds the new one.
    void replaceExtraTextures(CDX9Texture* first, CDX9Texture* second);

    // Whether a texture, or the textures at two indices of a set, fit this shader: variation
    // key 2 is 4 or equals each texture's user value of kind 3. An index outside the set or a
    // null texture does not fit.
    bool fitsTexture(const S_DX9_GD_TEXTURE* texture) const;
    bool fitsTextures(const CDX9TexContext* set, std::uint32_t first, std::uint32_t second) const;

    CDX9Texture* extraTexture(std::uint32_t i) const { return i < 2 ? m_extra[i] : nullptr; }

private:
    CDX9Texture* m_extra[2] = {};
    const S_DX9_GD_TEXTURE* m_extraHandle[2] = {};
};

}  // namespace mgfx
