// The draw loop every terrain draw shares: activate the shader, then per technique and per
// listed patch pick the range group, set the patch up, bind the streams and draw each range as
// an indexed strip; clear the technique, end the techniques and detach. A draw adds its own
// per-technique, per-patch and per-range steps through STerrainDrawSteps.
#pragma once

#include <cstdint>

namespace mgfx {

class CDX9GraphicsDevice;
class CShader;
class CTerrain;
class CTerrainDisplayList;
struct S_TERRAIN_DRAW_RANGE;
struct S_TERRAIN_MATERIAL;
struct S_TERRAIN_PATCH;

struct STerrainDrawSteps {
    virtual ~STerrainDrawSteps() = default;
    // After the technique is selected; false stops the draw like a refused technique.
    virtual bool beginTechnique(std::uint32_t /*technique*/) { return true; }
    // Per entry with transition bands: the patch's level and the morph plane (already written
    // to parameter 1 of the shader's own table).
    virtual void beginEntry(std::uint32_t /*level*/, const float* /*morphPlane*/) {}
    // The patch's material set-up, before the streams are bound.
    virtual void setupPatch(const S_TERRAIN_PATCH& patch, const S_TERRAIN_MATERIAL& material) = 0;
    // Before each range's commit; k counts from 0 at the group's first range.
    virtual void setupRange(std::uint32_t /*k*/, const S_TERRAIN_DRAW_RANGE& /*range*/) {}
    // After the last technique, before endItem and detachTextureSet.
    virtual void endTechniques() {}
};

// The shared loop with the given range variant. Nothing for an empty list or a null shader.
void runTerrainDrawLoop(const CTerrain& terrain, CDX9GraphicsDevice* device,
                        const CTerrainDisplayList* list, CShader* shader, std::uint32_t variant,
                        STerrainDrawSteps& steps);

// Stores the matrix as world matrix 0 of the shader's matrix set (the transform block's palette).
void storeTerrainWorld(CShader* shader, const float* matrix);

// The world matrix of a patch (the list's terrain matrix, height-scaled for shader data older
// than format 0x30303031), stored as world matrix 0 of the shader's matrix set, and parameter
// 0 of the shader's own table set to (m, height scale, m, height offset).
void setTerrainPatchWorld(CShader* shader, const CTerrain& terrain, const CTerrainDisplayList& list,
                          const S_TERRAIN_MATERIAL& material);

}  // namespace mgfx
