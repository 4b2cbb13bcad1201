// The cover terrain's draw, its shader and its variation keys.
#include "gfx/model/terrain/terrain.h"
#include "gfx/shader/shader.h"

namespace mgfx {

std::uint32_t CCoverTerrain::collectVariationKeys(std::uint32_t*, std::uint32_t) const { return 0; }
void CCoverTerrain::draw(CDX9GraphicsDevice*, const CTerrainDisplayList*, CDX9Texture*,
                         CDX9Texture*) {}
bool CCoverTerrain::setShader(CShader* shader) {
    if (shader) shader->addRef();
    safeRelease(m_shader);
    m_shader = shader;
    return true;
}

}  // namespace mgfx
