// The fur shaders' shells, direction passes and accessories.
#include "gfx/shader/fur_shader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace fur_detail {

// Read on each shell commit. Zero or below skips the depth and stencil test in commitShell
// altogether.
float g_alphaThreshold = 0.0f;

// t raised to exp(5.5 k |k|): k = 0 keeps t, positive k bends towards 0, negative towards 1.
float furBias(float t, float k) { return std::pow(t, std::exp(5.5f * k * std::fabs(k))); }

// A missing block or slot reads as four zeros, so callers can index 0 to 3 without a check.
// Otherwise the pointer goes straight into the slot's storage, so a later write to that slot shows
// through it. Copy the values first if they must outlast the write.
const float* slotFloats(const CShaderParameterBlock* block, std::uint32_t n) {
    static const float kZero[4] = {};
    const SShaderParamSlot* s = block ? block->slot(n) : nullptr;
    return s ? s->value.f : kZero;
}

// A missing block or slot gives 0, which the layer counts below take as "no shells".
std::int32_t slotInt(const CShaderParameterBlock* block, std::uint32_t n) {
    const SShaderParamSlot* s = block ? block->slot(n) : nullptr;
    return s ? s->value.i[0] : 0;
}

// m_dirty holds one bit per slot, and the bound on n keeps the shift within the slots the block
// has.
void clearChangedMark(CShaderParameterBlock* block, std::uint32_t n) {
    if (block && n < block->m_slotCount) block->m_dirty &= ~(std::uint64_t{1} << n);
}

bool changedMark(const CShaderParameterBlock* block, std::uint32_t n) {
    return block && n < block->m_slotCount && (block->m_dirty >> n) & 1;
}

CShaderParameterBlock* materialBlock(CShaderStateManager* manager) {
    return manager ? manager->block(CShaderStateManager::BLOCK_MATERIAL) : nullptr;
}

// The device's stencil write mask; the device layer keeps no readable copy, so it comes from
// the device itself, which the layer's setter always writes.
std::uint32_t stencilWriteMask(CDX9GraphicsDevice* device) {
    // Stays all ones, meaning every stencil bit is writable, when there is no D3D device to ask.
    d3d9::DWORD mask = 0xFFFFFFFFu;
    if (d3d9::IDirect3DDevice9* d = device->getD3DDevice())
        d->GetRenderState(d3d9::D3DRS_STENCILWRITEMASK, &mask);
    return mask;
}

// A setting's value by name; false when the record lacks it.
bool recordSetting(const std::uint8_t* record, const char* name, std::int32_t& value) {
    // The record holds a count at byte 8, then 8-byte entries from byte 12: a name hash and a
    // value. Entry 2 starts at 12 + 16 = 28 and its value at 32. The first matching hash wins, and
    // 'value' is left alone when none matches. The fields are copied with memcpy, so they need no
    // alignment.
    const std::uint32_t hash = hashAccessoryName(name);
    std::uint32_t count;
    std::memcpy(&count, record + 8, 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = record + 12 + 8 * std::size_t{i};
        std::uint32_t h;
        std::memcpy(&h, e, 4);
        if (h != hash) continue;
        std::memcpy(&value, e + 4, 4);
        return true;
    }
    return false;
}

// Builds the accessory from which CFurShader::isReady lays out the passes. Both settings are
// required: a record that lacks either gives null and nothing is constructed.
class FurDirectionCreator final : public CShaderAccessoryCreator {
public:
    FurDirectionCreator() : CShaderAccessoryCreator("Dir") {}
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(CFurDirectionMapAccessory);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* record) override {
        std::int32_t type = 0, drawBase = 0;
        if (!record || !recordSetting(record, "Type", type) ||
            !recordSetting(record, "DrawBase", drawBase))
            return nullptr;
        // Built in place in the caller's memory, which must hold at least getAccessorySize bytes.
        return new (memory) CFurDirectionMapAccessory(type, drawBase);
    }
};

// Reads no settings, because CFurUtilShader::isReady only asks whether the accessory exists.
class FurBlendColorCreator final : public CShaderAccessoryCreator {
public:
    FurBlendColorCreator() : CShaderAccessoryCreator("BlendColor") {}
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(CFurEnableBlendColorAccessory);
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* /*record*/) override {
        return new (memory) CFurEnableBlendColorAccessory();
    }
};

}  // namespace fur_detail

