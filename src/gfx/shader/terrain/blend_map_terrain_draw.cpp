// The blend-map terrain's draws, its shader attachment and its variation keys.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/terrain/terrain_draw.h"
#include "gfx/shader/blend_map_terrain_shader.h"
#include "gfx/shader/shader.h"

namespace mgfx {
namespace blend_map_draw_detail {

constexpr std::uint32_t kBaseKey = CBlendMapTerrainShader::kBaseKey;
constexpr std::uint16_t kMissingKey = 0xFFFF;

// The scene state of every pass: all zero but its second word, 0xFFFF (no special record).
constexpr std::uint8_t kSceneState[CShader::kLayoutBytes] = {0, 0, 0, 0, 0xFF, 0xFF};

// A null shader, or one without data, counts as having no variations. The lookups that start from
// this count then find nothing and never reach variationKey, which needs a shader.
std::uint32_t variationCount(const CShader* shader) {
    const CShaderFile* data = shader ? shader->data() : nullptr;
    return data ? data->count(CShaderFile::VARIATIONS) : 0;
}

// The flags word (first key) of variation n of the shader's data.
std::uint32_t variationKey(const CShader* shader, std::uint32_t n) {
    const CShaderFile* data = shader->data();
    const std::uint8_t* record = data ? data->entry(CShaderFile::VARIATIONS, n) : nullptr;
    if (record == nullptr) return 0;
    // Reads at most four bytes, lowest first, so a shorter record is extended with zeros: the
    // bytes 10 21 00 00 (hex) give 0x2110.
    const std::uint32_t bytes = data->variationBytes() < 4 ? data->variationBytes() : 4;
    std::uint32_t key = 0;
    for (std::uint32_t b = 0; b < bytes; ++b) key |= std::uint32_t{record[b]} << (8 * b);
    return key;
}

// Compares all 32 bits and returns the first match, or -1 when no variation has the key.
std::int32_t findVariation(const CShader* shader, std::uint32_t key) {
    const std::uint32_t count = variationCount(shader);
    for (std::uint32_t n = 0; n < count; ++n)
        if (variationKey(shader, n) == key) return static_cast<std::int32_t>(n);
    return -1;
}

// The range key that variation index 'index' of the shader stands for.
std::uint16_t keyOfIndex(const CShader* shader, std::uint16_t index) {
    if (index >= variationCount(shader)) return kMissingKey;
    // The base key has no bits in its low half, so it comes back as 0, the range key that
    // setShader turns into the base key again.
    return static_cast<std::uint16_t>(variationKey(shader, index) & 0xFFFF);
}

// A null shader or one of another class counts as not physically based. Such a shader can be
// attached to a plain terrain, but the draws then return without drawing.
bool isPhysicallyBasedShader(CShader* shader) {
    const auto* blend = dynamic_cast<const CBlendMapTerrainShader*>(shader);
    return blend != nullptr && blend->isPhysicallyBasedClass();
}

// The blend-map loop's steps on top of the shared draw loop.
struct BlendMapSteps final : STerrainDrawSteps {
    BlendMapSteps(const CTerrain& t, const CTerrainDisplayList& l, CBlendMapTerrainShader& s)
        : terrain(t), list(l), shader(s) {}

    bool beginTechnique(std::uint32_t technique) override {
        shader.beginPass(technique);
        // This local array hides the member of the same name; the member is set later, in
        // setupPatch.
        float material[16];
        std::memcpy(material, terrain.parameters().bytes, sizeof material);
        shader.applyDrawStateWord(terrain.parameters().drawStateWord(), material);
        shader.applySceneState(kSceneState, nullptr, 0);
        shader.applyModeState(0, 0, 0, 0);
        shader.setPhysicallyBased(terrain.parameters().physicallyBased());
        shader.setLayerTextures(terrain.layerTextures());
        shader.setLayerTable(terrain.layers());
        return true;
    }
    void beginEntry(std::uint32_t level, const float*) override { shader.setPatchLevel(level); }
    void setupPatch(const S_TERRAIN_PATCH&, const S_TERRAIN_MATERIAL& m) override {
        // Kept for setupRange, which is handed the range but not the material of its patch.
        material = &m;
        shader.setupMaterial(m);
        setTerrainPatchWorld(&shader, terrain, list, m);
    }
    void setupRange(std::uint32_t k, const S_TERRAIN_DRAW_RANGE& range) override {
        shader.setLayerPassState(k);
        if (material) shader.setupRange(range, *material);
    }
    // Undoes what beginTechnique set, so the shader keeps no pointer into the terrain after the
    // loop.
    void endTechniques() override {
        shader.setLayerTextures(nullptr);
        shader.setLayerTable(nullptr);
    }

