// The wave block, the waving values derived from it each commit, and the waving shaders.
#include "gfx/shader/waving_shader.h"

#include <cmath>
#include <new>

#include "gfx/shader/shader_create_internal.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace waving_detail {

static_assert(sizeof(SWaveBlockStorage) % alignof(float) == 0);
// storageAddress adds bytesFor to the block's address with no rounding up, so the sizes of the
// block and its slots must stay multiples of a float's alignment, or the storage behind them would
// be misaligned.
static_assert(sizeof(CShaderParameterBlock) % alignof(float) == 0 &&
              sizeof(SShaderParamSlot) % alignof(float) == 0);

// The inline value of a slot of the given type; null when the slot is missing, of another
// type or holds no value.
const float* inlineValue(CShaderParameterBlock* block, std::uint32_t n, std::int32_t type) {
    const SShaderParamSlot* slot = block ? block->slot(n) : nullptr;
    // The type must match exactly because callers index a fixed number of floats, and a slot that
    // points at outside data holds value.ref rather than floats.
    if (!slot || slot->type != type || slot->storage != SHADER_STORAGE_INLINE) return nullptr;
    return slot->value.f;
}

bool changed(const CShaderParameterBlock* block, std::uint32_t n) {
    return n < block->m_slotCount && ((block->m_dirty >> n) & 1) != 0;
}

// Rounds toward minus infinity, so negative input gives a non-negative part too: frac(-1.25) =
// -1.25 + 2 = 0.75.
float frac(float x) { return x - std::floor(x); }

unsigned char* storageAddress(CShaderParameterBlock* block) {
    return reinterpret_cast<unsigned char*>(block) +
           CShaderParameterBlock::bytesFor(block->m_table);
}

}  // namespace waving_detail

// ---- The wave block ------------------------------------------------------------------------

CShaderParameterBlock* createWaveBlock(IMemoryAllocator* allocator) {
    CShaderParameterBlock* block =
        createParameterBlock(allocator, &kWavingWindTable, sizeof(SWaveBlockStorage));
    if (!block) return nullptr;
    auto* storage = new (waving_detail::storageAddress(block)) SWaveBlockStorage{};
    for (std::uint32_t i = 0; i < 4; ++i) storage->mask[i][i] = 1.0f;
    // These slots only point at the storage, so a write through the block lands in the arrays, and
    // the pointers live exactly as long as the allocation they point into.
    block->setDataPointer(WAVE_ANIMATION, storage->animation, sizeof storage->animation);
    block->setDataPointer(WAVE_OSCILLATION, storage->oscillation, sizeof storage->oscillation);
    block->setDataPointer(WAVE_MASK, storage->mask, sizeof storage->mask);
    static constexpr float kZero[4] = {};
    static constexpr float kCycle = 1.0f;
    block->setValue(WAVE_WIND, SHADER_PARAM_FLOAT4, kZero);
    block->setValue(WAVE_PHASE, SHADER_PARAM_FLOAT, kZero);
    block->setValue(WAVE_CYCLE, SHADER_PARAM_FLOAT, &kCycle);
    return block;
}

SWaveBlockStorage* waveBlockStorage(CShaderParameterBlock* block) {
    if (!block || block->m_table != &kWavingWindTable) return nullptr;
    const SShaderParamSlot* animation = block->slot(WAVE_ANIMATION);
    unsigned char* expected = waving_detail::storageAddress(block);
    // The table alone does not prove that storage follows, since createParameterBlock with no
    // extra bytes gives the same table. The animation pointer decides; expected is compared here,
    // not read through.
    if (!animation || animation->storage != SHADER_STORAGE_POINTER ||
        animation->value.ref.data != expected)
        return nullptr;
    return reinterpret_cast<SWaveBlockStorage*>(expected);
}

void updateWavePhase(CShaderParameterBlock* block, float t0, float t1, float t2) {
    if (!block) return;
    // The terms are kept before the cycle is looked at, so wavePhase can serve leaf and trunk
    // periods even while the block's own cycle is zero.
    if (SWaveBlockStorage* storage = waveBlockStorage(block)) {
        storage->timeTerms[0] = t0;
        storage->timeTerms[1] = t1;
        storage->timeTerms[2] = t2;
    }
    const float* cycle = waving_detail::inlineValue(block, WAVE_CYCLE, SHADER_PARAM_FLOAT);
    // The negated comparison also turns away a NaN cycle.
    if (!cycle || !(std::fabs(*cycle) > kWaveEpsilon)) return;
    const float c = *cycle;
    // With terms (1, 10, 3) and cycle 2: frac(1.5) x 10 + 1 / 2 = 5.5.
    const float phase = waving_detail::frac(t2 / c) * t1 + t0 / c;
    block->setValue(WAVE_PHASE, SHADER_PARAM_FLOAT, &phase);
}

