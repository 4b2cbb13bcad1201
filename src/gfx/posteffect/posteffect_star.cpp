// The star and anamorphic star runs: parameters, work textures, taps and the three passes of
// every line.
#include "gfx/posteffect/posteffect_star.h"

#include <cmath>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/model/gfx_math.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"

namespace mgfx {
namespace pe_star {

// Draws light streaks from a source image: a star with a chosen number of arms, and a horizontal
// streak running both ways. A run reads its parameters, finds source and output in the texture
// list, then draws three passes per arm or side. The first pass reads the source, the later ones
// read what the pass before them wrote to a work texture, and the third adds into the output.
// Arguments and texture list must be set before prepare, which sizes the work textures from the
// source, and prepare must have succeeded before execute can draw.
constexpr std::uint32_t kIntType = 42;
constexpr std::uint32_t kFloatType = 21;
constexpr std::uint32_t kFloat4Type = 25;
// One register holds two float2 offsets, so eight taps fill four registers.
constexpr std::uint32_t kOffsetRegisters = kStarTaps / 2;
constexpr std::uint32_t kSharedKind = 3;
constexpr float kTapLimit = 0.9f;
// A fraction of a texel: at length 1 the three passes step 0.3, 2.4 and 19.2 texels per tap.
constexpr float kStepScale = 0.3f;
constexpr float kDegreesToRadians = 0.017453292f;

// Chromatic colours of the eight samples (red, green, blue).
constexpr float kChroma[kStarTaps][3] = {
    {0.5f, 0.5f, 0.5f}, {0.8f, 0.3f, 0.3f}, {1.0f, 0.2f, 0.2f}, {0.5f, 0.2f, 0.6f},
    {0.2f, 0.2f, 1.0f}, {0.2f, 0.3f, 0.7f}, {0.2f, 0.6f, 0.2f}, {0.3f, 0.5f, 0.3f},
};

// A container value by semantic: true when absent; false when present with another type code
// or too small. out takes count 32-bit words.
bool readValue(CPostEffectParamContainer* container, const char* semantic, std::uint32_t type,
               void* out, std::uint32_t count) {
    // A missing container is no error: the caller's variable keeps its present value, as it does
    // for an absent semantic.
    if (container == nullptr) return true;
    std::uint32_t size = 0;
    std::uint32_t code = 0;
    const void* value = container->getParameterBySemantic(semantic, &size, &code, nullptr);
    if (value == nullptr) return true;
    // A larger value is accepted and only its first count words are copied; a float4 needs at
    // least 16 bytes.
    if (code != type || size < count * 4) return false;
    std::memcpy(out, value, count * 4);
    return true;
}

// Both comparisons are false for a value that is not a number, so such a value is rejected.
bool inUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// A tap reaching the limit (or not a number) contributes nothing.
bool tapCut(float x, float y) { return !(std::fabs(x) < kTapLimit && std::fabs(y) < kTapLimit); }

void releaseWork(CDX9Texture** work, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) safeRelease(work[i]);
}

// Two work textures of the source's size and format (pooled, shareable between effects).
bool createWork(CPostEffectFunctor* functor, IPostEffectTextureCreator* creator,
                std::uint32_t sourceKey, CDX9Texture** work, std::uint32_t slots) {
    // Drops the references of an earlier prepare before the slots are overwritten.
    releaseWork(work, slots);
    CDX9Texture* source =
        functor->textureList
            ? functor->textureList->getTexture(static_cast<std::int32_t>(sourceKey))
            : nullptr;
    if (source == nullptr || creator == nullptr) return false;
    // If the second request fails, the first texture stays in its slot until the next prepare or
    // the destructor releases it. execute checks both slots, so a half-filled pair never draws.
    for (std::uint32_t i = 0; i < 2; ++i) {
        work[i] =
            creator->obtainTexture(source->m_record.width, source->m_record.height,
                                   source->m_record.formatCode(), 1, false, false, kSharedKind);
        if (work[i] == nullptr) return false;
    }
    return true;
}

CDX9Texture* outputOf(CPostEffectFunctor* functor, CPostEffectShader* shader) {
    if (shader == nullptr || functor->textureList == nullptr) return nullptr;
    // The key belongs to the technique and pass the functor is attached to. A negative key gives
    // null, which execute turns into a failed run.
    const std::int32_t key = shader->getOutputKey(functor->technique, functor->pass);
    return key >= 0 ? functor->textureList->getTexture(key) : nullptr;
}

// The list's textures, then the current input in the texture-pointer entry of the source key.
void bindSource(CPostEffectShader* shader, CPostEffectTextureList* list, std::uint32_t key,
                CDX9Texture* input) {
    // The pixel shader reads its input under the source key in every pass. The second and third
    // pass therefore need the work texture put over the list's own entry, which is why the pointer
    // is set last.
    shader->bindTextures(list);
    shader->setTexturePointer(key, &input->m_record);
}

// What changes from one pass to the next. The two arrays are borrowed from execute, which refills
// them for the next pass, so they are valid only during the drawPass call.
struct Pass {
    CDX9Texture* input;
    CDX9Texture* target;
    // False keeps what earlier lines have already added to the target.
    bool clearAllowed;
    // 1 into a work texture; into the output 1 / line count for the star and 0.5 for the streak,
    // so that the added lines average out.
    float mergeWeight;
    const float* offsets;  // four registers
    const float* weights;  // eight float4
};

// One pass of a line into its target; the blend override is already set.
bool drawPass(CPostEffectFunctor* functor, CPostEffectParamContainer* container,
              CPostEffectShader* shader, std::uint32_t sourceKey, const Pass& pass) {
    CDX9Texture* target = pass.target;
    if (!shader->beginPassToTarget(functor, functor->technique, functor->pass, &target, 1,
                                   pass.clearAllowed)) {
        // Drops the blend override so that it does not reach another pass.
        shader->endPass();
        return false;
    }
    // Needs the open pass, because getCurrentPass supplies the index.
    const SPostEffectRuntimePass* runtime =
        shader->getRuntimePass(static_cast<std::uint32_t>(shader->getCurrentPass()));
    if (runtime && runtime->vertexShader)
        runtime->vertexShader->setSampleOffsets(pass.offsets, kOffsetRegisters);
    // Both parameters must exist in the shader. If either is missing the pass is closed undrawn,
    // which also drops the blend override.
    if (!shader->setValueByName("g_vStarWeight", pass.weights, kStarTaps * 16) ||
        !shader->setValueByName("g_fStarMergeWeight", &pass.mergeWeight, 4)) {
        shader->endPass();
        return false;
    }
    shader->setParameters(container);
    bindSource(shader, functor->textureList, sourceKey, pass.input);
    shader->commitRects(nullptr, nullptr);
    shader->applyConstants();
    shader->drawQuad();
    return shader->endPass();
}

}  // namespace pe_star

