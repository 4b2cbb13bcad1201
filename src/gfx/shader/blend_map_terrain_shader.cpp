// The blend-map terrain shader: slots, passes, device states and register tables.
#include "gfx/shader/blend_map_terrain_shader.h"

#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/shader_register_table.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {
namespace blend_map_shader_detail {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Looks up one entry of a set. A missing set, a negative index or an index at or past m_count
// gives null, so callers may pass -1 or an unchecked sum such as firstBlendIndex + textureOffset.
const S_DX9_GD_TEXTURE* setTexture(const CDX9TexContext* set, std::int32_t index) {
    if (set == nullptr || set->m_textures == nullptr || index < 0 ||
        static_cast<std::uint32_t>(index) >= set->m_count)
        return nullptr;
    return set->m_textures[index];
}

// Swaps a counted pointer. The new value gains its reference before the old one is released, so it
// survives even if that release frees something that was keeping it alive. Passing the pointer
// already held leaves its count unchanged.
template <class T>
void hold(T*& place, T* value) {
    if (value == place) return;
    if (value) value->addRef();
    T* old = place;
    place = value;
    if (old) old->release();
}

// Null when the manager, its view or the view's camera is missing; callers then skip or default
// their camera work.
const S_CAMERA* viewCamera(const CShaderStateManager* m) {
    const SViewRecord* view = m ? m->view() : nullptr;
    return view ? view->camera : nullptr;
}

// p x m for a point (w = 1).
void transformPoint(float out[4], const float* p, const float* m) {
    // Row-vector order, with the translation in m[12..14]: p = (1, 2, 3) and an identity matrix
    // whose m[12] is 10 give out[0] = 1 + 10 = 11. The fourth column is ignored, so m must be
    // affine.
    for (int c = 0; c < 3; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    out[3] = 1.0f;
}

}  // namespace blend_map_shader_detail

using namespace blend_map_shader_detail;

CBlendMapTerrainShader::~CBlendMapTerrainShader() {
    releaseTextureSets();
    for (CShaderRegisterTable*& table : m_tables) {
        if (table) table->release();
        table = nullptr;
    }
}

// ---- Texture sets -------------------------------------------------------------------------------

void CBlendMapTerrainShader::setLayerTextures(CDX9TexContext* set) { hold(m_layerSet, set); }
void CBlendMapTerrainShader::setFirstBlendTextures(CDX9TexContext* set) {
    hold(m_firstBlendSet, set);
}
void CBlendMapTerrainShader::setSecondBlendTextures(CDX9TexContext* set) {
    hold(m_secondBlendSet, set);
}
void CBlendMapTerrainShader::setCallerTextures(CDX9Texture* first, CDX9Texture* second) {
    hold(m_caller[0], first);
    hold(m_caller[1], second);
}
void CBlendMapTerrainShader::setMaterialTextures(CDX9TexContext* set) { hold(m_materialSet, set); }

void CBlendMapTerrainShader::releaseTextureSets() {
    setLayerTextures(nullptr);
    setFirstBlendTextures(nullptr);
    setSecondBlendTextures(nullptr);
    setCallerTextures(nullptr, nullptr);
    setMaterialTextures(nullptr);
}

// ---- Variations and usages ----------------------------------------------------------------------

std::uint32_t CBlendMapTerrainShader::variationFlags(std::uint32_t n) const {
    // No data or no such record reads as flags 0, which selects no kind and no extra textures in
    // routeSlots.
    const std::uint8_t* record = m_data ? m_data->entry(CShaderFile::VARIATIONS, n) : nullptr;
    if (record == nullptr) return 0;
    const std::uint32_t bytes = m_data->variationBytes() < 4 ? m_data->variationBytes() : 4;
    std::uint32_t flags = 0;
    // Lowest byte first: the record bytes 00 20 00 10 give 0x10002000, which is kind 0x2000. Bytes
    // missing from a short record stay zero.
    for (std::uint32_t b = 0; b < bytes; ++b) flags |= std::uint32_t{record[b]} << (8 * b);
    return flags;
}

// Linear search in which the first match wins if several variations share a flags word. Records
// shorter than four bytes cannot match kBaseKey or kLayerKey, because their top byte reads as
// zero.
std::int32_t CBlendMapTerrainShader::findVariation(std::uint32_t key) const {
    const std::uint32_t count = m_data ? m_data->count(CShaderFile::VARIATIONS) : 0;
    for (std::uint32_t n = 0; n < count; ++n)
        if (variationFlags(n) == key) return static_cast<std::int32_t>(n);
    return -1;
}

std::int32_t CBlendMapTerrainShader::usageSampler(std::uint32_t usage) const {
    return terrainUsageSampler(*this, usage);
}

// Compares the whole record, not just the four bytes of the flags word, so variations that differ
// in a later key are told apart. With no key bytes the base check alone decides.
bool CBlendMapTerrainShader::acceptVariation(const std::uint8_t* record,
                                             const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    const std::uint32_t bytes = m_data ? m_data->variationBytes() : 0;
    if (bytes == 0) return true;
    return record != nullptr && pending != nullptr && std::memcmp(record, pending, bytes) == 0;
}

// ---- Readiness and activation -------------------------------------------------------------------

bool CBlendMapTerrainShader::isReady() {
    if (!CShader::isReady()) return false;
    std::memcpy(m_inverse, kIdentity, sizeof m_inverse);
    std::memcpy(m_biased, kIdentity, sizeof m_biased);
    std::memcpy(m_plain, kIdentity, sizeof m_plain);
    std::memcpy(m_normal, kIdentity, sizeof m_normal);
    // The block is given the address of three rows of four floats (48 bytes). Commit later
    // rewrites m_normal in place and marks those registers dirty, so this array must stay the
    // parameter's storage.
    if (m_ownBlock) m_ownBlock->setDataPointer(P_NORMAL_L2V, m_normal, 3 * 4 * sizeof(float));
    for (std::uint32_t i = 0; i < 2; ++i) {
        // An existing table is kept and built again. If creating or building it fails,
        // m_tableBuilt stays false and beginPass runs that pass without a table. Table i belongs
        // to pass i.
        if (m_tables[i] == nullptr) m_tables[i] = CShaderRegisterTable::create(this, m_allocator);
        m_tableBuilt[i] = m_tables[i] != nullptr && buildRegisterTable(this, m_tables[i], i == 1);
    }
    m_pass = kNoPass;
    m_level = kNoPass;
    m_physicallyBased = false;
    const char* name = getName();
    // Matches the text anywhere in the name. The result decides whether blend index 1 and the
    // second caller texture are used.
    m_rtt2 = name != nullptr && std::strstr(name, "Rtt2") != nullptr;
    m_status |= RESOLVE_AT_ONCE;
    m_variationOverride = -1;
    return true;
}

bool CBlendMapTerrainShader::activate() {
    if (!CShader::activate()) return false;
    m_pass = kNoPass;
    m_level = kNoPass;
    // Must run before beginPass or setLayerPassState changes the device, since detachTextureSet
    // puts back exactly these values.
    if (CDX9GraphicsDevice* d = m_device) {
        m_saved.alphaFunction = d->getCachedAlphaFunc();
        m_saved.alphaReference = d->getCachedAlphaRef();
        m_saved.blendWord = d->getCachedBlend();
        m_saved.alphaBlend[0] = d->getCachedAlphaBlendEnable(0);
        m_saved.alphaBlend[1] = d->getCachedAlphaBlendEnable(1);
        m_saved.alphaTest = d->getCachedAlphaTestEnable();
        m_saved.depthWrite = d->getCachedZWriteEnable();
    }
    m_biasApplied = false;
    return true;
}

void CBlendMapTerrainShader::detachTextureSet() {
    CShaderStateManager* m = m_stateManager;
    for (std::uint32_t i = 0; i < kTextureSlots; ++i) {
        if (m_device) m_device->setTextureStage(i, nullptr);
        m_textures[i] = unmanaged();
    }
    // Slots are plain pointers without a reference of their own, so they must not be kept beyond
    // the sets they point into.
    for (const S_DX9_GD_TEXTURE*& t : m_slots) t = nullptr;
    // Commit may have left the eye in terrain space in the shared view block; the camera's own eye
    // goes back for whatever draws next.
    if (const S_CAMERA* camera = viewCamera(m))
        setCachedShaderVector(m->block(CShaderStateManager::BLOCK_VIEW), CShaderStateManager::V_EYE,
                              camera->eye);
    if (CDX9GraphicsDevice* d = m_device) {
        // One call sets both function and reference, so a difference in either restores the pair.
        // States that already match are left alone.
        if (d->getCachedAlphaFunc() != m_saved.alphaFunction ||
            d->getCachedAlphaRef() != m_saved.alphaReference)
            d->setAlphaTest(m_saved.alphaFunction, m_saved.alphaReference);
        if (d->getCachedBlend() != m_saved.blendWord) d->setBlendMode(m_saved.blendWord);
        for (std::uint32_t i = 0; i < 2; ++i)
            if (d->getCachedAlphaBlendEnable(i) != m_saved.alphaBlend[i])
                setAlphaBlendEnableCached(d, i, m_saved.alphaBlend[i] != 0);
        if (d->getCachedAlphaTestEnable() != m_saved.alphaTest)
            d->setAlphaTestEnable(m_saved.alphaTest != 0);
        if (d->getCachedZWriteEnable() != m_saved.depthWrite)
            d->setZWriteEnable(m_saved.depthWrite != 0);
    }
    // True when the last layer range was the first of its group, which leaves the biased matrix in
    // the state manager.
    if (m_biasApplied) {
        writeSceneProjection(m_plain);
        m_biasApplied = false;
    }
    useRegisterTable(m, nullptr);
    CShader::detachTextureSet();
}

// ---- Draw steps ---------------------------------------------------------------------------------

void CBlendMapTerrainShader::writeSceneProjection(const float* matrix) {
    CShaderStateManager* m = m_stateManager;
    // A bitwise comparison, so an unchanged matrix causes no new write; 0 and -0 count as
    // different, which costs just an extra write.
    if (std::memcmp(m->worldToProjection(), matrix, 16 * sizeof(float)) != 0)
        m->setWorldToProjection(matrix);
}

void CBlendMapTerrainShader::setAlphaBlend(bool on) {
    if (!m_device) return;
    setAlphaBlendEnableCached(m_device, 0, on);
    if (m_rtt2) setAlphaBlendEnableCached(m_device, 1, on);
}

// Call this while the scene's own matrix is in the state manager: whatever is there is saved as
// m_plain and later restored as the plain one.
void CBlendMapTerrainShader::setOffsetProjection(float depthOffset) {
    std::memcpy(m_plain, m_stateManager->worldToProjection(), sizeof m_plain);
    const S_CAMERA* camera = viewCamera(m_stateManager);
    if (depthOffset <= 0.0f || camera == nullptr) {
        std::memcpy(m_biased, m_plain, sizeof m_biased);
        return;
    }
    const float n = camera->nearDistance;
    const float f = camera->farDistance;
    float projection[16];
    std::memcpy(projection, camera->projection, sizeof projection);
    // With x = 2, near 1 and far 5 the shift is 2 * 2 * 5 * 1 / 4 = 5. Near and far must differ.
    const float shift = 2.0f * depthOffset * f * n / (f - n);
    // Element 14 is the constant term of clip z. Reversed depth runs the other way, so the sign
    // flips to keep the offset in the same direction.
    if (camera->flags & S_CAMERA::kReversedDepth)
        projection[14] -= shift;
    else
        projection[14] += shift;
    multiplyMatrix(m_biased, camera->view, projection);
}

// Keeps the pointer, so the matrix must stay valid until setupMaterial has inverted it. Null
// stands for the identity.
void CBlendMapTerrainShader::beginDraw(const float* terrainMatrix) {
    m_terrainMatrix = terrainMatrix;
    m_inverseReady = false;
    m_normalReady = false;
}

void CBlendMapTerrainShader::beginPass(std::uint32_t pass) {
    // Recorded for passes above 1 too, because setupRange and setLayerPassState branch on it;
    // those passes get no table or device state here.
    m_pass = pass;
    if (pass > 1) return;
    const std::int32_t base = findVariation(kBaseKey);
    if (base >= 0 && m_tableBuilt[pass]) {
        selectVariationIndex(static_cast<std::uint32_t>(base));
        useRegisterTable(m_stateManager, m_tables[pass]);
    }
    CDX9GraphicsDevice* d = m_device;
    if (d == nullptr) return;
    if (pass == 0) {
        const CDX9Surface* target = d->getColorTarget(0);
        if (target && target->m_width > 0 && target->m_height > 0) {
            // Scale and offset pairs that take clip -1..1 to 0..1, with y flipped, plus half a
            // pixel. An 800 x 600 target gives offsets 0.500625 and about 0.500833. Empty targets
            // are skipped to avoid dividing by zero.
            const float clip[4] = {0.5f, 0.5f + 0.5f / static_cast<float>(target->m_width), -0.5f,
                                   0.5f + 0.5f / static_cast<float>(target->m_height)};
            if (m_ownBlock) setCachedShaderVector(m_ownBlock, P_CLIP_TO_RTT, clip);
        }
        d->setAlphaTestEnable(false);
        return;
    }
    // Starts pass 1 in the state of the blended ranges. The blend word and alpha function are set
    // once here, as setLayerPassState switches just the enables, depth writing and the projection.
    setAlphaBlend(true);
    d->setAlphaTestEnable(true);
    d->setBlendMode(kBlendWord);
    d->setAlphaTest(kAlphaFunction, 0);
}

void CBlendMapTerrainShader::setupMaterial(const S_TERRAIN_MATERIAL& material) {
    // Done before the block check because commit needs m_inverse for the eye and lights even
    // without an own block. Later materials of the same draw reuse it.
    if (!m_inverseReady) {
        std::memcpy(m_inverse, kIdentity, sizeof m_inverse);
        if (m_terrainMatrix) invertAffine(m_inverse, m_terrainMatrix);
        m_inverseReady = true;
    }
    if (m_ownBlock == nullptr) return;
    setCachedShaderVector(m_ownBlock, P_BMSIZE, material.bmsize);
    setCachedShaderVector(m_ownBlock, P_TEXSIZE_FAR, material.texsizeFar);
}

// Range 0 of a group is opaque, writes depth and uses the biased projection; later ranges blend
// over it without writing depth. For k = 0, 1, 2, 0 the projection switches at the first, second
// and fourth call. setOffsetProjection must have run before, or the matrices are stale.
void CBlendMapTerrainShader::setLayerPassState(std::uint32_t k) {
    if (m_pass != 1 || m_device == nullptr) return;
    CDX9GraphicsDevice* d = m_device;
    if (k > 0) {
        d->setAlphaTestEnable(true);
        setAlphaBlend(true);
        d->setZWriteEnable(false);
        if (m_biasApplied) {
            writeSceneProjection(m_plain);
            m_biasApplied = false;
        }
        return;
    }
    d->setAlphaTestEnable(false);
    setAlphaBlend(false);
    d->setZWriteEnable(true);
    if (!m_biasApplied) {
        writeSceneProjection(m_biased);
        m_biasApplied = true;
    }
}

void CBlendMapTerrainShader::setupRange(const S_TERRAIN_DRAW_RANGE& range,
                                        const S_TERRAIN_MATERIAL& material) {
    // range.key is used directly as a variation index, unlike the key of findVariation, which is a
    // flags word. An override replaces it for all ranges until set back to a negative value.
    const std::int32_t variation =
        m_variationOverride >= 0 ? m_variationOverride : static_cast<std::int32_t>(range.key);
    selectVariationIndex(static_cast<std::uint32_t>(variation));
    // In these cases only the variation matters; the slots and layer scales keep their earlier
    // contents.
    if (m_variationOverride >= 0 || m_pass == 2 || m_pass == 4 || m_pass == 5) return;

    // Three layers fill slots 0..2 and the six floats of m_layerScales. Further layers of the
    // range are ignored.
    const std::uint32_t count = range.layerCount < 3 ? range.layerCount : 3;
    const S_TERRAIN_LAYER* layer[3] = {};
    for (std::uint32_t i = 0; i < count && m_layers; ++i) {
        // The range's layer numbers must be valid indices into the table given to setLayerTable.
        // Without a table the entries stay null and the steps below skip them.
        layer[i] = &m_layers[range.layers[i]];
        m_layerScales[2 * i] = layer[i]->uScale;
        m_layerScales[2 * i + 1] = layer[i]->vScale;
        m_slots[i] = setTexture(m_layerSet, layer[i]->baseTexture);
    }
    if (range.flags & 0x04)
        m_slots[5] = setTexture(m_firstBlendSet, material.firstBlendIndex + range.textureOffset);

    auto second = [&](std::uint32_t i) {
        return layer[i] ? setTexture(m_layerSet, layer[i]->secondTexture) : nullptr;
    };
    const bool mainPass = m_pass == 0 || m_pass == 6 || m_pass == 7 || m_pass == 8;
    if (mainPass) {
        if (range.flags & 0x02) {
            m_slots[6] = m_caller[0] ? &m_caller[0]->m_record : nullptr;
            if (m_rtt2) m_slots[7] = m_caller[1] ? &m_caller[1]->m_record : nullptr;
        }
        if (range.flags & 0x08)
            m_slots[8] = setTexture(m_secondBlendSet, material.secondBlendIndex);
        // Does not depend on the range flags. routeSlots does not bind slot 9, so the texture is
        // handed over here through onSetParameter.
        if (m_materialSet && material.secondBlendIndex >= 0) {
            m_slots[9] = setTexture(m_materialSet, material.secondBlendIndex);
            onSetParameter(17, m_slots[9], m_materialSet);
        }
        if (m_physicallyBased) {
            // Physically based drawing keeps layer 0 in slot 3 and layer 1 in slot 4 whatever the
            // layer flags say, matching routeSlots, which then binds both.
            if (layer[0]) m_slots[3] = second(0);
            if (layer[1]) m_slots[4] = second(1);
        } else {
            const bool has0 = layer[0] && (layer[0]->flags & 0x01);
            const bool has1 = layer[1] && (layer[1]->flags & 0x01);
            // The second textures are packed: if only layer 1 has flag 0x01, its texture goes to
            // slot 3, not 4. routeSlots binds slot 3 when either flag is set and slot 4 only when
            // both are.
            if (has0 && has1) {
                m_slots[3] = second(0);
                m_slots[4] = second(1);
            } else if (has0) {
                m_slots[3] = second(0);
            } else if (has1) {
                m_slots[3] = second(1);
            }
        }
        // Relies on P_SPEC1 following P_SPEC0 directly. The 0x04 tested here is a layer flag,
        // unrelated to the range flag 0x04 above.
        for (std::uint32_t i = 0; i < 2 && m_ownBlock; ++i)
            if (layer[i] && (layer[i]->flags & 0x04))
                setCachedShaderVector(m_ownBlock, P_SPEC0 + i, layer[i]->parameter);
    } else if (m_pass == 1 && m_rtt2) {
        if (layer[0]) m_slots[3] = second(0);
        if (layer[1]) m_slots[4] = second(1);
    }
}

// ---- Commit -------------------------------------------------------------------------------------

void CBlendMapTerrainShader::bindSlot(std::uint32_t slot, std::uint32_t usage) {
    const std::int32_t reg = usageSampler(usage);
    // A usage without a sampler is skipped, but an empty slot is still written, so the stage does
    // not keep an earlier texture.
    if (reg >= 0) m_textures[reg] = m_slots[slot];
}

void CBlendMapTerrainShader::routeSlots() {
    // For example, flags 0x2110 mean kind 0x2000 with a and b set: slots 0, 1, 3, 4, 5 and 6 are
    // bound, while 2 and 8 are left out.
    const std::uint32_t flags = variationFlags(m_selected[6]);
    const std::uint32_t kind = flags & 0x7000;
    const bool a = (flags & 0x100) != 0 || m_physicallyBased;
    const bool b = (flags & 0x10) != 0 || m_physicallyBased;
    const bool kind23 = kind == 0x2000 || kind == 0x3000;
    bindSlot(0, 1);
    bindSlot(1, 2);
    // Usage 3 is shared: slot 2 feeds it for kind 0x1000 and slot 6 for kinds 0x2000 and 0x3000.
    // The kinds exclude each other, so the two cannot clash.
    if (kind == 0x1000) bindSlot(2, 3);
    if (a || b) bindSlot(3, kAuxiliaryUsage);
    if (a && b) bindSlot(4, 5);
    bindSlot(5, 0);
    if (kind23) bindSlot(6, 3);
    if (kind23 && m_physicallyBased && usageSampler(3) >= 0) bindSlot(7, 6);
    if (kind == 0x4000 || kind == 0x3000) bindSlot(8, 4);
}

bool CBlendMapTerrainShader::commit() {
    routeSlots();
    const std::uint32_t kind = variationFlags(m_selected[6]) & 0x7000;
    CShaderStateManager* m = m_stateManager;
    if (m_ownBlock) {
        // The second pair goes in with v first: layer scales 1, 2, 3, 4 become (1, 2, 4, 3). Layer
        // 2's pair follows separately in texsize1.
        const float texsize0[4] = {m_layerScales[0], m_layerScales[1], m_layerScales[3],
                                   m_layerScales[2]};
        setCachedShaderVector(m_ownBlock, P_TEXSIZE0, texsize0);
        m_ownBlock->setValue(P_TEXSIZE1, SHADER_PARAM_FLOAT2, m_layerScales + 4);
        // Skipped while the block does not use the parameter, and it then stays due, so a later
        // variation of the same draw that needs it still triggers the work.
        if (!m_normalReady && (m_ownBlock->m_used & (std::uint64_t{1} << P_NORMAL_L2V))) {
            float inverseView[16];
            std::memcpy(inverseView, kIdentity, sizeof inverseView);
            if (const S_CAMERA* camera = viewCamera(m)) invertAffine(inverseView, camera->view);
            float product[16];
            // View to world, then world to terrain: the inverse of terrain x view, whose transpose
            // is what carries normals correctly under uneven scale. Without a camera the view
            // counts as identity.
            multiplyMatrix(product, inverseView, m_inverse);
            std::memcpy(m_normal, product, 12 * sizeof(float));
            markShaderConstantsDirty(m_ownBlock, P_NORMAL_L2V, 0, 3);
            m_normalReady = true;
        }
    }
    if (const S_CAMERA* camera = viewCamera(m)) {
        CShaderParameterBlock* view = m->block(CShaderStateManager::BLOCK_VIEW);
        // These kinds get the eye and the lights in terrain space. Both go through m_inverse,
        // because lighting that mixed two spaces would be wrong.
        if (kind == 0x2000 || kind == 0x3000 || kind == 0x4000) {
            float eye[4];
            transformPoint(eye, camera->eye, m_inverse);
            setCachedShaderVector(view, CShaderStateManager::V_EYE, eye);
            m->uploadLightsTransformed(m_state0.counts, m_inverse, true);
            m->clearLightsDirty();
        } else {
            // Written again for the other kinds, since an earlier range of this draw may have left
            // a terrain-space eye in the block.
            setCachedShaderVector(view, CShaderStateManager::V_EYE, camera->eye);
        }
    }
    return CShader::commit();
}

}  // namespace mgfx
