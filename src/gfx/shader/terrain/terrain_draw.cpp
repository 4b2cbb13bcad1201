// The draw loop the terrain draws share.
#include "gfx/shader/terrain/terrain_draw.h"

#include <cstdint>

#include "gfx/device/graphics_device.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace terrain_draw_detail {

// Shader data older than this keeps the height scale and offset in the world matrix.
constexpr std::uint32_t kScaledWorldFormat = 0x30303031;
// Index of the header word that setTerrainPatchWorld compares with kScaledWorldFormat.
constexpr std::uint32_t kShaderFormatWordAt = 4;
constexpr std::uint32_t kTriangleStrip = 4;
constexpr std::uint32_t kMorphPlaneParameter = 1;
constexpr std::uint32_t kScaleParameter = 0;

// Parameter n of the shader class's own table, compare-and-set; nothing when the table has no
// n. Accessories chain their names after the class's, so the class's table is the chain's root.
void setOwnVector(CShader* shader, std::uint32_t n, const float value[4]) {
    // Parameter n counts within the class's own table, and the table's base turns it into the
    // block's numbering. With a base of 6, parameter 1 is written as 7.
    CShaderParameterBlock* block = shader->ownBlock();
    const SShaderParamTable* table = block != nullptr ? block->m_table : nullptr;
    while (table != nullptr && table->parent != nullptr) table = table->parent;
    if (table == nullptr || n >= table->count) return;
    setCachedShaderVector(block, table->base + n, value);
}

// Binds the terrain's declaration, vertex stream (at the patch's offset) and index stream
// where the device holds others.
void bindTerrainStreams(CDX9GraphicsDevice* device, const CTerrain& terrain,
                        const S_TERRAIN_PATCH& patch) {
    // Patches of one terrain share the declaration and both streams, so comparing with what the
    // device holds saves most of these calls when the patches are drawn in a row.
    if (device->getCachedVertexDeclaration() != terrain.vertexDeclaration())
        device->setVertexDeclaration(terrain.vertexDeclaration());
    // The offset is part of the comparison because it differs between patches even when the buffer
    // is the same. The vertex numbers in a range count from this offset.
    const std::uint32_t stride = terrain.vertexStride();
    if (device->getCachedVertexStream(0) != terrain.vertexStream() ||
        device->getCachedStreamStride(0) != stride ||
        device->getCachedStreamOffset(0) != patch.vertexOffset) {
        device->setVertexStream(0, terrain.vertexStream(), stride, patch.vertexOffset);
    }
    if (device->getCachedIndexStream() != terrain.indexStream())
        device->setIndexStream(terrain.indexStream());
}

}  // namespace terrain_draw_detail

