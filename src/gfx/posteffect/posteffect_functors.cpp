// The standard pass and the simple functor kinds.
#include "gfx/posteffect/posteffect_functors.h"

#include <cmath>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"

namespace mgfx {

// Carries out passes of a technique: execute runs preRender, render and postRender, and the
// functor kinds replace single steps of it. Most drawing goes through standardPass, which begins
// the pass on the shader and hands over to finishPass for sizes, parameters, textures, constants
// and the quad. The multi-target kind begins the pass itself and joins at finishPass. Arguments
// arrive as floats and are turned into record keys or counts here, with 0x7FFFFFFF for values that
// do not fit.
std::int32_t postEffectArgumentToInt(float value) {
    // Inside (-2^31 - 1, 2^31) truncation is defined.
    if (!(value > -2147483649.0f && value < 2147483648.0f)) return 0x7FFFFFFF;
    // The cast cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN fails the comparisons above
    // and has already returned 0x7FFFFFFF, the same value as kUnset.
    return static_cast<std::int32_t>(value);
}

// ---- Default --------------------------------------------------------------------------------

bool CPostEffectFunctorDefault::execute(CPostEffectParamContainer* container,
                                        CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    // A step that returns false ends the run, and the steps after it are not called.
    if (!preRender(container, device, shader)) return false;
    if (!render(container, device, shader)) return false;
    return postRender(container, device, shader);
}

bool CPostEffectFunctorDefault::render(CPostEffectParamContainer* container,
                                       CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    return standardPass(container, device, shader, nullptr);
}

bool CPostEffectFunctorDefault::preRender(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                          CPostEffectShader*) {
    return true;
}

bool CPostEffectFunctorDefault::postRender(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                           CPostEffectShader*) {
    return true;
}

bool CPostEffectFunctorDefault::standardPass(CPostEffectParamContainer* container,
                                             CDX9GraphicsDevice* device, CPostEffectShader* shader,
                                             ExtraStep extra) {
    // When beginPass fails, finishPass is not reached, so endPass is called only for a pass that
    // was begun.
    if (shader == nullptr || !shader->beginPass(this, technique, pass)) return false;
    return finishPass(container, device, shader, extra);
}

// The caller must have begun the pass already and must pass a shader that is not null, as neither
// is checked here.
bool CPostEffectFunctorDefault::finishPass(CPostEffectParamContainer* container,
                                           CDX9GraphicsDevice* device, CPostEffectShader* shader,
                                           ExtraStep extra) {
    // A negative key means the pass has no output texture in the list.
    const std::int32_t key = shader->getOutputKey(technique, pass);
    CDX9Texture* output = (textureList && key >= 0) ? textureList->getTexture(key) : nullptr;
    if (output) {
        shader->setSampleOffsets(static_cast<float>(output->m_record.width),
                                 static_cast<float>(output->m_record.height));
    } else {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        // Without an output texture the size comes from the shader's base size, then from the
        // display setting. It stays 0 by 0 if there is no device either.
        if (!shader->getBaseSize(&width, &height)) {
            // The device passed in wins over the shader's own.
            CDX9GraphicsDevice* d = device ? device : shader->getDevice();
            if (d) {
                width = static_cast<std::uint32_t>(d->getDisplaySetting().width);
                height = static_cast<std::uint32_t>(d->getDisplaySetting().height);
            }
        }
        shader->setSampleOffsets(static_cast<float>(width), static_cast<float>(height));
    }
    shader->setParameters(container);
    shader->bindTextures(textureList);
    shader->commitRects(nullptr, nullptr);
    if (extra && container) extra(container);
    shader->applyConstants();
    shader->drawQuad();
    return shader->endPass();
}

// ---- Once -----------------------------------------------------------------------------------

bool CPostEffectFunctorOnce::preRender(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                       CPostEffectShader*) {
    // The flag belongs to the functor, so the pass runs once per effect and not once per
    // container. Later runs stop here and execute returns false.
    return done == 0;
}

bool CPostEffectFunctorOnce::postRender(CPostEffectParamContainer*, CDX9GraphicsDevice*,
                                        CPostEffectShader*) {
    // Reached only after render succeeded, so a failed first run is tried again the next time.
    done = 1;
    return true;
}

// ---- SwitchTex ------------------------------------------------------------------------------

void CPostEffectFunctorSwitchTex::setArguments(const float* arguments) {
    // Null arguments leave both keys as they were.
    if (arguments == nullptr) return;
    keyA = static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[0]));
    keyB = static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[1]));
}