// About 0.474. With attenuation 0.95, tap 1 of the first pass is scaled by 0.95 to the power
// 0.474, about 0.976.
float starAttenuationScale() { return std::atan(0.39269909f) + 0.1f; }

float starColor(std::uint32_t row, std::uint32_t sample, std::uint32_t channel) {
    if (row < 1 || row > 3 || sample >= kStarTaps || channel >= 3) return 0.0f;
    // Blends the chromatic table towards the flat value 0.63 as the row rises. Row 3 gives 0.315 +
    // 0.5 * 0.63 = 0.63 for every sample; row 1, sample 2, red gives 0.315 + 0.5 * (0.667 + 0.21),
    // about 0.753.
    const float q = static_cast<float>(row) / 3.0f;
    return 0.315f + 0.5f * (pe_star::kChroma[sample][channel] * (1.0f - q) + 0.63f * q);
}

void starTaps(std::uint32_t pass, float stepX, float stepY, float k, float attenuation,
              float offsets[kStarTaps * 2], float weights[kStarTaps * 4]) {
    // Rows run against the passes: pass 0 takes the flat row 3, pass 2 the most coloured row 1. A
    // pass beyond the last takes row 0, for which starColor returns 0, so all its weights are 0.
    const std::uint32_t row = pass < kStarPasses ? kStarPasses - pass : 0;
    for (std::uint32_t i = 0; i < kStarTaps; ++i) {
        const float fi = static_cast<float>(i);
        const float x = stepX * fi;
        const float y = stepY * fi;
        const bool cut = pe_star::tapCut(x, y);
        // Tap 0 has exponent 0 and so scale 1, even with attenuation 0, where the other taps
        // vanish.
        const float scale = std::pow(attenuation, k * fi);
        for (std::uint32_t c = 0; c < 4; ++c) {
            // The factor is 0.5, 1 and 1.5 for the three passes. Tap 0 of the first pass thus
            // weighs 0.63 * 0.5 = 0.315. Channel 3 is 0 because starColor has no alpha.
            weights[i * 4 + c] =
                cut ? 0.0f : starColor(row, i, c) * scale * static_cast<float>(pass + 1) * 0.5f;
        }
        offsets[i * 2] = cut ? 0.0f : x;
        offsets[i * 2 + 1] = cut ? 0.0f : y;
    }
}

