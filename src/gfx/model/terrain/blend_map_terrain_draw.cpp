// The blend-map terrain's draws, its shader attachment and its variation keys.
#include "gfx/model/terrain/terrain.h"
#include "gfx/shader/shader.h"

namespace mgfx {

std::uint32_t CBlendMapTerrain::collectVariationKeys(std::uint32_t*, std::uint32_t) const {
    return 0;
}
void CBlendMapTerrain::draw(CDX9GraphicsDevice*, const CTerrainDisplayList*, CDX9Texture*,
                            CDX9Texture*) {}
void CBlendMapTerrain::drawOffsetPass(CDX9GraphicsDevice*, const CTerrainDisplayList*) {}
bool CBlendMapTerrain::setShader(CShader* shader) {
    if (shader) shader->addRef();
    safeRelease(m_shader);
    m_shader = shader;
    return true;
}

}  // namespace mgfx
