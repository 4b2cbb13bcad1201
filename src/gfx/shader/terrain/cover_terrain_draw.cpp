// The cover terrain's draw, its shader and its variation keys.
#include <array>
#include <cstring>

#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/terrain/terrain_draw.h"
#include "gfx/shader/cover_terrain_shader.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace cover_terrain_draw_detail {

// The range variant the cover draw uses: every range after the first of a patch.
constexpr std::uint32_t kCoverRangeVariant = 3;

// The scene state of every cover pass: no stage records and no special record (0xFFFF).
constexpr std::array<std::uint8_t, CShader::kLayoutBytes> coverSceneState() {
    std::array<std::uint8_t, CShader::kLayoutBytes> bytes{};
    bytes[4] = 0xFF;
    bytes[5] = 0xFF;
    return bytes;
}
constexpr std::array<std::uint8_t, CShader::kLayoutBytes> kCoverSceneState = coverSceneState();

class CoverDrawSteps final : public STerrainDrawSteps {
public:
    CoverDrawSteps(const CTerrain& terrain, const CTerrainDisplayList& list,
                   CCoverTerrainShader& shader)
        : m_terrain(terrain), m_list(list), m_shader(shader) {
        // The parameters are the pass's draw-state description: its first 16 floats are the
        // material colours.
        std::memcpy(m_description, terrain.parameters().bytes, sizeof m_description);
    }

    bool beginTechnique(std::uint32_t) override {
        m_shader.applyDrawStateWord(m_terrain.parameters().drawStateWord(), m_description);
        m_shader.applySceneState(kCoverSceneState.data(), nullptr, 0);
        m_shader.applyModeState(0, 0, 0, 0);
        m_shader.setLayerTextures(m_terrain.layerTextures());
        m_shader.setLayerTable(m_terrain.layers());
        return true;
    }
    void setupPatch(const S_TERRAIN_PATCH&, const S_TERRAIN_MATERIAL& material) override {
        m_material = &material;
        storeTerrainWorld(&m_shader, m_list.terrainMatrix());  // unchanged
        m_shader.setupPatch(material);
    }
    void setupRange(std::uint32_t, const S_TERRAIN_DRAW_RANGE& range) override {
        if (m_material) m_shader.setupRange(range, *m_material);
    }
    void endTechniques() override {
        m_shader.setLayerTextures(nullptr);
        m_shader.setLayerTable(nullptr);
    }

private:
    const CTerrain& m_terrain;
    const CTerrainDisplayList& m_list;
    CCoverTerrainShader& m_shader;
    const S_TERRAIN_MATERIAL* m_material = nullptr;
    float m_description[16] = {};
};

}  // namespace cover_terrain_draw_detail

std::uint32_t CCoverTerrain::collectVariationKeys(std::uint32_t* keys, std::uint32_t bytes) const {
    const std::uint32_t room = bytes / 4;
    if (keys == nullptr) return 0;
    if (room == 1) {
        keys[0] = CCoverTerrainShader::kOrdinaryKey;
        return 1;
    }
    if (room < 3) return 0;
    keys[0] = CCoverTerrainShader::kOrdinaryKey;
    keys[1] = 0x10000000u;
    keys[2] = 0x30000000u;
    return 3;
}

void CCoverTerrain::draw(CDX9GraphicsDevice* device, const CTerrainDisplayList* list, CDX9Texture*,
                         CDX9Texture*) {
    // Only a cover terrain shader knows the cover draw's steps; anything else draws nothing.
    auto* shader = dynamic_cast<CCoverTerrainShader*>(m_shader);
    if (shader == nullptr || list == nullptr) return;
    shader->setMaterialTextures(m_materialTextures);
    cover_terrain_draw_detail::CoverDrawSteps steps(*this, *list, *shader);
    runTerrainDrawLoop(*this, device, list, shader, cover_terrain_draw_detail::kCoverRangeVariant,
                       steps);
    shader->setMaterialTextures(nullptr);
}

bool CCoverTerrain::setShader(CShader* shader) {
    if (shader) shader->addRef();
    safeRelease(m_shader);
    m_shader = shader;
    return true;
}

}  // namespace mgfx