// Unlike starTaps this has no colour table and no pass factor: the tint comes only from the
// different falloff of each channel, and tap 0 weighs 0.63 in every pass.
void anamorphicStarTaps(float stepX, float k, const float attenuation[4],
                        float offsets[kStarTaps * 2], float weights[kStarTaps * 4]) {
    for (std::uint32_t j = 0; j < kStarTaps; ++j) {
        const float fj = static_cast<float>(j);
        const float x = stepX * fj;
        const bool cut = pe_star::tapCut(x, 0.0f);
        for (std::uint32_t c = 0; c < 3; ++c)
            weights[j * 4 + c] = cut ? 0.0f : std::pow(attenuation[c], k * fj) * 0.63f;
        // The fourth attenuation takes no part in the weights.
        weights[j * 4 + 3] = 0.0f;
        offsets[j * 2] = cut ? 0.0f : x;
        offsets[j * 2 + 1] = 0.0f;
    }
}

// ---- Star -----------------------------------------------------------------------------------

CPostEffectFunctorRenderStarBase::~CPostEffectFunctorRenderStarBase() {
    pe_star::releaseWork(work, 8);
}

void CPostEffectFunctorRenderStarBase::setArguments(const float* arguments) {
    if (arguments == nullptr) return;
    // A malformed file must not ask for millions of passes.
    const float lines = arguments[0];
    // Anything not finite or below 1 leaves both counts as they were. The limit is compared as a
    // float before the cast, because converting a float too large for the integer is undefined:
    // 6.7 gives 6, 1e9 gives 32.
    if (std::isfinite(lines) && lines >= 1.0f) {
        const std::int32_t n = lines >= static_cast<float>(kStarMaxLineArgument)
                                   ? kStarMaxLineArgument
                                   : static_cast<std::int32_t>(lines);
        maxLineCount = n;
        lineCount = n;
    }
    sourceKey = static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[1]));
}

bool CPostEffectFunctorRenderStarBase::prepare(CPostEffect*, CPostEffectShader*,
                                               IPostEffectTextureCreator* creator,
                                               CDX9GraphicsDevice*) {
    return pe_star::createWork(this, creator, sourceKey, work, 8);
}

CDX9Texture* CPostEffectFunctorRenderStarBase::getOutputTexture(CPostEffectShader* shader) {
    return pe_star::outputOf(this, shader);
}