// ---- Shell values ---------------------------------------------------------------------------

bool computeFurShell(SFurShellRecord& out, std::uint32_t index, const SFurParameterRecord& fur) {
    // Keeps the division below from a zero count.
    if (fur.shellCount == 0) return false;
    // t runs from 1/N to 1 and does not reach 0. With 12 shells, index 0 gives 0.083 and index 11
    // gives 1, so the outermost shell has the pure tip colour while the innermost is already
    // slightly blended.
    const float t = static_cast<float>(index + 1) / static_cast<float>(fur.shellCount);
    const float s = 1.0f - t;
    // Only the alpha follows the bent curve; the colour channels stay linear in t. A bias of 0.44
    // gives an exponent of about 2.9, so t = 0.5 becomes about 0.13 and the alpha stays near the
    // base value for longer.
    const float q = fur_detail::furBias(t, fur.firstBias);
    for (int k = 0; k < 3; ++k) {
        out.color[k] = fur.baseColor[k] * s + fur.tipColor[k] * t;
        out.secondColor[k] = fur.baseSecondColor[k] * s + fur.tipSecondColor[k] * t;
    }
    out.color[3] = (1.0f - q) * fur.baseColor[3] + q * fur.tipColor[3];
    // This is a weight, not a blended alpha: the fourth components of both second colours in the
    // record are not used. commitShell scales the specular colour by it.
    out.secondColor[3] = fur_detail::furBias(t, fur.secondBias);
    // The droop grows with height and points against the direction in droop[0] and droop[1]. With
    // quadratic 1, linear 0.4 and length 1, t = 0.5 gives -0.45 and t = 1 gives -1.4.
    const float u = -(fur.droop[2] * t * t + fur.droop[3] * t) * fur.length;
    out.offset[0] = fur.droop[0] * u;
    out.offset[1] = fur.droop[1] * u;
    out.offset[2] = fur.length * t;
    // The floor keeps the fourth component above zero even with a huge shell count.
    out.offset[3] = t > 1.0e-5f ? t : 1.0e-5f;
    return true;
}

float getFurAlphaThreshold() { return fur_detail::g_alphaThreshold; }
void setFurAlphaThreshold(float threshold) { fur_detail::g_alphaThreshold = threshold; }

// ---- Direction ring -------------------------------------------------------------------------

CFurDirectionRing* CFurDirectionRing::create(IMemoryAllocator* allocator,
                                             CDX9Texture* const* textures, std::uint32_t count) {
    // All entries are checked before any memory or reference is taken, so a refusal has nothing to
    // undo. A count of 0 is valid, even with null textures, and gives an empty ring.
    if (count > kMaxEntries || (count != 0 && !textures)) return nullptr;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!textures[i] || !textures[i]->surface(0)) return nullptr;
    void* memory = shader_detail::allocateShader(allocator, sizeof(CFurDirectionRing));
    if (!memory) return nullptr;
    auto* ring = new (memory) CFurDirectionRing();
    ring->m_allocator = allocator;
    ring->m_count = count;
    for (std::uint32_t i = 0; i < count; ++i) {
        textures[i]->addRef();
        ring->m_entries[i] = textures[i];
    }
    // This reference belongs to the caller.
    ring->addRef();
    return ring;
}

// The allocator is copied first because the member is gone once the destructor has run. The
// textures are released while the entries can still be read, and the memory goes last.
void CFurDirectionRing::onFinalRelease() {
    IMemoryAllocator* allocator = m_allocator;
    for (std::uint32_t i = 0; i < m_count; ++i) m_entries[i]->release();
    this->~CFurDirectionRing();
    shader_detail::freeShaderMemory(allocator, this);
}

CDX9Surface* CFurDirectionRing::currentSurface() const {
    return m_count ? m_entries[m_current]->surface(0) : nullptr;
}

void CFurDirectionRing::stepBack() {
    // Wraps at the start: with three entries the index goes 0, 2, 1, 0.
    if (m_count) m_current = m_current == 0 ? m_count - 1 : m_current - 1;
}

// ---- CFurShader -----------------------------------------------------------------------------

CFurShader::~CFurShader() { releaseRing(); }

