// The motion-blur shader's draw run, commit, source texture and the matrices it reads.
#include "gfx/shader/motion_blur_shader.h"

#include <cstring>
#include <initializer_list>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"

namespace mgfx {

namespace motion_blur_detail {

// Feeds the motion-blur shader and brackets its draw run. The setters copy the camera matrices
// into members or point the palette slot at the caller's bones, then mark the changed rows;
// isReady has already tied the slots to the members. The sample count waits as pending key 0 until
// commit picks a variation. getTechniqueCount opens the run by changing device state, and endItem
// must follow to put the blending back.
constexpr std::int32_t kMinSamples = 1;
constexpr std::int32_t kMaxSamples = 8;
constexpr std::uint32_t kRowsPerBone = 3;
// Three rows of four floats make 48 bytes for each bone.
constexpr std::uint32_t kBytesPerBone = kRowsPerBone * 4 * sizeof(float);

}  // namespace motion_blur_detail

namespace mbd = motion_blur_detail;

CMotionBlurShader::CMotionBlurShader() { m_status &= ~std::uint32_t{ITEM_MAJOR}; }

CMotionBlurShader::~CMotionBlurShader() { releaseSourceTexture(); }

void CMotionBlurShader::destroy() {
    releaseSourceTexture();
    CShader::destroy();
}

// The member is cleared before the release, so a second call, as from destroy and then the
// destructor, finds null and does nothing.
void CMotionBlurShader::releaseSourceTexture() {
    CDX9Texture* old = m_sourceTexture;
    m_sourceTexture = nullptr;
    if (old) old->release();
}

bool CMotionBlurShader::isReady() {
    if (!CShader::isReady()) return false;
    // The slots keep addresses and not copies, so they point at member arrays that live as long as
    // the shader.
    if (CShaderParameterBlock* own = m_ownBlock) {
        own->setDataPointer(MOTION_BLUR_PREV_L2W, m_prevBoneMatrices, sizeof m_prevBoneMatrices);
        own->setDataPointer(MOTION_BLUR_PREV_W2P, m_prevWorldToProjection,
                            sizeof m_prevWorldToProjection);
        own->setDataPointer(MOTION_BLUR_CUR_W2V, m_curWorldToView, sizeof m_curWorldToView);
        own->setDataPointer(MOTION_BLUR_PREV_W2V, m_prevWorldToView, sizeof m_prevWorldToView);
    }
    return true;
}

bool CMotionBlurShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    return CShader::acceptVariation(record, pending) && keyOf(record, 0) == keyOf(pending, 0);
}

// ---- Inputs -----------------------------------------------------------------------------------

void CMotionBlurShader::setSourceTexture(CDX9Texture* texture) {
    if (texture) {
        // The new reference is taken before the old one is dropped; otherwise setting the same
        // texture again could free it.
        texture->addRef();
        S_DX9_GD_SAMPLER& sampler = texture->m_record.sampler;
        // These writes change the texture's own record, so they outlast its use here. A filter of
        // 0x0211 becomes 0x0200, and an addressing word of 0x2323 becomes 0x2011.
        sampler.filter = static_cast<std::uint16_t>(sampler.filter & ~0x00FFu);
        sampler.addressing = static_cast<std::uint16_t>((sampler.addressing & 0xF000u) | 0x011u);
    }
    releaseSourceTexture();
    m_sourceTexture = texture;
}

void CMotionBlurShader::setSampleCount(std::int32_t n) {
    if (n < mbd::kMinSamples) n = mbd::kMinSamples;
    if (n > mbd::kMaxSamples) n = mbd::kMaxSamples;
    setPendingKey(0, static_cast<std::uint32_t>(n));
}

void CMotionBlurShader::setCameraMatrices(const S_CAMERA& current, const S_CAMERA& previous) {
    std::memcpy(m_prevWorldToProjection, previous.viewProjection, sizeof m_prevWorldToProjection);
    std::memcpy(m_curWorldToView, current.view, sizeof m_curWorldToView);
    std::memcpy(m_prevWorldToView, previous.view, sizeof m_prevWorldToView);
    // Without an own block the matrices are still copied, and only the marking is left out.
    if (CShaderParameterBlock* own = m_ownBlock) {
        for (std::uint32_t n : {MOTION_BLUR_PREV_W2P, MOTION_BLUR_CUR_W2V, MOTION_BLUR_PREV_W2V})
            markShaderConstantsDirty(own, n, 0, 1);
    }
}

void CMotionBlurShader::setPreviousBoneMatrices(float* matrices, std::uint32_t boneCount) {
    CShaderParameterBlock* own = m_ownBlock;
    if (!own) return;
    // Bones past the parameter's registers would widen the changed range past its end.
    const std::uint32_t bones =
        boneCount < kPreviousBoneParameterBones ? boneCount : kPreviousBoneParameterBones;
    // For 40 bones the count is cut to 32, giving 1536 bytes and 96 rows.
    own->setDataPointer(MOTION_BLUR_PREV_L2W, matrices,
                        static_cast<std::int32_t>(bones * mbd::kBytesPerBone));
    markShaderConstantsDirty(own, MOTION_BLUR_PREV_L2W, 0, bones * mbd::kRowsPerBone);
}

// ---- The draw run -----------------------------------------------------------------------------

std::uint32_t CMotionBlurShader::getTechniqueCount() const {
    if (CDX9GraphicsDevice* device = m_device) {
        for (std::uint32_t stage = 0; stage < kTextureSlots; ++stage)
            device->setTextureStage(stage, nullptr);
        // Both values are read before blending is changed. A second call without endItem between
        // them would keep the run's own blending as the state to restore.
        m_savedAlphaBlendEnable = device->getCachedAlphaBlendEnable(0);
        m_savedBlendWord = device->getCachedBlend();
        setAlphaBlendEnableCached(device, 0, true);
        device->setBlendMode(kBlendWord);
    }
    return 1;
}

void CMotionBlurShader::endItem() {
    if (CDX9GraphicsDevice* device = m_device) {
        setAlphaBlendEnableCached(device, 0, m_savedAlphaBlendEnable != 0);
        device->setBlendMode(m_savedBlendWord);
    }
}

bool CMotionBlurShader::commit() {
    // The variation is chosen before the maps are bound, so that the bound programs belong to the
    // new choice.
    if (m_status & VARIATION_PENDING) selectBestVariation();
    bool bound = true;
    // A negative technique index, meaning none is set, falls back to technique 0.
    if (m_status & MAPS_NEEDED) bound = bindTechniqueShaders(m_technique >= 0 ? m_technique : 0);
    if (m_device)
        m_device->setTextureStage(0, m_sourceTexture ? &m_sourceTexture->m_record : nullptr);
    // The upload also runs when binding the programs failed; the answer reports only the binding.
    m_stateManager->commit();
    return bound;
}

}  // namespace mgfx
