// The terrain's caster boxes, appended to the shadow mapper's box array of the frame.
#include "gfx/model/shadow/shadow_mapper.h"
#include "gfx/model/terrain.h"

namespace mgfx {

bool CTerrain::addBlockBounds(const CTerrainDisplayList* list, SShadowCasterBounds* bounds) const {
    if (list == nullptr || bounds == nullptr) return false;
    for (std::uint32_t i = 0; i < list->visibleCount(); ++i) {
        const STerrainBlock& block = list->visibleBlock(i);
        SShadowCasterBox box;
        makeShadowCasterBox(box, block.minCorner, block.maxCorner, list->baseMatrix());
        if (!bounds->add(box)) break;
    }
    return true;
}

}  // namespace mgfx