// The ring goes before the base is torn down, since letting it go also clears texture slots. The
// destructor then finds no ring.
void CFurShader::destroy() {
    releaseRing();
    CShader::destroy();
}

// A ring lasts for one run, so the caller has to set it again before the next run that needs it.
void CFurShader::endItem() { releaseRing(); }

void CFurShader::setDirectionRing(CFurDirectionRing* ring) {
    // Setting the same ring again must not reach releaseRing, which would clear the texture slots
    // bound to its entries.
    if (ring == m_ring) return;
    if (ring) ring->addRef();
    releaseRing();
    m_ring = ring;
}

void CFurShader::releaseRing() {
    CFurDirectionRing* ring = m_ring;
    if (!ring) return;
    // Cleared before the release, so the shader no longer points at a ring that may be destroyed
    // below. The slots are compared and emptied first too, because the release can free the
    // textures they point to.
    m_ring = nullptr;
    // No stage may keep a texture that goes with the ring.
    for (std::uint32_t e = 0; e < ring->count(); ++e)
        for (std::uint32_t i = 0; i < kTextureSlots; ++i)
            if (textureSlot(i) == &ring->entry(e)->m_record) setTextureSlot(i, nullptr);
    ring->release();
}

bool CFurShader::usesDirectionRing() const {
    return m_ring && m_ring->count() != 0 && m_directionPass >= 0;
}

bool CFurShader::directionTargetIsCurrent() const {
    // Reads m_ring without a check, so call it only after usesDirectionRing has answered true.
    return m_device && m_device->getColorTarget(0) == m_ring->currentSurface();
}

bool CFurShader::setTechnique(std::int32_t t) {
    if (!CShader::setTechnique(t)) return false;
    // m_requestedLayer must already hold the caller's layer here; CFurUtilShader::setTechnique
    // stores it before calling down.
    if (!usesDirectionRing() || m_requestedLayer != m_directionPass) return true;
    if (directionTargetIsCurrent()) return true;
    if (!m_device) return false;
    // The step comes before the surface is fetched, so each pushed direction pass draws into a
    // different entry from the last when the ring has more than one.
    m_ring->stepBack();
    CDX9Surface* surface = m_ring->currentSurface();
    // The flag records whether a target was really pushed, so clearTechnique pops only what this
    // call put there.
    m_pushedDirection = m_device->pushColorTarget(&surface, 1, true, 0, 0);
    return m_pushedDirection;
}

void CFurShader::clearTechnique() {
    // The flag drops before the pop, so one push is matched by one pop however often this is
    // called.
    if (m_pushedDirection) {
        m_pushedDirection = false;
        if (m_device) m_device->popRenderTargets();
    }
    CShader::clearTechnique();
}

bool CFurShader::commit() {
    if (usesDirectionRing()) {
        // Textures are placed in their slot ahead of the base commit at the end. The base pass
        // matches neither branch below and leaves the slot as it was.
        const std::int32_t stage = stageOfKind(kDirectionKind);
        CDX9Texture* texture = nullptr;
        if (m_requestedLayer == m_directionPass) {
            // The position counts from the start of the ring, not from the current index. The
            // modulo lets short rings work: three entries give entry 2, while two entries or one
            // give entry 0.
            if (directionTargetIsCurrent()) texture = m_ring->entry(2 % m_ring->count());
        } else if (m_requestedLayer >= m_firstShell) {
            texture = m_ring->entry(1 % m_ring->count());
        }
        if (texture && stage != kNoSampler)
            setTextureSlot(static_cast<std::uint32_t>(stage), &texture->m_record);
    }
    return CShader::commit();
}

bool CFurShader::isReady() {
    if (!CShader::isReady()) return false;
    if (CShaderParameterBlock* own = m_ownBlock) {
        const float tf[3] = {0.0f, -0.4f, 0.0f};
        const float omega[4] = {0, 0, 0, 1};
        own->setValue(FUR_TF, SHADER_PARAM_FLOAT3, tf);
        own->setValue(FUR_OMEGA, SHADER_PARAM_FLOAT4, omega);
    }
    // Reset first, so that a repeated call does not keep an old layout. Without a "Dir" accessory
    // the shells start at layer 0.
    m_directionPass = -1;
    m_basePass = -1;
    m_firstShell = 0;
    // An accessory of another type under this name casts to null and counts as absent.
    auto* dir = dynamic_cast<CFurDirectionMapAccessory*>(
        static_cast<CShaderAccessory*>(findAccessory("Dir")));
    if (dir) {
        const bool base = dir->drawBase() > 0;
        // Type 2 with a base gives direction 0, base 1 and shells from 2. Type 2 alone gives
        // direction 0 and shells from 1. A base alone gives base 0 and shells from 1.
        if (dir->type() == 2) {
            m_directionPass = 0;
            if (base) m_basePass = 1;
            m_firstShell = base ? 2 : 1;
        } else if (base) {
            m_basePass = 0;
            m_firstShell = 1;
        }
    }
    return true;
}

