// The state manager's per-item constants: material colours from a draw-state word and the
// skinning weight count.
#include <cstring>

#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace {

bool drawStateBit(std::uint32_t word, std::uint32_t bit) { return ((word >> bit) & 1) != 0; }

void setMaterialVector(CShaderParameterBlock* block, std::uint32_t slot, const float v[4]) {
    if (block) setCachedShaderVector(block, slot, v);
}

// out = factor x colour, component by component; false (nothing written) when the colour
// equals the cached one.
bool scaleUncachedColour(float out[4], float cached[4], const float factor[4],
                         const float colour[4]) {
    // Unchanged colours end here with out untouched, so callers must use it only when the result
    // is true.
    if (cached[0] == colour[0] && cached[1] == colour[1] && cached[2] == colour[2] &&
        cached[3] == colour[3])
        return false;
    for (int i = 0; i < 4; ++i) {
        // The cache holds the colour as given, not the product, because the next call compares
        // against an unscaled material colour.
        cached[i] = colour[i];
        out[i] = factor[i] * colour[i];
    }
    return true;
}

}  // namespace

// The word decides which colours come from the material and which are fixed. Its changes are
// handled first, as they may reset the caches that the material colours are then compared with.
void CShaderStateManager::applyMaterial(std::uint32_t word, const float* material) {
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kBlack[4] = {0, 0, 0, 1};
    CShaderParameterBlock* m = m_blocks[BLOCK_MATERIAL];
    Storage& s = m_storage;
    if (word != m_materialWord) {
        const std::uint32_t changed = word ^ m_materialWord;
        // The low byte governs diffuse and ambient, the next byte specular and emissive, so a
        // change in one leaves the constants of the other alone.
        if (changed & 0xFF) {
            const bool b1 = drawStateBit(word, 1), b5 = drawStateBit(word, 5);
            // Bits 1 and 5 each set one component and its complement: with only bit 1 set, the
            // vector is {1, 0, 1, 0}.
            const float source[4] = {b1 ? 1.0f : 0.0f, b5 ? 1.0f : 0.0f, b5 ? 0.0f : 1.0f,
                                     b1 ? 0.0f : 1.0f};
            setMaterialVector(m, M_DIFF_SRC, source);
            if (!drawStateBit(word, 0)) {
                setMaterialVector(m, M_DIFF, s.sceneColor);
                // The scene colour alone equals the scene colour times white. Caching white keeps
                // the cache true to the constant, and a white material later needs no write.
                std::memcpy(s.cachedDiffuse, kWhite, sizeof kWhite);
            }
            if (!drawStateBit(word, 4)) {
                setMaterialVector(m, M_AMB, s.sceneColor);
                std::memcpy(s.cachedAmbient, kWhite, sizeof kWhite);
            }
        }
        if (changed & 0xFF00) {
            setBlockScalar(BLOCK_MATERIAL, M_SPEC_ON, (word >> 8) & 0xF);
            const float source[4] = {drawStateBit(word, 9) ? 1.0f : 0.0f,
                                     drawStateBit(word, 13) ? 1.0f : 0.0f, 0, 0};
            setMaterialVector(m, M_MAT_SRC, source);
            if (!drawStateBit(word, 8)) setMaterialVector(m, M_SPEC, kBlack);
            if (!drawStateBit(word, 12)) setMaterialVector(m, M_EMIS, kBlack);
        }
        m_materialWord = word;
    }
    // Without material values the word's effects stand and the colours stay as they are. Otherwise
    // up to 16 floats are read, four for each enabled colour.
    if (!material) return;
    float colour[4];
    if (drawStateBit(word, 0) &&
        scaleUncachedColour(colour, s.cachedDiffuse, s.sceneColor, material))
        setMaterialVector(m, M_DIFF, colour);
    if (drawStateBit(word, 4) &&
        scaleUncachedColour(colour, s.cachedAmbient, s.sceneColor, material + 4))
        setMaterialVector(m, M_AMB, colour);
    if (drawStateBit(word, 8)) setMaterialVector(m, M_SPEC, material + 8);
    if (drawStateBit(word, 12)) setMaterialVector(m, M_EMIS, material + 12);
}

void CShaderStateManager::setSkinWeightCount(std::uint32_t weights) {
    static const std::int32_t kSkinBools[5][3] = {
        {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1},
    };
    CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
    // The table below has rows for 0 to 4 weights, so a larger count changes nothing.
    if (!g || weights > 4) return;
    // The inline loop constant doubles as the record of the last count, so a repeated count skips
    // all three updates.
    const SShaderParamSlot* loop = g->slot(G_BLOOP);
    if (loop && loop->storage == SHADER_STORAGE_INLINE &&
        static_cast<std::uint32_t>(loop->value.i[0]) == weights)
        return;
    setBlockScalar(BLOCK_GLOBAL, G_BLOOP, weights);
    setBlockBools(BLOCK_GLOBAL, G_SKIN, 0, 3, kSkinBools[weights]);
    float* mask = &m_storage.wmask[0][0];
    // The mask starts with one 1 per weight: 3 weights give 1, 1, 1 and five zeros. The eight
    // floats fill the two registers marked dirty.
    for (std::uint32_t i = 0; i < 8; ++i) mask[i] = i < weights ? 1.0f : 0.0f;
    markShaderConstantsDirty(g, G_WMASK, 0, 2);
}

}  // namespace mgfx
