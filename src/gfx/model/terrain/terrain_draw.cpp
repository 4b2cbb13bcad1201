// The draw loop the terrain draws share.
#include "gfx/model/terrain/terrain_draw.h"

namespace mgfx {

void runTerrainDrawLoop(const CTerrain&, CDX9GraphicsDevice*, const CTerrainDisplayList*, CShader*,
                        std::uint32_t, STerrainDrawSteps&) {}
void setTerrainPatchWorld(CShader*, const CTerrain&, const CTerrainDisplayList&,
                          const S_TERRAIN_MATERIAL&) {}

}  // namespace mgfx
