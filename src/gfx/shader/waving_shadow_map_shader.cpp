// The shadow-map form of the waving shader: the wave block it shares and the waving values it
// derives before the plain commit.
#include "gfx/shader/shader_classes.h"

namespace mgfx {

CWavingAnimationShadowMapShader::~CWavingAnimationShadowMapShader() {
    if (m_waveBlock) {
        CShaderParameterBlock* block = m_waveBlock;
        m_waveBlock = nullptr;
        block->release();
    }
}

bool CWavingAnimationShadowMapShader::isReady() {
    if (!CShadowMapShader::isReady()) return false;
    writeWavingDefaults(m_ownBlock);
    if (m_waveBlock) return true;
    CShaderParameterBlock* found = findParameterBlockOf(&kWavingWindTable);
    if (!found) return false;
    found->addRef();
    m_waveBlock = found;
    return true;
}

bool CWavingAnimationShadowMapShader::commit() {
    if (m_status & VARIATION_PENDING) selectBestVariation();
    computeWaveParameters(m_ownBlock, m_waveBlock, currentKey(2));
    return CShader::commit();
}

bool CWavingAnimationShadowMapShader::acceptVariation(const std::uint8_t* record,
                                                      const std::uint8_t* pending) {
    if (!CShadowMapShader::acceptVariation(record, pending)) return false;
    return keyOf(record, 2) == keyOf(pending, 2) &&
           (keyOf(record, 3) != 0) == (keyOf(pending, 3) != 0);
}

}  // namespace mgfx
