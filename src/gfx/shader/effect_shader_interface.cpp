// The texture lookup the effect shaders' draw functions share.
#include "gfx/shader/effect_shader_interface.h"

#include "gfx/device/device_resources.h"

namespace mgfx {

// Finds a texture by set and index. A missing table or set, a set number or index past its count
// and an empty slot lead alike to the default texture's record, so callers get null only without a
// default texture.
const S_DX9_GD_TEXTURE* effectSetTexture(const S_EFFECT_SHADER_CONTEXT& context,
                                         std::uint32_t set, std::uint32_t index) {
    if (context.textureSets != nullptr && set < context.textureSetCount) {
        const CDX9TexContext* textures = context.textureSets[set];
        if (textures != nullptr && index < textures->m_count && textures->m_textures != nullptr &&
            textures->m_textures[index] != nullptr) {
            return textures->m_textures[index];
        }
    }
    return context.defaultTexture != nullptr ? &context.defaultTexture->m_record : nullptr;
}

}  // namespace mgfx