// ---- CFurUtilShader -------------------------------------------------------------------------

std::uint32_t CFurUtilShader::getTechniqueCount() const {
    (void)CFurShader::getTechniqueCount();
    // The method is const, but that covers only the pointer, so the block's mark can still be
    // cleared.
    fur_detail::clearChangedMark(m_ownBlock, FUR_LAYERS);
    return kLoopTechniques;
}

void CFurUtilShader::endItem() {
    // With a snapshot below 1 commitShell changed no state, so there is nothing to restore.
    if (m_statesSaved && m_layerSnapshot > 0 && m_device) {
        setAlphaBlendEnableCached(m_device, 0, m_savedAlphaBlend != 0);
        m_device->setZWriteEnable(m_savedZWrite != 0);
        m_device->setStencilWriteMask(m_savedStencilMask);
    }
    // Stops a second call from writing old states over newer ones.
    m_statesSaved = false;
    CFurShader::endItem();
}

bool CFurUtilShader::setTechnique(std::int32_t layer) {
    const std::int32_t layers = fur_detail::slotInt(m_ownBlock, FUR_LAYERS);
    // Summed in 64 bits, because a huge "nLayer" plus the first shell could overflow 32. With 12
    // layers and the first shell at 2 the end is 14, so layers 0 to 13 are accepted. With "nLayer"
    // at 0 the two passes in front still draw.
    const std::int64_t end = std::int64_t{m_firstShell} + (layers > 0 ? layers : 0);
    if (layer < 0 || layer >= end) return false;
    // Stored before the base call, which compares it with the direction pass. A refused layer
    // leaves the previous value in place.
    m_requestedLayer = layer;
    // All shells share one technique: with the first shell at 2, layers 2 to 13 use technique 2.
    const std::int32_t technique = layer < m_firstShell ? layer : m_firstShell;
    return CFurShader::setTechnique(technique);
}

bool CFurUtilShader::commit() {
    // Runs first so that the base commit sees this layer's values.
    commitShell();
    return CFurShader::commit();
}

