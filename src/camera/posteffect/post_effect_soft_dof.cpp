// The soft depth of field.
#include "camera/posteffect/post_effect_soft_dof.h"

#include "camera/posteffect/post_effect_params.h"
#include "gfx/device/device_resources.h"
#include "gfx/model/camera.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/posteffect/render_targets.h"

namespace {
// The render texture the scene's depth is resolved into.
constexpr int kSceneDepthTexture = 0;
}  // namespace

PostEffectSoftDOF::PostEffectSoftDOF(std::int32_t type, float time, const EventCommand* cmd,
                                     std::size_t& cursor)
    : PostEffectBase(type, time) {
    // Start and end are both 1.0, so the curve picked by type has no visible effect on the length.
    if (cmd == nullptr) {
        m_aperture = 1.0f;
        setFocusCurve(type, 1.0f, 1.0f, 1.0f);
        return;
    }
    std::int32_t curve = 0;
    float start = 0.0f;
    float end = 0.0f;
    float timeFactor = 0.0f;
    readNextArgHundredths(cmd, cursor, m_aperture);
    readNextArg(cmd, cursor, curve);
    // The lengths come in world units, not hundredths.
    readNextArgHundredths(cmd, cursor, start);
    // A word of 300 is read as 3.0 and multiplied by 100 below to give 300 units; the time factor
    // stays in hundredths, so 100 means 1 s.
    readNextArgHundredths(cmd, cursor, end);
    readNextArgHundredths(cmd, cursor, timeFactor);
    setFocusCurve(curve, start * 100.0f, end * 100.0f, timeFactor);
}

void PostEffectSoftDOF::setFocusCurve(std::int32_t curve, float start, float end,
                                      float timeFactor) {
    m_focus.start(curve, start, end, timeFactor);
}

void PostEffectSoftDOF::initialize() {
    // Loaded before the writes, which need its parameter container. The hexagon values are
    // constant and so written once.
    loadPostEffect(kShaderFile);
    setPostEffectFloat(*this, "fHexInclination", kHexInclination);
    setPostEffectFloat(*this, "fHexScale", kHexScale);
}

void PostEffectSoftDOF::update(float dt) {
    if (isDone()) return;
    advanceFade(dt);
    // The effect's own time has already advanced, so it can still end without a camera, but the
    // focus curve stands still.
    if (m_camera == nullptr) return;
    // Advancing comes before evaluating, so a first step of 0 yields the start length.
    m_focus.advance(dt);
    const float length = m_focus.evaluate();
    if (mgfx::CPostEffectParamContainer* params = parameters()) {
        // The depth texture is bound again on each update and skipped if it does not exist.
        if (mgfx::CDX9Texture* depth = vantor::getRenderTexture(kSceneDepthTexture))
            params->setTextureByName("texZ", &depth->m_record);
    }
    setPostEffectFloat(*this, "fEyeToAtLength", length);
    setPostEffectFloat(*this, "fAperture", m_aperture);
    setPostEffectFloat(*this, "fFov", m_camera->fovY);
    setPostEffectFloat(*this, "fNear", m_camera->nearDistance);
    setPostEffectFloat(*this, "fFar", m_camera->farDistance);
}

// Any other kind, or null, fails the cast and is ignored.
void setSoftDofCamera(PostEffectBase* softDof, const mgfx::CCamera* camera) {
    if (auto* dof = dynamic_cast<PostEffectSoftDOF*>(softDof)) dof->setCamera(camera);
}
