// Post effects over a frozen frame: cross-fade and heat wave.
#include "camera/posteffect/post_effect_capture.h"

#include <cmath>

#include "app/framework/screen_overlay_list.h"
#include "camera/posteffect/post_effect_params.h"
#include "gfx/device/graphics_device.h"

namespace {

// A render texture the size of the back buffer, set as "INPUT" and listed for one capture;
// null without a device or when it cannot be made.
mgfx::CDX9Texture* captureMakeTexture(const vantor::VNPostEffectObject& object) {
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return nullptr;
    mgfx::CDX9Surface* backBuffer = device->getBackBuffer(0);
    if (backBuffer == nullptr) return nullptr;
    // Size, format and sRGB flag all come from the back buffer, so the capture matches the frame
    // it is to hold.
    mgfx::CDX9Texture* texture = device->createTexture(
        static_cast<std::uint32_t>(backBuffer->m_width),
        static_cast<std::uint32_t>(backBuffer->m_height), 1, backBuffer->m_format, 0,
        backBuffer->m_srgb);
    if (texture == nullptr) return nullptr;
    // Without a parameter container only the binding is skipped; the texture is still listed and
    // returned.
    if (mgfx::CPostEffectParamContainer* params = object.parameters())
        params->setTextureByName("INPUT", &texture->m_record);
    ScreenOverlayList::add(texture->surface(0));
    return texture;
}

// A null texture clears the input, which the release relies on.
void captureSetInput(const vantor::VNPostEffectObject& object, mgfx::CDX9Texture* texture) {
    mgfx::CPostEffectParamContainer* params = object.parameters();
    if (params == nullptr) return;
    params->setTextureByName("INPUT", texture != nullptr ? &texture->m_record : nullptr);
}

// Unlists and releases the capture, and clears the pointer so that it happens once.
void captureRelease(const vantor::VNPostEffectObject& object, mgfx::CDX9Texture*& texture) {
    // After finalize has released the capture, the destructor's call ends here.
    if (texture == nullptr) return;
    // The surface is unlisted and the input cleared while the texture still exists; releasing
    // first could leave both pointing at a destroyed object.
    ScreenOverlayList::remove(texture->surface(0));
    captureSetInput(object, nullptr);
    mgfx::safeRelease(texture);
    texture = nullptr;
}

}  // namespace

// ---- PostEffectCrossFade --------------------------------------------------------------------

PostEffectCrossFade::PostEffectCrossFade(std::int32_t type, float time, const EventCommand*,
                                         std::size_t&)
    : PostEffectBase(type, time) {}

// This body runs before the base part is destroyed, so the parameters can still be reached to
// clear the input.
PostEffectCrossFade::~PostEffectCrossFade() { captureRelease(*this, m_capture); }

void PostEffectCrossFade::initialize() {
    loadPostEffect("PostEffectCrossFade.zps");
    setPostEffectVector(*this, "f4ColorRate", m_rate);
    // A repeated initialize keeps the existing capture, so one reference is held at most; after a
    // failed creation it tries again.
    if (m_capture == nullptr) m_capture = captureMakeTexture(*this);
}

void PostEffectCrossFade::finalize() { captureRelease(*this, m_capture); }

void PostEffectCrossFade::update(float dt) {
    if (isDone()) return;
    // Only w follows the fade clock: half a second into a one-second fade it is 0.5. The other
    // three components stay 1.
    m_rate.w = advanceFade(dt);
    setPostEffectVector(*this, "f4ColorRate", m_rate);
    // Binds the input again at each step, so it does not depend on the binding made at creation;
    // without a capture it is set to null.
    captureSetInput(*this, m_capture);
}

// ---- PostEffectWave -------------------------------------------------------------------------

PostEffectWave::PostEffectWave(std::int32_t type, float time, const EventCommand*, std::size_t&)
    : PostEffectBase(type, time) {}

PostEffectWave::~PostEffectWave() { captureRelease(*this, m_capture); }

// Shared by initialize and setVector, so both write the same four values. The names are lookup
// keys and must keep the shader file's spelling, "g_fReflaction" included.
void PostEffectWave::writeShape() {
    setPostEffectFloat(*this, "g_fReflaction", m_reflection);
    setPostEffectFloat(*this, "g_fAmplitude", m_amplitude);
    setPostEffectFloat(*this, "g_fVelocity", m_velocity);
    setPostEffectFloat(*this, "g_fWaveLength", m_waveLength);
}

void PostEffectWave::initialize() {
    loadPostEffect("PostEffectWave.zps");
    writeShape();
    setPostEffectVector(*this, "g_f4ColorRate", m_rate);
    if (m_capture == nullptr) m_capture = captureMakeTexture(*this);
}

void PostEffectWave::finalize() { captureRelease(*this, m_capture); }

void PostEffectWave::update(float dt) {
    if (isDone()) return;
    m_time += dt;
    // fmod keeps a huge or odd step from looping; the result is brought into [0, cycle).
    if (m_wrap && std::isfinite(m_time)) {
        // fmod keeps the sign of its input, hence the correction below: 1.35 becomes 0.05, while
        // -0.2 stays -0.2 and is lifted to 1.1.
        m_time = std::fmod(m_time, kCycle);
        if (m_time < 0.0f) m_time += kCycle;
    }
    setPostEffectFloat(*this, "g_fTime", m_time);
    // The initial w of 1 lasts only until the first update, which replaces it with the fade
    // clock's value.
    m_rate.w = advanceFade(dt);
    setPostEffectVector(*this, "g_f4ColorRate", m_rate);
}

// Replaces the base's storing altogether, so vector() does not return what was set here.
void PostEffectWave::setVector(std::int32_t, const Vector4& value) {
    m_reflection = value.x;
    m_amplitude = value.y;
    m_velocity = value.z;
    m_waveLength = value.w;
    writeShape();
}