void CFurUtilShader::commitShell() {
    CShaderParameterBlock* own = m_ownBlock;
    const std::int32_t layer = m_requestedLayer;
    if (!own || layer < 0) return;
    // The count is fixed at layer 0 for the whole run, so a change to "nLayer" midway does not
    // shift the blend between shells. A run therefore has to commit layer 0 first.
    if (layer == 0) m_layerSnapshot = fur_detail::slotInt(own, FUR_LAYERS);
    // Saved before the first shell changes anything. This must stay above the blend switch below,
    // or endItem would restore the shell's own states.
    if (layer == m_firstShell && m_device) {
        m_savedAlphaBlend = m_device->getCachedAlphaBlendEnable(0);
        m_savedZWrite = m_device->getCachedZWriteEnable();
        m_savedStencilMask = fur_detail::stencilWriteMask(m_device);
        m_statesSaved = true;
    }
    // Only shell layers of a run that has shells.
    if (layer < m_firstShell || m_layerSnapshot < 1) return;
    if (m_device) setAlphaBlendEnableCached(m_device, 0, true);

    // The root colours come from the shared material and the tip colours from this shader's own
    // block. A missing material block gives zeros.
    const CShaderParameterBlock* material = fur_detail::materialBlock(m_stateManager);
    SFurParameterRecord fur{};
    std::memcpy(fur.baseColor, fur_detail::slotFloats(material, CShaderStateManager::M_DIFF), 16);
    std::memcpy(fur.baseSecondColor, fur_detail::slotFloats(material, CShaderStateManager::M_AMB),
                16);
    std::memcpy(fur.tipColor, fur_detail::slotFloats(own, FUR_END_DIF), 16);
    std::memcpy(fur.tipSecondColor, fur_detail::slotFloats(own, FUR_END_AMB), 16);
    std::memcpy(fur.droop, fur_detail::slotFloats(own, FUR_OFFSET), 16);
    fur.shellCount = static_cast<std::uint32_t>(m_layerSnapshot);
    fur.length = fur_detail::slotFloats(own, FUR_LENGTH)[0];
    fur.firstBias = fur_detail::slotFloats(own, FUR_ROC)[0];
    fur.secondBias = fur_detail::slotFloats(own, FUR_ROC)[1];
    // Only the tip is tinted, so the effect grows with height. A tip alpha of 0, the start value,
    // stays 0 whatever the blend colour.
    if (m_blendColor && m_stateManager) {
        const float* blend = m_stateManager->drawStateColor();
        for (int k = 0; k < 4; ++k) {
            fur.tipColor[k] *= blend[k];
            fur.tipSecondColor[k] *= blend[k];
        }
    }

    // Shells count from the first shell layer, so the last layer takes the tip values.
    SFurShellRecord shell;
    if (!computeFurShell(shell, static_cast<std::uint32_t>(layer - m_firstShell), fur)) return;
    const float* spec = fur_detail::slotFloats(material, CShaderStateManager::M_SPEC);
    // With a second bias of 0 the weight equals t, so the first of 12 shells gets a twelfth of the
    // material's specular. The fourth component passes through unscaled.
    const float specular[4] = {spec[0] * shell.secondColor[3], spec[1] * shell.secondColor[3],
                               spec[2] * shell.secondColor[3], spec[3]};
    // The results go into this shader's own slots, so the material colours need no restoring,
    // unlike in CPoreFurShader.
    setCachedShaderVector(own, FUR_CUR_DIF, shell.color);
    setCachedShaderVector(own, FUR_CUR_AMB, shell.secondColor);
    setCachedShaderVector(own, FUR_CUR_SPC, specular);
    setCachedShaderVector(own, FUR_OFFSET_SCALE, shell.offset);

    const float threshold = getFurAlphaThreshold();
    if (threshold > 0.0f && m_statesSaved && m_device) {
        // For example, with base alpha 1, tip alpha 0, bias 0.44 and threshold 0.5, shell 8 of 12
        // has alpha 0.57 and writes, while shell 9 has 0.41 and does not.
        const bool visible = shell.color[3] >= threshold;
        // Combined with the saved state, so a visible shell does not turn on depth writes that
        // were off before the run.
        m_device->setZWriteEnable(visible && m_savedZWrite != 0);
        m_device->setStencilWriteMask(visible ? m_savedStencilMask : 0u);
    }
}

bool CFurUtilShader::isReady() {
    if (!CFurShader::isReady()) return false;
    if (CShaderParameterBlock* own = m_ownBlock) {
        // The zero alpha makes the shells fade out towards the tip.
        const float endDif[4] = {1, 1, 1, 0};
        const float endAmb[4] = {1, 1, 1, 1};
        const float length = 1.0f;
        const std::int32_t layers = 12;
        const float roc[2] = {0.44f, 0.0f};
        const float offset[4] = {0.405105f, 0.868689f, 1.0f, 0.4f};
        own->setValue(FUR_END_DIF, SHADER_PARAM_FLOAT4, endDif);
        own->setValue(FUR_END_AMB, SHADER_PARAM_FLOAT4, endAmb);
        own->setValue(FUR_LENGTH, SHADER_PARAM_FLOAT, &length);
        own->setValue(FUR_LAYERS, SHADER_PARAM_INT, &layers);
        own->setValue(FUR_ROC, SHADER_PARAM_FLOAT2, roc);
        own->setValue(FUR_OFFSET, SHADER_PARAM_FLOAT4, offset);
    }
    m_blendColor = findAccessory("BlendColor") != nullptr;
    return true;
}

// ---- CPoreFurShader -------------------------------------------------------------------------

std::uint32_t CPoreFurShader::getTechniqueCount() const {
    (void)CShader::getTechniqueCount();
    fur_detail::clearChangedMark(m_ownBlock, PORE_LAYERS);
    return CFurShader::kLoopTechniques;
}

