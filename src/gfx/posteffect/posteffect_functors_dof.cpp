// The depth-of-field merge functor: a per-frame blur-weight lookup written into the input
// image's alpha channel.
#include <cmath>
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {
namespace {

// Builds a one-row lookup from depth to blur weight on each run and draws a pass with it onto the
// INPUT_SCENE texture, with only alpha writes enabled. prepare makes two weight textures if the
// shader has a texWeight record; execute has computeWeights fill the one chosen by current, runs
// the pass and flips current after success. The weights come from the pure functions, fed with
// camera parameters read by semantic. Target 0's colour-write flags are changed in computeWeights
// and put back by execute, with colorWriteSaved linking the two.
constexpr std::uint32_t kDofFloatType = 21;
// The middle of the byte range: no blur gives 0.5 * 255 = 127.5, which truncates to 127.
constexpr std::uint8_t kDofSharp = 127;

// A float camera parameter by semantic; false unless it exists with the float type.
bool dofReadCamera(CPostEffectParamContainer* container, const char* semantic, float* out) {
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    const void* value = container->getParameterBySemantic(semantic, &size, &type, nullptr);
    // The type is tested as well as the size, so a four-float vector is refused although its first
    // four bytes could be read.
    if (value == nullptr || type != kDofFloatType || size < sizeof(float)) return false;
    std::memcpy(out, value, sizeof(float));
    return true;
}

}  // namespace

double dofMergeDepth(const SDofMergeInputs& in, std::uint32_t i, std::uint32_t n) {
    const double nearZ = in.nearZ;
    const double farZ = in.farZ;
    const double e = 1.0 / (static_cast<double>(in.maxZ) - in.minZ);
    // The texel position is taken as a depth value itself, not as a fraction of the viewport
    // range: s equal to minZ yields nearZ and s equal to maxZ yields farZ. With one texel this is
    // 0 / 0, a NaN that dofMergeWeight catches.
    const double s = static_cast<double>(i) / (static_cast<double>(n) - 1.0);
    return 1.0 / ((nearZ - farZ) / (farZ * nearZ) * e * s +
                  ((farZ - nearZ) * e * in.minZ / farZ + 1.0) / nearZ) +
           0.00001;
}

std::uint8_t dofMergeWeight(const SDofMergeInputs& in, std::uint32_t i, std::uint32_t n) {
    const double focus = in.focusDistance;
    const double t = std::tan(static_cast<double>(in.fieldOfView) * 0.5);
    const double spread = static_cast<double>(in.screenHeight) * in.aperture / (focus * 2.0 * t);
    const double z = dofMergeDepth(in, i, n);
    if (!std::isfinite(spread) || !std::isfinite(z)) return kDofSharp;
    // Blur up to about 1 gives a quotient of at least 1, which is clamped to 1, so a band around
    // the focus plane is sharp. With a spread of 4 and z twice the focus distance, blur is 0.5 * 4
    // = 2, o is about 0.5 and the byte is (0.25 + 0.5) * 255, truncated to 191; the same blur in
    // front gives 63.
    double o = 1.0 / (std::fabs(1.0 - focus / z) * spread + 0.00001);
    if (!std::isfinite(o)) return kDofSharp;
    o = o < 0.0 ? 0.0 : (o > 1.0 ? 1.0 : o);
    const double sign = z > focus ? 1.0 : -1.0;
    double v = ((1.0 - o) * 0.5 * sign + 0.5) * 255.0;
    // A NaN fails both comparisons of the clamp below and would reach the integer cast, which is
    // undefined for it.
    if (!std::isfinite(v)) return kDofSharp;
    v = v < 0.0 ? 0.0 : (v > 255.0 ? 255.0 : v);
    return static_cast<std::uint8_t>(v);
}

// Results map to themselves, so a second conversion changes nothing. Code 24 becomes 15, which
// computeWeights fills with one byte per texel; 9 and 10 become codes filled with four.
std::int32_t dofMergeWeightFormat(std::int32_t recordFormat) {
    switch (recordFormat) {
        case 9:
            return 0;
        case 10:
            return 1;
        case 24:
            return 15;
        default:
            return recordFormat;
    }
}

CPostEffectFunctorDOFMerge::~CPostEffectFunctorDOFMerge() {
    safeRelease(weights[0]);
    safeRelease(weights[1]);
}

bool CPostEffectFunctorDOFMerge::prepare(CPostEffect*, CPostEffectShader* shader,
                                         IPostEffectTextureCreator*, CDX9GraphicsDevice* device) {
    if (shader == nullptr) return true;
    if (device == nullptr) device = shader->getDevice();
    const std::uint32_t hash = hashPostEffectName("texWeight");
    for (std::uint32_t i = 0; i < shader->getTextureCount(); ++i) {
        SPostEffectTextureDesc texture{};
        // The first record whose name hash matches decides; later ones are not looked at.
        if (!shader->getTextureDesc(i, &texture) || texture.nameHash != hash) continue;
        SPostEffectFormatDesc format{};
        if (!shader->getFormatDesc(texture.formatIndex, &format) || device == nullptr) return true;
        const std::int32_t code = dofMergeWeightFormat(format.format);
        for (CDX9Texture*& w : weights) {
            // Releasing the old reference first lets prepare run again without leaking the earlier
            // pair.
            safeRelease(w);
            w = device->createTextureObject(format.fixedWidth, format.fixedHeight, 1, code, 0);
        }
        return weights[0] != nullptr && weights[1] != nullptr;
    }
    return true;
}

bool CPostEffectFunctorDOFMerge::computeWeights(CPostEffectParamContainer* container,
                                                CDX9GraphicsDevice* device,
                                                CPostEffectShader* shader) {
    CDX9Texture* texture = weights[current & 1];
    // With no weight texture the run goes on as a plain pass: no camera values are needed and the
    // colour-write flags stay as they are.
    if (texture == nullptr) return true;
    if (container == nullptr || device == nullptr) return false;
    SDofMergeInputs in{};
    // All five values are read before the lock and before any device state changes, so a failure
    // here leaves nothing to undo.
    if (!dofReadCamera(container, "CAMERA_PARAM_EYE_TO_AT_LENGTH", &in.focusDistance) ||
        !dofReadCamera(container, "CAMERA_PARAM_FOV", &in.fieldOfView) ||
        !dofReadCamera(container, "CAMERA_PARAM_APERTURE", &in.aperture) ||
        !dofReadCamera(container, "CAMERA_PARAM_NEAR", &in.nearZ) ||
        !dofReadCamera(container, "CAMERA_PARAM_FAR", &in.farZ)) {
        return false;
    }
    std::uint32_t baseWidth = 0;
    std::uint32_t baseHeight = 0;
    in.screenHeight = shader->getBaseSize(&baseWidth, &baseHeight)
                          ? static_cast<float>(baseHeight)
                          : static_cast<float>(device->getDisplaySetting().height);
    in.minZ = device->getCachedViewportMinZ();
    in.maxZ = device->getCachedViewportMaxZ();

    const std::uint32_t n = texture->m_record.width;
    const std::int32_t format = texture->m_record.formatCode();
    const std::uint32_t bytesPerTexel = (format == 15 || format == 24) ? 1 : 4;
    S_DX9_GD_LOCKED locked{};
    if (texture->lockLevel(0, 2, &locked) != 0 || locked.data == nullptr) return false;
    // The row must hold n texels, or the writes below would run past it. This exit has to unlock,
    // since the level is already locked.
    if (locked.pitch < 0 || static_cast<std::uint32_t>(locked.pitch) < n * bytesPerTexel) {
        texture->unlockLevel(0);
        return false;
    }
    auto* row = static_cast<std::uint8_t*>(locked.data);
    for (std::uint32_t i = 0; i < n; ++i) {
        // In four-byte formats the weight is repeated in all four bytes, so it reads the same from
        // each channel.
        std::memset(row + i * bytesPerTexel, dofMergeWeight(in, i, n), bytesPerTexel);
    }
    texture->unlockLevel(0);
    // This must come before finishPass, which applies the container's parameters and textures to
    // the pass.
    container->setTextureByName("texWeight", &texture->m_record);

    savedColorWrite[0] = device->getCachedColorWriteRGB(0) ? 1 : 0;
    savedColorWrite[1] = device->getCachedColorWriteAlpha(0) ? 1 : 0;
    colorWriteSaved = 1;
    // The call is skipped when target 0 already writes alpha and no colour.
    if (savedColorWrite[0] != 0 || savedColorWrite[1] != 1)
        device->setColorWriteEnable(0, false, true);
    return true;
}

bool CPostEffectFunctorDOFMerge::execute(CPostEffectParamContainer* container,
                                         CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    if (shader == nullptr) return false;
    if (device == nullptr) device = shader->getDevice();
    colorWriteSaved = 0;
    // Returning without the restore below is fine here, because computeWeights changes the flags
    // only after its last failing exit.
    if (!computeWeights(container, device, shader)) return false;
    CDX9Texture* input = nullptr;
    if (textureList) {
        if (const auto* entry = textureList->findBySemanticHash(hashPostEffectName("INPUT_SCENE")))
            input = entry->texture;
    }
    bool ok = false;
    if (input && shader->beginPassToTarget(this, technique, pass, &input, 1, false)) {
        ok = finishPass(container, device, shader, nullptr);
        // A failed draw keeps current, so the next run refills the same texture.
        if (ok) current ^= 1;
    }
    // Target 0's flags go back even when the draw fails.
    if (colorWriteSaved && device) {
        // The flags are read again because the pass may have changed them; the call is made only
        // if they differ from the saved ones.
        const std::uint8_t color = device->getCachedColorWriteRGB(0) ? 1 : 0;
        const std::uint8_t alpha = device->getCachedColorWriteAlpha(0) ? 1 : 0;
        if (color != savedColorWrite[0] || alpha != savedColorWrite[1]) {
            device->setColorWriteEnable(0, savedColorWrite[0] != 0, savedColorWrite[1] != 0);
        }
        colorWriteSaved = 0;
    }
    return ok;
}

}  // namespace mgfx