// Exchanges the roles of two private render textures after the pass by swapping their record
// indices; the textures themselves stay in their entries. With keys 2 and 3, entries (2, T0) and
// (3, T1) become (3, T0) and (2, T1), so the next lookup of record 2 finds T1. A second run swaps
// them back.
bool CPostEffectFunctorSwitchTex::postRender(CPostEffectParamContainer* container,
                                             CDX9GraphicsDevice*, CPostEffectShader*) {
    // Flips on every completed run, even when there is no container or no matching pair.
    toggle ^= 1;
    if (container == nullptr) return true;
    CPostEffectParamContainer::RenderTexture* a = nullptr;
    CPostEffectParamContainer::RenderTexture* b = nullptr;
    for (std::uint32_t i = 0; i < container->getRenderTextureCount(); ++i) {
        // The table lives in the container's own (mutable) block.
        auto* entry =
            const_cast<CPostEffectParamContainer::RenderTexture*>(container->getRenderTexture(i));
        // An entry can fill only one of the two places, so with equal keys a and b are still
        // different entries.
        if (a == nullptr && entry->recordIndex == keyA)
            a = entry;
        else if (b == nullptr && entry->recordIndex == keyB)
            b = entry;
    }
    // Both must be found; otherwise the table is left alone.
    if (a && b) {
        const std::uint32_t index = a->recordIndex;
        a->recordIndex = b->recordIndex;
        b->recordIndex = index;
    }
    return true;
}

// ---- MRT ------------------------------------------------------------------------------------

void CPostEffectFunctorMRT::setArguments(const float* arguments) {
    if (arguments == nullptr) return;
    // A negative argument turns into a very large unsigned count, which preRender then refuses
    // against kMaxTargets.
    targetCount = static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[0]));
    // Target 0 uses the pass's own output key, so the extra keys start at target 1. With a count
    // of 3, arguments 1 and 2 fill the first two keys and the third becomes kUnset.
    for (std::uint32_t i = 0; i < 3; ++i) {
        extraKeys[i] = i + 1 < targetCount
                           ? static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[i + 1]))
                           : kUnset;
    }
}

bool CPostEffectFunctorMRT::preRender(CPostEffectParamContainer*, CDX9GraphicsDevice* device,
                                      CPostEffectShader*) {
    // The count also indexes savedColorWrite, so it is checked before the loops below.
    if (targetCount > kMaxTargets) return false;
    if (device == nullptr) return true;
    // The masks of all targets are saved before the first one changes, so that postRender can put
    // back the original state.
    for (std::uint32_t i = 0; i < targetCount; ++i) {
        savedColorWrite[i][0] = device->getCachedColorWriteRGB(i) ? 1 : 0;
        savedColorWrite[i][1] = device->getCachedColorWriteAlpha(i) ? 1 : 0;
    }
    // Gives the other targets the colour-write mask of target 0, sending only those that differ.
    for (std::uint32_t i = 1; i < targetCount; ++i) {
        if (savedColorWrite[i][0] != savedColorWrite[0][0] ||
            savedColorWrite[i][1] != savedColorWrite[0][1]) {
            device->setColorWriteEnable(i, savedColorWrite[0][0] != 0, savedColorWrite[0][1] != 0);
        }
    }
    return true;
}

bool CPostEffectFunctorMRT::render(CPostEffectParamContainer* container, CDX9GraphicsDevice* device,
                                   CPostEffectShader* shader) {
    if (shader == nullptr || targetCount > kMaxTargets) return false;
    // One target is the standard pass.
    if (targetCount <= 1) return standardPass(container, device, shader, nullptr);
    // Entries stay null when there is no texture list or the key is unset, and beginPassToTarget
    // receives them that way.
    CDX9Texture* targets[kMaxTargets] = {};
    const std::int32_t key = shader->getOutputKey(technique, pass);
    if (textureList && key >= 0) targets[0] = textureList->getTexture(key);
    for (std::uint32_t i = 1; i < targetCount; ++i) {
        const std::uint32_t extra = extraKeys[i - 1];
        if (textureList && extra != kUnset) {
            targets[i] = textureList->getTexture(static_cast<std::int32_t>(extra));
        }
    }
    if (!shader->beginPassToTarget(this, technique, pass, targets, targetCount, true)) return false;
    return finishPass(container, device, shader, nullptr);
}