void CPoreFurShader::endItem() {
    CShaderParameterBlock* material = fur_detail::materialBlock(m_stateManager);
    // Layer 0 saves the colours even when no shell follows; they are written back only if the run
    // had shells to overwrite them.
    if (m_colorsSaved && m_layerSnapshot >= 1 && material) {
        setCachedShaderVector(material, CShaderStateManager::M_DIFF, m_savedColors[0]);
        setCachedShaderVector(material, CShaderStateManager::M_AMB, m_savedColors[1]);
        setCachedShaderVector(material, CShaderStateManager::M_SPEC, m_savedColors[2]);
    }
    m_colorsSaved = false;
}

bool CPoreFurShader::setTechnique(std::int32_t layer) {
    const std::int32_t layers = fur_detail::slotInt(m_ownBlock, PORE_LAYERS);
    // The upper bound is inclusive because layer 0 is the base: "nLayer" 12 accepts 0 to 12,
    // thirteen draws. Layer 0 is accepted even when "nLayer" is negative.
    if (layer < 0 || layer > (layers > 0 ? layers : 0)) return false;
    m_layer = layer;
    return CShader::setTechnique(layer < 1 ? layer : 1);
}

bool CPoreFurShader::commit() {
    // Both updates come before the base commit, so it sees the new colours and matrix.
    commitLayer();
    updatePoreMatrix();
    return CShader::commit();
}

void CPoreFurShader::commitLayer() {
    CShaderParameterBlock* own = m_ownBlock;
    CShaderParameterBlock* material = fur_detail::materialBlock(m_stateManager);
    if (!own || !material || m_layer < 0) return;
    // Layer 0 copies the material colours before any shell overwrites them, then leaves them as
    // they are for the base draw.
    if (m_layer == 0) {
        m_layerSnapshot = fur_detail::slotInt(own, PORE_LAYERS);
        std::memcpy(m_savedColors[0], fur_detail::slotFloats(material, CShaderStateManager::M_DIFF),
                    16);
        std::memcpy(m_savedColors[1], fur_detail::slotFloats(material, CShaderStateManager::M_AMB),
                    16);
        std::memcpy(m_savedColors[2], fur_detail::slotFloats(material, CShaderStateManager::M_SPEC),
                    16);
        m_colorsSaved = true;
        return;
    }
    if (m_layerSnapshot < 1) return;
    // Layers count from 1 here, so d runs from 1/N to 1 and the last layer takes the end colour.
    float d = static_cast<float>(m_layer) / static_cast<float>(m_layerSnapshot);
    // Unequal spacing pushes the inner layers outwards: layer 1 of 12 moves from 0.083 to about
    // 0.23, while the last stays at 1. The gaps then shrink towards the tip.
    if (fur_detail::slotInt(own, PORE_EQUAL_SPACING) == 0) d = std::pow(d, 0.6f);
    const float* root = fur_detail::slotFloats(own, PORE_ROOT);
    const float* end = fur_detail::slotFloats(own, PORE_END);
    const float* roc = fur_detail::slotFloats(own, PORE_ROC);
    // Bends the alpha only; red, green and blue stay linear in d.
    const float h = fur_detail::furBias(d, roc[0]);
    const float color[4] = {root[0] * (1.0f - d) + end[0] * d, root[1] * (1.0f - d) + end[1] * d,
                            root[2] * (1.0f - d) + end[2] * d, (1.0f - h) * root[3] + h * end[3]};
    setCachedShaderVector(material, CShaderStateManager::M_DIFF, color);
    setCachedShaderVector(material, CShaderStateManager::M_AMB, color);
    const float* spec = fur_detail::slotFloats(material, CShaderStateManager::M_SPEC);
    const float fade = 1.0f - fur_detail::furBias(d, roc[1]);
    const float specular[4] = {spec[0] * fade, spec[1] * fade, spec[2] * fade, spec[3]};
    setCachedShaderVector(material, CShaderStateManager::M_SPEC, specular);
    // The layer's height, then the pore scale unchanged.
    const float fur[2] = {fur_detail::slotFloats(own, PORE_LENGTH)[0] * d,
                          fur_detail::slotFloats(own, PORE_SCALE)[0]};
    own->setValue(PORE_FUR, SHADER_PARAM_FLOAT2, fur);
}