    const CTerrain& terrain;
    const CTerrainDisplayList& list;
    CBlendMapTerrainShader& shader;
    const S_TERRAIN_MATERIAL* material = nullptr;
};

}  // namespace blend_map_draw_detail

using namespace blend_map_draw_detail;

// A range's key field has two meanings: a variation key while no shader is attached, a variation
// index while one is. Switching goes back to keys through the old shader and then forward through
// the new one. On failure the terrain is left with no shader and with its keys; on success it
// holds one reference.
bool CBlendMapTerrain::setShader(CShader* shader) {
    const std::uint32_t rangeCount = m_counts.ranges;
    // Held across the release of the old shader, which may be the same one.
    if (shader) shader->addRef();
    if (m_shader) {
        // Must run before the release, because the old shader's data is needed to turn its indices
        // back into keys.
        for (std::uint32_t i = 0; i < rangeCount; ++i)
            m_ranges[i].key = keyOfIndex(m_shader, m_ranges[i].key);
        CShader* old = m_shader;
        m_shader = nullptr;
        old->release();
    }
    if (shader == nullptr) return true;
    if (isPhysicallyBasedShader(shader) != m_parameters.physicallyBased()) {
        shader->release();
        return false;
    }
    for (std::uint32_t i = 0; i < rangeCount; ++i) {
        const std::uint16_t key = m_ranges[i].key;
        const std::int32_t index = findVariation(shader, key == 0 ? kBaseKey : key);
        // An index has to fit the 16-bit key field it is about to replace.
        if (index < 0 || index > 0xFFFF) {
            // Ranges before i already hold indices of the new shader and are turned back; range i
            // and those after it still hold keys.
            for (std::uint32_t j = 0; j < i; ++j)
                m_ranges[j].key = keyOfIndex(shader, m_ranges[j].key);
            shader->release();
            return false;
        }
        m_ranges[i].key = static_cast<std::uint16_t>(index);
    }
    m_shader = shader;
    return true;
}

std::uint32_t CBlendMapTerrain::collectVariationKeys(std::uint32_t* keys,
                                                     std::uint32_t bytes) const {
    // A null array or fewer than four bytes gives room for nothing, and the result is 0.
    const std::uint32_t room = keys ? bytes / 4 : 0;
    std::uint32_t count = 0;
    if (room >= 1) keys[count++] = kBaseKey;
    if (room >= 2) keys[count++] = CBlendMapTerrainShader::kLayerKey;
    for (std::uint32_t i = 0; i < m_counts.ranges && count < room; ++i) {
        const std::uint16_t stored = m_ranges[i].key;
        const std::uint32_t key = m_shader ? keyOfIndex(m_shader, stored) : stored;
        // Key 0 means the base variation, which is already at position 0.
        if (key == 0) continue;
        // Bisection over the sorted keys from position 2.
        std::uint32_t low = 2, high = count;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            if (keys[middle] < key)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < count && keys[low] == key) continue;
        // The loop condition keeps count below room, so moving the tail up by one stays inside the
        // array. When room runs out, the keys kept are those met first, not the smallest.
        for (std::uint32_t j = count; j > low; --j) keys[j] = keys[j - 1];
        keys[low] = key;
        ++count;
    }
    return count;
}

void CBlendMapTerrain::draw(CDX9GraphicsDevice* device, const CTerrainDisplayList* list,
                            CDX9Texture* texture1, CDX9Texture* texture2) {
    auto* shader = dynamic_cast<CBlendMapTerrainShader*>(m_shader);
    if (shader == nullptr || list == nullptr) return;
    shader->setFirstBlendTextures(m_firstBlend);
    shader->setSecondBlendTextures(m_secondBlend);
    shader->setCallerTextures(texture1, texture2);
    shader->setMaterialTextures(m_materialTextures);
    // The layer pass's biased projection comes from this frame's scene even when no offset
    // pass ran before (a failed target push): never a stale or identity projection.
    shader->setOffsetProjection((m_flags & kDepthOffsetEnabled) ? m_depthOffset : 0.0f);
    shader->beginDraw(list->terrainMatrix());
    BlendMapSteps steps(*this, *list, *shader);
    runTerrainDrawLoop(*this, device, list, shader, 0, steps);
    // The sets were lent for this draw only. Together with endTechniques this leaves the shader
    // without the terrain's or the caller's textures.
    shader->setFirstBlendTextures(nullptr);
    shader->setSecondBlendTextures(nullptr);
    shader->setCallerTextures(nullptr, nullptr);
    shader->setMaterialTextures(nullptr);
}

void CBlendMapTerrain::drawOffsetPass(CDX9GraphicsDevice* device, const CTerrainDisplayList* list) {
    auto* shader = dynamic_cast<CBlendMapTerrainShader*>(m_shader);
    if (shader == nullptr || list == nullptr) return;
    // This pass lends only the first blend textures; the second blend, caller and material
    // textures are set by draw alone.
    shader->setFirstBlendTextures(m_firstBlend);
    shader->setOffsetProjection((m_flags & kDepthOffsetEnabled) ? m_depthOffset : 0.0f);
    shader->beginDraw(list->terrainMatrix());
    BlendMapSteps steps(*this, *list, *shader);
    runTerrainDrawLoop(*this, device, list, shader, 1, steps);
    shader->setFirstBlendTextures(nullptr);
}

}  // namespace mgfx