// The override ends with the pass, so execute calls this before each drawPass.
void CPostEffectFunctorRenderStarBase::setBlend(CPostEffectShader* shader) {
    shader->setBlendOverride(1, kStarBlendWord);
}

// Values go straight into the members, so an absent parameter keeps what an earlier run or the
// start value left there.
bool CPostEffectFunctorRenderStarBase::readParameters(CPostEffectParamContainer* container) {
    if (!pe_star::readValue(container, "STAR_PARAM_LINE_NUM", pe_star::kIntType, &lineCount, 1) ||
        !pe_star::readValue(container, "STAR_PARAM_LENGTH", pe_star::kFloatType, &length, 1) ||
        !pe_star::readValue(container, "STAR_PARAM_ATTENUATION", pe_star::kFloatType, &attenuation,
                            1) ||
        !pe_star::readValue(container, "STAR_PARAM_INCLINATION", pe_star::kFloatType, &inclination,
                            1)) {
        return false;
    }
    // The container may lower the line count but not raise it above argument 0. Zero and negative
    // counts pass and draw nothing. A length that is not a number fails the comparison.
    return lineCount <= maxLineCount && length >= 0.0f && pe_star::inUnitRange(attenuation);
}

bool CPostEffectFunctorRenderStarBase::execute(CPostEffectParamContainer* container,
                                               CDX9GraphicsDevice*, CPostEffectShader* shader) {
    if (shader == nullptr || !readParameters(container)) return false;
    CDX9Texture* source =
        textureList ? textureList->getTexture(static_cast<std::int32_t>(sourceKey)) : nullptr;
    CDX9Texture* output = getOutputTexture(shader);
    // Checked before the line loop, so a run with no lines still fails when a texture is missing.
    if (source == nullptr || output == nullptr || work[0] == nullptr || work[1] == nullptr)
        return false;
    const float width = static_cast<float>(source->m_record.width);
    const float height = static_cast<float>(source->m_record.height);
    const float tilt = inclination * pe_star::kDegreesToRadians;
    float offsets[kStarTaps * 2];
    float weights[kStarTaps * 4];
    for (std::int32_t e = 0; e < lineCount; ++e) {
        // Spreads the lines evenly over the full circle: 4 lines at 25 degrees point to 25, 115,
        // 205 and 295 degrees. Each line runs one way only, so opposite arms are separate lines.
        const float angle =
            static_cast<float>(e) * 6.2831855f / static_cast<float>(lineCount) + tilt;
        float sn = 0.0f;
        float cs = 0.0f;
        fastSinCos(angle, &sn, &cs);
        // Dividing by width and height separately keeps the arm's length in texels equal in every
        // direction.
        float stepX = sn * pe_star::kStepScale / width * length;
        float stepY = cs * pe_star::kStepScale / height * length;
        float k = starAttenuationScale();
        workIndex = 0;
        CDX9Texture* current = source;
        for (std::uint32_t p = 0; p < kStarPasses; ++p) {
            const bool last = p + 1 == kStarPasses;
            // The input is the source or the other work texture, so no pass reads the texture it
            // writes.
            CDX9Texture* target = last ? output : work[workIndex];
            starTaps(p, stepX, stepY, k, attenuation, offsets, weights);
            setBlend(shader);
            // Only the first line may clear the output; the others must add to it. Work textures
            // may be cleared every time, since each line starts afresh from the source.
            const pe_star::Pass pass{
                current,          target,
                !(last && e > 0), last ? 1.0f / static_cast<float>(lineCount) : 1.0f,
                offsets,          weights};
            if (!pe_star::drawPass(this, container, shader, sourceKey, pass)) return false;
            current = target;
            // Eight taps cover steps 0 to 7, so a stride eight times longer continues without
            // gaps: the three passes together reach steps 0 to 511. Scaling k alike makes the
            // falloffs multiply into one smooth curve along the line.
            stepX *= 8.0f;
            stepY *= 8.0f;
            k *= 8.0f;
            workIndex = 1 - workIndex;
        }
    }
    return finish();
}

