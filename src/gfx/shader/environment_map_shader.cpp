// The environment-map template: its texture, scale key, Fresnel terms and variation rules.
#include "gfx/shader/environment_map_shader.h"

#include <cstring>
#include <type_traits>

#include "gfx/device/device_resources.h"

namespace mgfx {

namespace environment_map_detail {

// Strict match: the two key values must be the same number.
bool keysEqual(const CShader& s, const std::uint8_t* record, const std::uint8_t* pending,
               std::uint32_t k) {
    return s.keyOf(record, k) == s.keyOf(pending, k);
}

// Loose match: only zero against non-zero counts, so 3 and 1 agree while 3 and 0 do not.
bool keysAgree(const CShader& s, const std::uint8_t* record, const std::uint8_t* pending,
               std::uint32_t k) {
    return (s.keyOf(record, k) != 0) == (s.keyOf(pending, k) != 0);
}

// Bit n of the mask stands for slot n of the block; slotChanged reads its own mask in the same
// way.
bool slotUsed(const CShaderParameterBlock* block, std::uint32_t n) {
    return (block->m_used >> n) & 1;
}

bool slotChanged(const CShaderParameterBlock* block, std::uint32_t n) {
    return (block->m_dirty >> n) & 1;
}

}  // namespace environment_map_detail

template <class T>
CEnvironmentMapShaderTemplate<T>::~CEnvironmentMapShaderTemplate() {
    // The stages hold the texture's record without a reference, so they are emptied before the
    // object is released. Without a texture the loop does not run.
    for (std::uint32_t s = 0; envTexture && s < CShader::kTextureSlots; ++s)
        if (this->textureSlot(s) == envTexture) this->setTextureSlot(s, nullptr);
    envTexture = nullptr;
    CResource* object = envTextureObject;
    envTextureObject = nullptr;
    if (object) object->release();
}

template <class T>
void CEnvironmentMapShaderTemplate<T>::onSetParameter(std::uint32_t kind, const void* value,
                                                      void* resource) {
    if (kind != kEnvironmentKind) return;
    auto* object = static_cast<CResource*>(resource);
    const auto* texture = static_cast<const S_DX9_GD_TEXTURE*>(value);
    // The new object is counted before the previous one is released at the end. Handing over the
    // object already held takes its count from 1 to 2 and back to 1; the other order could destroy
    // it in between.
    if (object) object->addRef();
    CResource* previous = envTextureObject;
    // No stage may keep the record of a texture about to go.
    if (envTexture && envTexture != texture)
        for (std::uint32_t s = 0; s < CShader::kTextureSlots; ++s)
            if (this->textureSlot(s) == envTexture) this->setTextureSlot(s, nullptr);
    envTextureObject = object;
    envTexture = texture;
    if (previous) previous->release();
    applyEnvTextureScale();
}

template <class T>
void CEnvironmentMapShaderTemplate<T>::applyEnvTextureScale() {
    // A null texture leaves the scale and its key as they were.
    if (!envTexture) return;
    std::uint32_t size = 0;
    const void* data = getTextureUserData(envTexture, this->device(), 0, &size);
    // A value shorter than one float counts as absent and gives scale 1.0 with key 0. Setting a
    // texture therefore overwrites any scale set by hand.
    const bool present = data != nullptr && size >= sizeof(float);
    float scale = 1.0f;
    if (present) std::memcpy(&scale, data, sizeof scale);
    reflectivityScale = scale;
    setEnvScaleKey(present);
}

template <class T>
bool CEnvironmentMapShaderTemplate<T>::isReady() {
    if (!T::isReady()) return false;
    reflectivityScale = 1.0f;
    CShaderParameterBlock* block = this->ownBlock();
    if (!block) return true;
    // The block refers to envMatrix itself, so the array must live as long as the block uses it.
    // The size is three rows of four floats, 48 bytes, out of the 16 floats held.
    block->setDataPointer(kEnvMatrixSlot, envMatrix, 3 * 4 * sizeof(float));
    static constexpr float kOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // The 1.0 in w selects the per-channel form in setFresnelTerms, giving 0.4 / 2.4 = 0.1667 for
    // each channel.
    static constexpr float kIndex[4] = {1.4f, 1.4f, 1.4f, 1.0f};
    block->setValue(kReflectionSlot, SHADER_PARAM_FLOAT4, kOne);
    block->setValue(kRefractionSlot, SHADER_PARAM_FLOAT4, kOne);
    block->setValue(kIndexSlot, SHADER_PARAM_FLOAT4, kIndex);
    block->setValue(kReflectivitySlot, SHADER_PARAM_FLOAT4, kOne);
    return true;
}

template <class T>
void CEnvironmentMapShaderTemplate<T>::setFresnelTerms() {
    using environment_map_detail::slotChanged;
    using environment_map_detail::slotUsed;
    CShaderParameterBlock* block = this->ownBlock();
    // Nothing is computed unless the technique reads "cF0" and the index changed, so "rRefIdx" is
    // not written without "cF0" either, and a "cF0" set by hand lasts until the index changes.
    if (!slotUsed(block, kF0Slot) || !slotChanged(block, kIndexSlot)) return;
    const float* n = block->slot(kIndexSlot)->value.f;
    float f0[4];
    // A w other than 1.0 is one index for all three channels: w = 2 gives 1/3 three times and 0.5
    // in w. With w at 1.0 each channel has its own: (1.5, 2.0, 1.2) gives 0.2, 0.333 and 0.091,
    // with 3 / 4.7 = 0.638 in w.
    if (n[3] != 1.0f) {
        const float f = (n[3] - 1.0f) / (n[3] + 1.0f);
        f0[0] = f0[1] = f0[2] = f;
        f0[3] = 1.0f / n[3];
    } else {
        for (int i = 0; i < 3; ++i) f0[i] = (n[i] - 1.0f) / (n[i] + 1.0f);
        f0[3] = 3.0f / (n[0] + n[1] + n[2]);
    }
    setCachedShaderVector(block, kF0Slot, f0);
    if (slotUsed(block, kInverseIndexSlot)) {
        // The channels are inverted from xyz even when w supplied the index above; w repeats the
        // last term of "cF0".
        const float inverse[4] = {1.0f / n[0], 1.0f / n[1], 1.0f / n[2], f0[3]};
        setCachedShaderVector(block, kInverseIndexSlot, inverse);
    }
}

template <class T>
bool CEnvironmentMapShaderTemplate<T>::commit() {
    // Variation and shaders are settled first, because they decide which slots count as used and
    // which stage takes the environment texture.
    if (this->status() & CShader::VARIATION_PENDING) this->selectBestVariation();
    // With no technique selected (-1), the shaders of technique 0 are bound.
    if (this->status() & CShader::MAPS_NEEDED)
        this->bindTechniqueShaders(this->technique() >= 0 ? this->technique() : 0);
    if (CShaderParameterBlock* block = this->ownBlock()) {
        setFresnelTerms();
        const float* reflection = block->slot(kReflectionSlot)->value.f;
        // The w of "cRefl" is replaced by the scale: (0.5, 0.6, 0.7, 9) with scale 0.25 gives
        // (0.5, 0.6, 0.7, 0.25).
        const float rl[4] = {reflection[0], reflection[1], reflection[2], reflectivityScale};
        setCachedShaderVector(block, kReflectivitySlot, rl);
    }
    const std::int32_t stage = this->stageOfKind(kEnvironmentKind);
    if (stage != CShader::kNoSampler)
        this->setTextureSlot(static_cast<std::uint32_t>(stage), envTexture);
    // The base commit comes last, so it sees the values and the texture slot written above.
    return T::commit();
}

template <class T>
bool CEnvironmentMapShaderTemplate<T>::acceptVariation(const std::uint8_t* record,
                                                       const std::uint8_t* pending) {
    using environment_map_detail::keysAgree;
    using environment_map_detail::keysEqual;
    if (!T::acceptVariation(record, pending)) return false;
    // The bases use different numbers of keys, so the added ones start at different places; in
    // both, the last key compared is the scale key.
    if constexpr (std::is_base_of_v<CNormalMapShader, T>) {
        // T already matched keys 0 to 2.
        return keysEqual(*this, record, pending, 3) && keysEqual(*this, record, pending, 4) &&
               keysAgree(*this, record, pending, 5) && keysAgree(*this, record, pending, 6);
    } else {
        return keysEqual(*this, record, pending, 0) && keysEqual(*this, record, pending, 1) &&
               keysAgree(*this, record, pending, 2) && keysAgree(*this, record, pending, 3);
    }
}

// The member functions are defined in this file alone and the header declares these two instances
// extern, so a further base needs a line here and one there.
template class CEnvironmentMapShaderTemplate<CStandardShader>;
template class CEnvironmentMapShaderTemplate<CNormalMapShader>;

}  // namespace mgfx