bool CPostEffectFunctorMRT::postRender(CPostEffectParamContainer*, CDX9GraphicsDevice* device,
                                       CPostEffectShader*) {
    // Without a device preRender saved nothing, so there is nothing to put back.
    if (device == nullptr || targetCount > kMaxTargets) return true;
    for (std::uint32_t i = 0; i < targetCount; ++i) {
        const std::uint8_t color = device->getCachedColorWriteRGB(i) ? 1 : 0;
        const std::uint8_t alpha = device->getCachedColorWriteAlpha(i) ? 1 : 0;
        // Compares with the mask in force now, so targets that preRender never changed cost no
        // device call.
        if (color != savedColorWrite[i][0] || alpha != savedColorWrite[i][1]) {
            device->setColorWriteEnable(i, savedColorWrite[i][0] != 0, savedColorWrite[i][1] != 0);
        }
    }
    return true;
}

// ---- Brightness and contrast, colour correction ----------------------------------------------

void brightnessContrastChannel(float b, float c, float a, float* scale, float* offset) {
    // For positive c, the values b 0.1, c 0.5 and a 0.5 give scale 1 / 0.5 = 2 and offset (0.1 -
    // 0.25) / 0.5 = -0.3. At c 0 both branches agree on scale 1 and offset b. Here c must stay
    // below 1, where the divisor reaches zero.
    if (c > 0.0f) {
        *scale = 1.0f / (1.0f - c);
        *offset = (b - c * a) / (1.0f - c);
    } else {
        *scale = 1.0f - c;
        *offset = a * c + b;
    }
}

// The two distances must differ, since their difference is a divisor. Near 1 and far 5 give 5,
// 1.25, -4 and -0.25.
void imageColorCorrectZ2W(float nearZ, float farZ, float out[4]) {
    out[0] = farZ;
    out[1] = farZ * nearZ / (farZ - nearZ);
    out[2] = nearZ - farZ;
    out[3] = -nearZ / (farZ - nearZ);
}

namespace {

// A float parameter of at least count floats, or null.
const float* functorFloats(CPostEffectParamContainer* container, const char* name,
                           std::uint32_t count) {
    // Only the size is checked, not the type: three floats need at least 12 bytes, and a longer
    // value passes too. The returned pointer leads into the container's own storage.
    std::uint32_t size = 0;
    const void* value = container->getParameter(name, &size, nullptr, nullptr);
    if (value == nullptr || size < count * sizeof(float)) return nullptr;
    return static_cast<const float*>(value);
}

void functorBrightnessContrastStep(CPostEffectParamContainer* container) {
    const float* b = functorFloats(container, "cBrightness", 3);
    const float* c = functorFloats(container, "cContrast", 3);
    const float* a = functorFloats(container, "cAverage", 3);
    // All three inputs are needed; if one is absent or too short, ccSc and ccOff keep their
    // earlier values.
    if (!b || !c || !a) return;
    float scale[3];
    float offset[3];
    for (int i = 0; i < 3; ++i) brightnessContrastChannel(b[i], c[i], a[i], &scale[i], &offset[i]);
    // The container takes only an exact size, here 12 bytes. The result is ignored, so an effect
    // without this parameter simply goes on.
    container->setParameterByName("ccSc", scale, sizeof(scale));
    container->setParameterByName("ccOff", offset, sizeof(offset));
}

void functorColorCorrectStep(CPostEffectParamContainer* container) {
    const float* nearFar = functorFloats(container, "NearFar", 2);
    // Without a NearFar of at least two floats z2w is left unchanged.
    if (!nearFar) return;
    float z2w[4];
    imageColorCorrectZ2W(nearFar[0], nearFar[1], z2w);
    container->setParameterByName("z2w", z2w, sizeof(z2w));
}

}  // namespace

bool CBrightnessAndContrastFunctor::render(CPostEffectParamContainer* container,
                                           CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    // The extra step runs inside finishPass, and only when a container was given, which is why the
    // step itself does not check for null.
    return standardPass(container, device, shader, functorBrightnessContrastStep);
}

bool CImageBasedColorCorrectFunctor::render(CPostEffectParamContainer* container,
                                            CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    return standardPass(container, device, shader, functorColorCorrectStep);
}

}  // namespace mgfx