// ---- Anamorphic star --------------------------------------------------------------------------

CPostEffectFunctorRenderAnamorphicStarBase::~CPostEffectFunctorRenderAnamorphicStarBase() {
    pe_star::releaseWork(work, 4);
}

void CPostEffectFunctorRenderAnamorphicStarBase::setArguments(const float* arguments) {
    if (arguments == nullptr) return;
    sourceKey = static_cast<std::uint32_t>(postEffectArgumentToInt(arguments[0]));
}

bool CPostEffectFunctorRenderAnamorphicStarBase::prepare(CPostEffect*, CPostEffectShader*,
                                                         IPostEffectTextureCreator* creator,
                                                         CDX9GraphicsDevice*) {
    return pe_star::createWork(this, creator, sourceKey, work, 4);
}

CDX9Texture* CPostEffectFunctorRenderAnamorphicStarBase::getOutputTexture(
    CPostEffectShader* shader) {
    return pe_star::outputOf(this, shader);
}

void CPostEffectFunctorRenderAnamorphicStarBase::setBlend(CPostEffectShader* shader) {
    shader->setBlendOverride(1, kStarBlendWord);
}

bool CPostEffectFunctorRenderAnamorphicStarBase::readParameters(
    CPostEffectParamContainer* container) {
    if (!pe_star::readValue(container, "STAR_PARAM_ANAMORPHIC_LENGTH", pe_star::kFloatType, &length,
                            1) ||
        !pe_star::readValue(container, "STAR_PARAM_ANAMORPHIC_ATTENUATION", pe_star::kFloat4Type,
                            attenuation, 4)) {
        return false;
    }
    // The fourth channel must be in range too, although no weight uses it.
    return length >= 0.0f && pe_star::inUnitRange(attenuation[0]) &&
           pe_star::inUnitRange(attenuation[1]) && pe_star::inUnitRange(attenuation[2]) &&
           pe_star::inUnitRange(attenuation[3]);
}

bool CPostEffectFunctorRenderAnamorphicStarBase::execute(CPostEffectParamContainer* container,
                                                         CDX9GraphicsDevice*,
                                                         CPostEffectShader* shader) {
    if (shader == nullptr || !readParameters(container)) return false;
    CDX9Texture* source =
        textureList ? textureList->getTexture(static_cast<std::int32_t>(sourceKey)) : nullptr;
    CDX9Texture* output = getOutputTexture(shader);
    if (source == nullptr || output == nullptr || work[0] == nullptr || work[1] == nullptr)
        return false;
    const float baseStep = pe_star::kStepScale / static_cast<float>(source->m_record.width);
    float offsets[kStarTaps * 2];
    float weights[kStarTaps * 4];
    for (std::uint32_t side = 0; side < 2; ++side) {
        // The two sides are mirror images: the same taps with the sign of the step reversed.
        float stepX = side == 0 ? baseStep * length : -(baseStep * length);
        float k = starAttenuationScale();
        workIndex = 0;
        CDX9Texture* current = source;
        for (std::uint32_t p = 0; p < kStarPasses; ++p) {
            const bool last = p + 1 == kStarPasses;
            CDX9Texture* target = last ? output : work[workIndex];
            anamorphicStarTaps(stepX, k, attenuation, offsets, weights);
            setBlend(shader);
            // The first side may clear the output and the second adds to it, each with half
            // weight.
            const pe_star::Pass pass{current, target, !(last && side == 1), last ? 0.5f : 1.0f,
                                     offsets, weights};
            if (!pe_star::drawPass(this, container, shader, sourceKey, pass)) return false;
            current = target;
            stepX *= 8.0f;
            k *= 8.0f;
            workIndex = 1 - workIndex;
        }
    }
    return finish();
}

}  // namespace mgfx