void runTerrainDrawLoop(const CTerrain& terrain, CDX9GraphicsDevice* device,
                        const CTerrainDisplayList* list, CShader* shader, std::uint32_t variant,
                        STerrainDrawSteps& steps) {
    namespace d = terrain_draw_detail;
    // Checked before activation, so an empty list leaves the shader and the device untouched.
    if (list == nullptr || list->getCount() == 0 || shader == nullptr || device == nullptr) return;
    // A list is only filled for a terrain with both streams; another terrain's list draws nothing.
    if (terrain.vertexStream() == nullptr || terrain.indexStream() == nullptr) return;
    if (!shader->activate()) return;
    // Without transition bands the type stays 0, no morph plane is written and beginEntry is not
    // called.
    const bool bands = terrain.usesTransitionBands();
    const S_TERRAIN_DRAW_RANGE* ranges = terrain.ranges();
    const std::uint32_t techniques = shader->getTechniqueCount();
    for (std::uint32_t i = 0; i < techniques; ++i) {
        if (!shader->setTechnique(static_cast<std::int32_t>(i))) return;
        if (!steps.beginTechnique(i)) return;
        for (std::uint32_t j = 0; j < list->getCount(); ++j) {
            const S_TERRAIN_PATCH& patch = *list->getPatch(j);
            // The index is used unchecked here. The file reader has already refused patches whose
            // material is negative or past the table.
            const S_TERRAIN_MATERIAL& material = terrain.materials()[patch.material];
            std::int32_t type = 0;
            if (bands) {
                float morphPlane[4];
                // One call gives both the range group's type and the plane. The plane has to be
                // written before the commit below for the draw to use it.
                type = list->getTransitionType(morphPlane, j, patch.level);
                d::setOwnVector(shader, d::kMorphPlaneParameter, morphPlane);
                steps.beginEntry(patch.level, morphPlane);
            }
            std::uint32_t first = 0;
            std::uint32_t end = 0;
            terrain.selectRanges(patch, variant, type, first, end);
            // The test is <= and not == because a group may end before it starts. Such a patch is
            // skipped before any material or stream set-up.
            if (end <= first) continue;
            steps.setupPatch(patch, material);
            d::bindTerrainStreams(device, terrain, patch);
            for (std::uint32_t r = first; r < end; ++r) {
                const S_TERRAIN_DRAW_RANGE& range = ranges[r];
                // The steps see a number within the group: ranges 4 and 5 of a group starting at 4
                // arrive as 0 and 1.
                steps.setupRange(r - first, range);
                // The commit comes after the last parameter write for this range and before its
                // draw call.
                shader->commit();
                // A range's start index counts from the patch's first index, so a start of 30 in a
                // patch beginning at 600 draws from 630.
                device->drawIndexedPrimitive(d::kTriangleStrip, range.minVertex, range.vertexSpan,
                                             range.startIndex + patch.firstIndex, range.indexCount);
            }
        }
        shader->clearTechnique();
    }
    steps.endTechniques();
    shader->endItem();
    shader->detachTextureSet();
}

void storeTerrainWorld(CShader* shader, const float* matrix) {
    CShaderStateManager* manager = shader != nullptr ? shader->stateManager() : nullptr;
    if (manager == nullptr) return;
    // The palette is written directly, without the compare-and-set path, so the three constants
    // from T_L2W on have to be marked dirty by hand. Without that the old world matrix could stay
    // in use.
    storeMatrix3x4Transposed(manager->paletteStorage(), 0, matrix);
    if (CShaderParameterBlock* block = manager->block(CShaderStateManager::BLOCK_TRANSFORM))
        markShaderConstantsDirty(block, CShaderStateManager::T_L2W, 0, 3);
}

void setTerrainPatchWorld(CShader* shader, const CTerrain& terrain, const CTerrainDisplayList& list,
                          const S_TERRAIN_MATERIAL& material) {
    namespace d = terrain_draw_detail;
    if (shader == nullptr) return;
    float world[16];
    // Works on a copy, since the list's matrix serves all its patches and each material brings its
    // own height scale.
    for (int i = 0; i < 16; ++i) world[i] = list.terrainMatrix()[i];
    const CShaderFile* data = shader->data();
    // Elements 4 to 7 are the terrain's y axis and element 13 is the y translation. With an
    // identity matrix, a scale of 2 and an offset of 3, a height of 5 becomes 5 * 2 + 3 = 13. A
    // shader without data gets the plain matrix.
    if (data != nullptr && data->headerWord(d::kShaderFormatWordAt) < d::kScaledWorldFormat) {
        for (int c = 4; c < 8; ++c) world[c] *= material.heightScale;
        world[13] += material.heightOffset;
    }
    storeTerrainWorld(shader, world);
    const float m = terrain.parameters().materialValue();
    // Written for both kinds of shader data, so the height values are available as a parameter
    // even when the matrix already contains them.
    const float scale[4] = {m, material.heightScale, m, material.heightOffset};
    d::setOwnVector(shader, d::kScaleParameter, scale);
}

}  // namespace mgfx