float wavePhase(CShaderParameterBlock* block, float period) {
    if (!(std::fabs(period) > kWaveEpsilon)) return period;
    const SWaveBlockStorage* storage = waveBlockStorage(block);
    const float t0 = storage ? storage->timeTerms[0] : 0.0f;
    const float t1 = storage ? storage->timeTerms[1] : 0.0f;
    const float t2 = storage ? storage->timeTerms[2] : 0.0f;
    return waving_detail::frac(t2 / period) * t1 + t0 / period;
}

void computeWaveParameters(CShaderParameterBlock* own, CShaderParameterBlock* wave,
                           std::uint32_t mode) {
    using waving_detail::changed;
    using waving_detail::inlineValue;
    if (!own || !wave) return;
    if (changed(wave, WAVE_WIND) || changed(wave, WAVE_CYCLE)) {
        const float* w = inlineValue(wave, WAVE_WIND, SHADER_PARAM_FLOAT4);
        const float* c = inlineValue(wave, WAVE_CYCLE, SHADER_PARAM_FLOAT);
        // Zeros are written when the wind or cycle is missing or too small, so the terms of an
        // earlier wind do not linger.
        float terms[4] = {};
        if (w && c) {
            // Only x, y and z make the squared length, yet w is divided too: wind (1, 2, 2, 5)
            // with cycle 2 gives d = 9 x 2 = 18 and terms 1/18, 2/18, 2/18, 5/18.
            const float s = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
            if (std::fabs(*c) > kWaveEpsilon && std::fabs(s) > kWaveEpsilon) {
                const float d = s * *c;
                for (int i = 0; i < 4; ++i) terms[i] = w[i] / d;
            }
        }
        own->setValue(WAVING_WIND_TERMS, SHADER_PARAM_FLOAT4, terms);
    }
    // The two mode tests exclude one value each, so a mode that is none of the three derives both
    // sets.
    if (mode != WAVING_TRUNK_ONLY) {
        const float* t = inlineValue(own, WAVING_TEXTURE, SHADER_PARAM_FLOAT4);
        if (t && changed(own, WAVING_TEXTURE)) {
            // Takes the slot as two corners and keeps the first with the unit direction to the
            // second: (0, 0, 4, 3) becomes (0, 0, 0.8, 0.6).
            float dx = t[2] - t[0], dy = t[3] - t[1];
            if (std::fabs(dx) <= kWaveEpsilon && std::fabs(dy) <= kWaveEpsilon) {
                dx = 0.0f;
                dy = 0.0f;
            } else {
                const float length = std::sqrt(dx * dx + dy * dy);
                dx /= length;
                dy /= length;
            }
            const float uv[4] = {t[0], t[1], dx, dy};
            own->setValue(WAVING_UV, SHADER_PARAM_FLOAT4, uv);
        }
        const float* leaf = inlineValue(own, WAVING_LEAF, SHADER_PARAM_FLOAT3);
        if (leaf && changed(own, WAVING_LEAF)) {
            const float terms[3] = {wavePhase(wave, leaf[0]), leaf[1], leaf[2] / 4.0f};
            own->setValue(WAVING_LEAF_TERMS, SHADER_PARAM_FLOAT3, terms);
        }
    }
    if (mode != WAVING_LEAVES_ONLY) {
        const float* k = inlineValue(own, WAVING_TRUNK, SHADER_PARAM_FLOAT4);
        if (k && changed(own, WAVING_TRUNK)) {
            // With h = k[3] the last two terms become k[2] / (2 h^2) and k[2] / (6 h^3): 0.06 and
            // h = -1 give 0.03 and -0.01, the cube keeping the sign. With h near zero the third
            // stays 0 and the fourth stays h.
            float terms[4] = {wavePhase(wave, k[0]), k[1], 0.0f, k[3]};
            if (std::fabs(k[3]) > kWaveEpsilon) {
                const float w2 = k[3] * k[3];
                terms[2] = k[2] / (2.0f * w2);
                terms[3] = k[2] / (6.0f * w2 * k[3]);
            }
            own->setValue(WAVING_TRUNK_TERMS, SHADER_PARAM_FLOAT4, terms);
        }
    }
}

