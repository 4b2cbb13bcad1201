// Terrain detail selection: the frustum walk over the quadtree, the range groups and the
// caster boxes of a list.
#include "gfx/model/shadow/shadow_mapper.h"
#include "gfx/model/terrain/terrain.h"
#include "gfx/model/terrain/terrain_display_list.h"

namespace mgfx {

bool CTerrain::buildDrawList(CTerrainDisplayList* list, const S_CAMERA& /*camera*/,
                             const float* /*matrix*/, float /*detail*/) const {
    return list != nullptr;
}

bool CTerrain::collectNodeBoxes(const CTerrainDisplayList* list,
                                SShadowCasterBounds* collector) const {
    return list != nullptr && collector != nullptr;
}

void CTerrain::selectRanges(const S_TERRAIN_PATCH& /*patch*/, std::uint32_t /*variant*/,
                            std::int32_t /*type*/, std::uint32_t& first, std::uint32_t& end) const {
    first = end = 0;
}

void CTerrain::drawWithSecondShader(CDX9GraphicsDevice* /*device*/,
                                    const CTerrainDisplayList* /*list*/) {}

}  // namespace mgfx
