// What a terrain's own shader (blend-map or cover) offers the terrain's draws beyond the shader
// base: the layer table the draw ranges' layer indices point into.
#pragma once

namespace mgfx {

struct S_TERRAIN_LAYER;

class ITerrainRenderer {
public:
    // The terrain's layer table for the draw (null detaches it).
    virtual void setLayerTable(const S_TERRAIN_LAYER* layers) = 0;

protected:
    ~ITerrainRenderer() = default;
};

}  // namespace mgfx
