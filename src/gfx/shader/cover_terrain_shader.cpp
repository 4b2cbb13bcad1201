// The cover terrain shader: its two variations, the per-layer transforms and textures of a range,
// its alpha states, and the white and flat-normal textures every cover shader shares.
#include "gfx/shader/cover_terrain_shader.h"

#include <cstring>
#include <mutex>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_decorator.h"

// Turns each terrain draw range into shader state: a variation, two transform vectors, its
// textures and the device's alpha flags. isReady finds the variations once; a draw then runs
// activate, a technique choice, setupRange and commit for each range, and detachTextureSet last.
// setupRange only picks textures and keeps borrowed pointers, and commit moves the base and second
// ones into the sampler slots of the current technique. Texture sets are held by reference count,
// while the white and flat-normal textures are process-wide, guarded by one mutex and kept alive
// by a count of live shaders.
template class mgfx::CShaderDecorator<mgfx::CCoverTerrainShader>;

namespace mgfx {

namespace cover_terrain_shader_detail {

// (a, b, c, d) of each quarter turn.
constexpr float kRotations[4][4] = {
    {1, 0, 0, 1},
    {0, -1, 1, 0},
    {-1, 0, 0, -1},
    {0, 1, -1, 0},
};

// The shared stand-in textures and the count of the shaders that hold them.
struct SharedTextures {
    // Guards the count and both pointers, which constructors, destructors, draws and the static
    // queries all reach.
    std::mutex lock;
    std::uint32_t holders = 0;
    // Each pointer owns one reference. It is null until a range first needs the texture, and again
    // once the last holder has gone.
    CDX9Texture* white = nullptr;
    CDX9Texture* flatNormal = nullptr;
};

// Built on the first call, so a shader constructed during static initialisation still finds a
// working mutex.
SharedTextures& shared() {
    static SharedTextures textures;
    return textures;
}

// A 1x1 texture of format code 1 whose one pixel is 'pixel'; null when it cannot be made or
// filled.
CDX9Texture* makeSharedTexture(CDX9GraphicsDevice* device, std::uint32_t pixel) {
    if (device == nullptr) return nullptr;
    CDX9Texture* texture = device->createTextureObject(1, 1, 1, FORMAT_A8R8G8B8, 0);
    if (texture == nullptr) return nullptr;
    constexpr std::uint32_t kWriteLock = 2;
    S_DX9_GD_LOCKED locked{};
    // When the lock fails the texture is given back, so no caller gets one whose pixel was never
    // written.
    if (texture->lockLevel(0, kWriteLock, &locked) != 0 || locked.data == nullptr) {
        texture->release();
        return nullptr;
    }
    // Four bytes fill the whole level, since a 1x1 A8R8G8B8 image is one 32-bit pixel. 0xFF8080FF
    // has red and green at half and blue at full, which as a normal points straight out.
    std::memcpy(locked.data, &pixel, sizeof pixel);
    texture->unlockLevel(0);
    return texture;
}

// The record of a shared texture, made first when absent; null when it cannot be made.
const S_DX9_GD_TEXTURE* sharedTexture(CDX9GraphicsDevice* device, bool flatNormal) {
    SharedTextures& s = shared();
    std::lock_guard<std::mutex> guard(s.lock);
    // A reference to the shared pointer itself, so the assignment below stores the new texture for
    // every shader.
    CDX9Texture*& texture = flatNormal ? s.flatNormal : s.white;
    // Without a holder nothing is made, because no destructor would be left to release it. A
    // failed attempt leaves the pointer null, so the next range that asks tries again.
    if (texture == nullptr && s.holders != 0)
        texture = makeSharedTexture(device, flatNormal ? CCoverTerrainShader::kFlatNormalPixel
                                                       : CCoverTerrainShader::kWhitePixel);
    // The record lies inside the texture object, so the result stays valid only while some shader
    // is counted as a holder.
    return texture != nullptr ? &texture->m_record : nullptr;
}

// Gives a borrowed pointer: no reference is taken, so it must not outlive the set. An index
// outside the set gives null; with two textures, 0 and 1 are valid and 2 is not.
const S_DX9_GD_TEXTURE* textureOfSet(const CDX9TexContext* set, std::int32_t index) {
    if (set == nullptr || set->m_textures == nullptr || index < 0 ||
        static_cast<std::uint32_t>(index) >= set->m_count)
        return nullptr;
    return set->m_textures[index];
}

// Reads the key with its lowest byte first at any alignment: bytes 00 01 00 70 give 0x70000100.
// The record must hold at least four bytes.
std::uint32_t keyOf(const std::uint8_t* record) {
    return std::uint32_t{record[0]} | std::uint32_t{record[1]} << 8 |
           std::uint32_t{record[2]} << 16 | std::uint32_t{record[3]} << 24;
}

// Takes the new reference before dropping the old one, and stores the new pointer first, so 'held'
// never names a set that has been let go. Passing the set already held changes no count.
void replaceSet(CDX9TexContext*& held, CDX9TexContext* set) {
    if (set == held) return;
    if (set) set->addRef();
    CDX9TexContext* old = held;
    held = set;
    if (old) old->release();
}

}  // namespace cover_terrain_shader_detail

// Only the count is raised here; the textures themselves wait until a range needs them.
CCoverTerrainShader::CCoverTerrainShader() {
    cover_terrain_shader_detail::SharedTextures& s = cover_terrain_shader_detail::shared();
    std::lock_guard<std::mutex> guard(s.lock);
    ++s.holders;
    m_holdsShared = true;
}

CCoverTerrainShader::~CCoverTerrainShader() {
    // The slots are emptied while the sets are still held, because they point at textures that may
    // go with the set's last reference.
    clearSlotsOf(m_layerSet);
    clearSlotsOf(m_materialSet);
    cover_terrain_shader_detail::replaceSet(m_layerSet, nullptr);
    cover_terrain_shader_detail::replaceSet(m_materialSet, nullptr);
    m_base = m_second = m_material = nullptr;
    if (!m_holdsShared) return;
    m_holdsShared = false;
    CDX9Texture* white = nullptr;
    CDX9Texture* flatNormal = nullptr;
    {
        cover_terrain_shader_detail::SharedTextures& s = cover_terrain_shader_detail::shared();
        std::lock_guard<std::mutex> guard(s.lock);
        // The last holder takes the pointers out under the lock and releases them after it, so the
        // mutex is not held while the device objects are freed.
        if (--s.holders == 0) {
            white = s.white;
            flatNormal = s.flatNormal;
            s.white = s.flatNormal = nullptr;
        }
    }
    if (white) white->release();
    if (flatNormal) flatNormal->release();
}

std::uint32_t CCoverTerrainShader::sharedTextureHolders() {
    cover_terrain_shader_detail::SharedTextures& s = cover_terrain_shader_detail::shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.holders;
}

// Only looks: unlike sharedTexture it never makes the texture, so null means that no range has
// needed it yet or that making it failed.
const S_DX9_GD_TEXTURE* CCoverTerrainShader::sharedWhiteTexture() {
    cover_terrain_shader_detail::SharedTextures& s = cover_terrain_shader_detail::shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.white ? &s.white->m_record : nullptr;
}

const S_DX9_GD_TEXTURE* CCoverTerrainShader::sharedFlatNormalTexture() {
    cover_terrain_shader_detail::SharedTextures& s = cover_terrain_shader_detail::shared();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.flatNormal ? &s.flatNormal->m_record : nullptr;
}

// ---- Variations ------------------------------------------------------------------------------

std::int32_t CCoverTerrainShader::findVariation(std::uint32_t key) const {
    const std::uint32_t count = m_data ? m_data->count(CShaderFile::VARIATIONS) : 0;
    if (count == 0) return key == kOrdinaryKey ? 0 : -1;
    // Shorter records cannot hold the four bytes that keyOf reads.
    if (m_data->variationBytes() < 4) return -1;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = m_data->entry(CShaderFile::VARIATIONS, i);
        if (record && cover_terrain_shader_detail::keyOf(record) == key)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

bool CCoverTerrainShader::isReady() {
    if (!CShader::isReady()) return false;
    m_ordinary = findVariation(kOrdinaryKey);
    m_keyed = findVariation(kKeyedKey);
    if (m_ordinary < 0 && m_keyed < 0) return false;
    // Must be noted before the fallback below overwrites m_ordinary. For a file whose only known
    // key is the keyed one at record 1, both indices become 1 and this is true; without records
    // both become 0 and it is false.
    m_missingBase = m_ordinary < 0;
    if (m_ordinary < 0)
        m_ordinary = m_keyed;
    else if (m_keyed < 0)
        m_keyed = m_ordinary;
    return true;
}

bool CCoverTerrainShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    if (!m_data || m_data->count(CShaderFile::VARIATIONS) == 0) return true;
    const std::uint32_t bytes = m_data->variationBytes();
    if (bytes == 0) return true;
    // Compares the whole record, not just the four key bytes, so a difference in any later byte
    // also rejects the variation.
    return record && pending && std::memcmp(record, pending, bytes) == 0;
}

// ---- Draw time ---------------------------------------------------------------------------------

std::int32_t CCoverTerrainShader::samplerOf(std::uint32_t usage) const {
    return terrainUsageSampler(*this, usage);
}

void CCoverTerrainShader::clearBoundSlots() {
    for (const std::uint32_t code : {kBaseUsage, kTerrainAuxiliaryUsage}) {
        const std::int32_t reg = samplerOf(code);
        // A slot marked unmanaged() keeps its mark; only a texture placed there is cleared.
        if (reg >= 0 && m_textures[reg] != unmanaged()) m_textures[reg] = nullptr;
    }
}

bool CCoverTerrainShader::activate() {
    if (!CShader::activate()) return false;
    if (m_device) {
        // The flags are read before being switched off, as detachTextureSet restores from them and
        // setupRange uses the saved blend flag.
        m_savedAlphaBlend = m_device->getCachedAlphaBlendEnable(0) != 0;
        m_savedAlphaTest = m_device->getCachedAlphaTestEnable() != 0;
        setAlphaBlendEnableCached(m_device, 0, false);
        m_device->setAlphaTestEnable(false);
    }
    return true;
}

void CCoverTerrainShader::detachTextureSet() {
    clearBoundSlots();
    m_base = m_second = m_material = nullptr;
    if (m_device) {
        // The device is called only when its cached state differs from the saved one.
        if ((m_device->getCachedAlphaBlendEnable(0) != 0) != m_savedAlphaBlend)
            setAlphaBlendEnableCached(m_device, 0, m_savedAlphaBlend);
        if ((m_device->getCachedAlphaTestEnable() != 0) != m_savedAlphaTest)
            m_device->setAlphaTestEnable(m_savedAlphaTest);
    }
    CShader::detachTextureSet();
}

bool CCoverTerrainShader::commit() {
    // The variation a range chose decides the technique's samplers.
    resolveTechniqueTable();
    const std::int32_t base = samplerOf(kBaseUsage);
    // A null m_base is written too, so a range without a base texture does not draw with the one
    // from the range before.
    if (base >= 0) m_textures[base] = m_base;
    const std::int32_t second = samplerOf(kTerrainAuxiliaryUsage);
    if (second >= 0) m_textures[second] = m_second;
    return CShader::commit();
}

void CCoverTerrainShader::setLayerTextures(CDX9TexContext* set) {
    if (set == m_layerSet) return;
    // No slot may keep a texture of a set the shader lets go.
    clearSlotsOf(m_layerSet);
    // These may point into the old set, so they are cleared before its reference is dropped.
    m_base = m_second = nullptr;
    cover_terrain_shader_detail::replaceSet(m_layerSet, set);
}

void CCoverTerrainShader::setMaterialTextures(CDX9TexContext* set) {
    if (set == m_materialSet) return;
    clearSlotsOf(m_materialSet);
    m_material = nullptr;
    cover_terrain_shader_detail::replaceSet(m_materialSet, set);
}

void CCoverTerrainShader::setupPatch(const S_TERRAIN_MATERIAL& material) {
    // m_used has one bit per parameter; TEXSIZE_FAR is 2, so the mask is 4.
    if (m_ownBlock && (m_ownBlock->m_used & (std::uint64_t{1} << TEXSIZE_FAR)))
        setCachedShaderVector(m_ownBlock, TEXSIZE_FAR, material.texsizeFar);
}

void CCoverTerrainShader::setupRange(const S_TERRAIN_DRAW_RANGE& range,
                                     const S_TERRAIN_MATERIAL& material) {
    if (m_device) {
        // Blending is on when the range asks for it or when it was already on before activate.
        setAlphaBlendEnableCached(m_device, 0,
                                  (range.flags & kRangeBlends) != 0 || m_savedAlphaBlend);
        m_device->setAlphaTestEnable(false);
    }

    // Both indices are -1 until isReady has found a variation, and then none is selected.
    const std::int32_t variation = range.key == kKeyedRangeKey ? m_keyed : m_ordinary;
    if (variation >= 0) selectVariationIndex(static_cast<std::uint32_t>(variation));

    // At most three layers are read, so a count of 5 is taken as 3. With no layers or no layer
    // table, the transforms and textures of the previous range stay in force.
    const std::uint32_t layerCount = range.layerCount < 3 ? range.layerCount : 3;
    for (std::uint32_t k = 0; k < layerCount && m_layers; ++k) {
        const S_TERRAIN_LAYER& layer = m_layers[range.layers[k]];
        const float* r = cover_terrain_shader_detail::kRotations[layer.rotation & 3];
        // One of the two factors is 0 and the other 1 or -1, so a negative sum marks a flipped
        // axis, which is shifted by 1. Rotation 1 with scales 2 and 3 gives u = (0, 0, -2, 1) and
        // v = (3, 0, 0, 0).
        const float u[4] = {layer.uScale * r[0], 0.0f, layer.uScale * r[1],
                            r[0] + r[1] < 0.0f ? 1.0f : 0.0f};
        const float v[4] = {layer.vScale * r[2], 0.0f, layer.vScale * r[3],
                            r[2] + r[3] < 0.0f ? 1.0f : 0.0f};
        if (m_ownBlock) {
            setCachedShaderVector(m_ownBlock, TRSFORM_U, u);
            setCachedShaderVector(m_ownBlock, TRSFORM_V, v);
        }
        // An index from 0 up picks from the set, -1 means the white texture, and anything lower
        // means none.
        if (layer.baseTexture >= 0)
            m_base = cover_terrain_shader_detail::textureOfSet(m_layerSet, layer.baseTexture);
        else if (layer.baseTexture == -1)
            m_base = cover_terrain_shader_detail::sharedTexture(m_device, false);
        else
            m_base = nullptr;
        // Here -1 gives the flat normal only if the file lacks the ordinary variation; otherwise
        // it means none.
        if (layer.secondTexture >= 0)
            m_second = cover_terrain_shader_detail::textureOfSet(m_layerSet, layer.secondTexture);
        else if (layer.secondTexture == -1 && m_missingBase)
            m_second = cover_terrain_shader_detail::sharedTexture(m_device, true);
        else
            m_second = nullptr;
    }

    // If this is skipped, m_material keeps its earlier value and the shader is not notified.
    if (m_materialSet && material.secondBlendIndex >= 0) {
        m_material =
            cover_terrain_shader_detail::textureOfSet(m_materialSet, material.secondBlendIndex);
        notifySetParameter(kMaterialTextureKind, m_material, m_materialSet);
    }
}

// ---- Creation ----------------------------------------------------------------------------------

CCoverTerrainShader* createCoverTerrainShaderFromFile(
    CDX9GraphicsDevice* device, IInputStream* stream, std::uint32_t blockCount,
    CShaderParameterBlock* const* blocks, IMemoryAllocator* allocator, bool createAllMaps,
    CShaderStateManager* stateManager, IMemoryAllocator* codeAllocator) {
    // The arguments are checked before the stream is touched, so a refused call reads nothing from
    // it.
    if (blockCount > CShader::kExternalBlocks || (blockCount != 0 && blocks == nullptr))
        return nullptr;
    allocator = shaderCreateAllocator(allocator);
    if (allocator == nullptr || stream == nullptr) return nullptr;
    CShaderFile* data = loadShaderFileToCreate(stream, allocator, createAllMaps, codeAllocator);
    if (data == nullptr) return nullptr;
    return createFromData<CCoverTerrainShader>(device, data, blockCount, blocks, allocator,
                                               createAllMaps, stateManager);
}

}  // namespace mgfx
