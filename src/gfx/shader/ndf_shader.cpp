// The NDF shader's count and texture keys, and the hair shader's settings.
#include "gfx/shader/ndf_shader.h"

namespace mgfx {

namespace ndf_shader_detail {

// Plain equality through the shader's own keyOf, so 2 does not match 1 even though both are
// non-zero.
bool keysEqual(const CShader& s, const std::uint8_t* record, const std::uint8_t* pending,
               std::uint32_t k) {
    return s.keyOf(record, k) == s.keyOf(pending, k);
}

}  // namespace ndf_shader_detail

std::int32_t CNDFShader::ndfCount() const {
    const CShaderParameterBlock* block = ownBlock();
    const SShaderParamSlot* slot = block ? block->slot(kNDFNumSlot) : nullptr;
    return slot ? slot->value.i[0] : 0;
}

// The slot and pending key 0 are written together, so the shader's count and the variation chosen
// for it cannot drift apart.
void CNDFShader::setNDFCount(std::int32_t n) {
    setParameterByName("NDFNum", SHADER_PARAM_INT, 1, &n);
    setPendingKey(0, static_cast<std::uint32_t>(n));
}

bool CNDFShader::commit() {
    if (materialSwitchesByTextures()) {
        settleVariation();
        // A negative record means the material has no texture of that kind. The 0 overwrites
        // "NDFNum", so a kind-129 texture added later does not bring the old count back;
        // setNDFCount has to be called again.
        const std::int32_t n = materialTexture(kCountKind).record >= 0 ? ndfCount() : 0;
        setNDFCount(n);
        setPendingKey(1, materialTexture(kSecondTextureKind).record >= 0 ? 1u : 0u);
        // Takes in the keys just written before the base commits.
        settleVariation();
    }
    return CShader::commit();
}

bool CNDFShader::isReady() {
    if (!CShader::isReady()) return false;
    if (CShaderParameterBlock* block = ownBlock()) {
        // The pointer comes first: the ones written below go through it into ndfScales.
        block->setDataPointer(kNscSlot, ndfScales, sizeof ndfScales);
        const std::int32_t zero = 0;
        block->setValue(kNDFNumSlot, SHADER_PARAM_INT, &zero);
        static constexpr float kOnes[4][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        block->setValues(kNscSlot, SHADER_PARAM_FLOAT3, 0, 4, kOnes);
    }
    return true;
}

bool CNDFShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    return CShader::acceptVariation(record, pending) &&
           ndf_shader_detail::keysEqual(*this, record, pending, 0) &&
           ndf_shader_detail::keysEqual(*this, record, pending, 1);
}

bool CNDFNormalMapShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    return CNormalMapShaderTemplate::acceptVariation(record, pending) &&
           ndf_shader_detail::keysEqual(*this, record, pending, 2);
}

bool CHairShader::isReady() {
    if (!CShader::isReady()) return false;
    static constexpr float kShift[2] = {0.1f, 0.7f};
    static constexpr float kColor[4] = {1.0f, 1.0f, 1.0f, 5.0f};
    // Set by name, so the order of the parameter table, where "clSp2" comes first, does not matter
    // here.
    setParameterByName("spShif", SHADER_PARAM_FLOAT2, 1, kShift);
    setParameterByName("clSp2", SHADER_PARAM_FLOAT4, 1, kColor);
    return true;
}

bool CHairShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    return CShader::acceptVariation(record, pending) &&
           ndf_shader_detail::keysEqual(*this, record, pending, 0);
}

}  // namespace mgfx