void CPoreFurShader::updatePoreMatrix() {
    CShaderParameterBlock* own = m_ownBlock;
    if (!own || !currentKeys() || currentKey(0) == 0) return;
    // The transform is on now but the pending key turns it off. A zero scale and translation make
    // all six matrix values zero.
    if (pendingKeys() && pendingKey(0) == 0) {
        const float zero[3] = {};
        own->setValue(PORE_SCALE_ROTATION, SHADER_PARAM_FLOAT3, zero);
        own->setValue(PORE_TRANSLATION, SHADER_PARAM_FLOAT2, zero);
    }
    // Skips the trigonometry when neither input has changed.
    if (!fur_detail::changedMark(own, PORE_SCALE_ROTATION) &&
        !fur_detail::changedMark(own, PORE_TRANSLATION))
        return;
    const float* sr = fur_detail::slotFloats(own, PORE_SCALE_ROTATION);
    const float* tr = fur_detail::slotFloats(own, PORE_TRANSLATION);
    // The third component is an angle in degrees.
    const float a = sr[2] * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    // Each row is scaled as a whole: the first by sr[0], the second by sr[1]. An angle of 90 with
    // scales 2 and 3 and translation (0.5, 0.25) gives rows (0, -2, 0.5) and (3, 0, 0.25).
    m_poreMatrix[0] = c * sr[0];
    m_poreMatrix[1] = -s * sr[0];
    m_poreMatrix[2] = tr[0];
    m_poreMatrix[3] = s * sr[1];
    m_poreMatrix[4] = c * sr[1];
    m_poreMatrix[5] = tr[1];
    // The slot points at m_poreMatrix, so writing the array does not go through setValue and the
    // change has to be marked here.
    markShaderConstantsDirty(own, PORE_MATRIX, 0, 2);
}

bool CPoreFurShader::isReady() {
    if (!CShader::isReady()) return false;
    CShaderParameterBlock* own = m_ownBlock;
    if (!own) return true;
    const float emission = 20.0f / 255.0f;
    const float root[4] = {0, 0, 0, 48.0f / 255.0f};
    const float end[4] = {1, 1, 1, 1};
    const float one = 1.0f;
    // Unit scale, no rotation and no translation match the identity rows that m_poreMatrix starts
    // with.
    const float scaleRotation[3] = {1, 1, 0};
    const float translation[2] = {0, 0};
    const std::int32_t layers = 12;
    const std::int32_t equal = 0;
    const float roc[2] = {0.44f, 0.0f};
    own->setValue(PORE_EMISSION, SHADER_PARAM_FLOAT, &emission);
    own->setValue(PORE_ROOT, SHADER_PARAM_FLOAT4, root);
    own->setValue(PORE_END, SHADER_PARAM_FLOAT4, end);
    own->setValue(PORE_SCALE, SHADER_PARAM_FLOAT, &one);
    own->setValue(PORE_SCALE_ROTATION, SHADER_PARAM_FLOAT3, scaleRotation);
    own->setValue(PORE_TRANSLATION, SHADER_PARAM_FLOAT2, translation);
    // The array is a member, so its address holds for as long as this shader exists.
    own->setDataPointer(PORE_MATRIX, m_poreMatrix, sizeof m_poreMatrix);
    own->setValue(PORE_LENGTH, SHADER_PARAM_FLOAT, &one);
    own->setValue(PORE_LAYERS, SHADER_PARAM_INT, &layers);
    own->setValue(PORE_EQUAL_SPACING, SHADER_PARAM_INT, &equal);
    own->setValue(PORE_ROC, SHADER_PARAM_FLOAT2, roc);
    return true;
}

bool CPoreFurShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    // The test works one way: a candidate with the transform passes even when it was not asked
    // for.
    if (keyOf(record, 0) == 0 && keyOf(pending, 0) != 0) return false;
    return !(m_data && m_data->count(CShaderFile::VARIATIONS) > 1);
}

// ---- Accessories ----------------------------------------------------------------------------

void registerFurAccessories() {
    // Both leave the registry at program end.
    static fur_detail::FurDirectionCreator direction;
    // Function statics are built on the first call only and destroyed in reverse order, this one
    // before the direction creator.
    static fur_detail::FurBlendColorCreator blendColor;
}

}  // namespace mgfx