// ---- The waving animation shader ------------------------------------------------------------

CWavingAnimationShader::~CWavingAnimationShader() {
    if (m_waveBlock) {
        CShaderParameterBlock* block = m_waveBlock;
        m_waveBlock = nullptr;
        block->release();
    }
}

void writeWavingDefaults(CShaderParameterBlock* own) {
    if (!own) return;
    static constexpr float kZero[4] = {};
    static constexpr float kMargin[2] = {1.0f, 1.0f};
    static constexpr float kTrunk[4] = {1.0f, 0.3f, 0.01f, 1.0f};
    static constexpr float kLeaf[3] = {1.0f, 0.3f, 0.01f};
    static constexpr float kTexture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    own->setValue(WAVING_TRUNK_TERMS, SHADER_PARAM_FLOAT4, kZero);
    own->setValue(WAVING_LEAF_TERMS, SHADER_PARAM_FLOAT3, kZero);
    own->setValue(WAVING_UV, SHADER_PARAM_FLOAT4, kZero);
    own->setValue(WAVING_MARGIN, SHADER_PARAM_FLOAT2, kMargin);
    own->setValue(WAVING_WIND_TERMS, SHADER_PARAM_FLOAT4, kZero);
    // These inputs are left marked as changed, so the first commit derives the terms its mode uses
    // without the caller setting anything.
    own->setValue(WAVING_TRUNK, SHADER_PARAM_FLOAT4, kTrunk);
    own->setValue(WAVING_LEAF, SHADER_PARAM_FLOAT3, kLeaf);
    own->setValue(WAVING_TEXTURE, SHADER_PARAM_FLOAT4, kTexture);
}

bool CWavingAnimationShader::isReady() {
    if (!CShader::isReady()) return false;
    writeWavingDefaults(m_ownBlock);
    if (m_waveBlock) return true;
    // Matched by table alone: a block without storage is accepted, and wavePhase then works from
    // zero terms.
    if (CShaderParameterBlock* found = findParameterBlockOf(&kWavingWindTable)) {
        found->addRef();
        m_waveBlock = found;
        return true;
    }
    CShaderParameterBlock* block = createWaveBlock(m_allocator);
    if (!block) return false;
    if (!addParameterBlock(block)) {
        // The reference from creation is given back here; on success it becomes m_waveBlock's,
        // which is why no addRef follows.
        block->release();
        return false;
    }
    m_waveBlock = block;
    return true;
}

void CWavingAnimationShader::advanceWavePhase() {
    float terms[3] = {};
    if (m_stateManager) m_stateManager->frameTimeTerms(terms);
    updateWavePhase(m_waveBlock, terms[0], terms[1], terms[2]);
}

bool CWavingAnimationShader::commit() {
    // The order matters: the kept time terms feed the leaf and trunk phases, the chosen variation
    // fixes the mode that computeWaveParameters reads, and the base commit uploads the results.
    advanceWavePhase();
    if (m_status & VARIATION_PENDING) selectBestVariation();
    computeWaveParameters();
    return CShader::commit();
}

bool CWavingAnimationShader::acceptVariation(const std::uint8_t* record,
                                             const std::uint8_t* pending) {
    if (!CShader::acceptVariation(record, pending)) return false;
    if (keyOf(record, 0) != keyOf(pending, 0)) return false;
    // Compared by truth, not value: a record with 1 accepts a pending 5, but not 0.
    return (keyOf(record, 1) != 0) == (keyOf(pending, 1) != 0);
}

// ---- The depth form ------------------------------------------------------------------------

template class CWriteDepthShaderTemplate<CWavingAnimationShader>;

bool CWavingAnimationDepthShader::commit() {
    settleVariation();
    writeDepthBindMaterial(*this, kAlphaKey);
    advanceWavePhase();
    settleVariation();
    // Needs the phase advanced and the variation settled above, as it reads both the kept time
    // terms and the current mode.
    computeWaveParameters();
    return commitConstants();
}

template CWavingAnimationDepthShader* createFromData<CWavingAnimationDepthShader>(
    CDX9GraphicsDevice*, CShaderFile*, std::uint32_t, CShaderParameterBlock* const*,
    IMemoryAllocator*, bool, CShaderStateManager*);

}  // namespace mgfx
