// The multi-level glare's pyramid, filtering and merge.
#include "gfx/posteffect/posteffect_glare.h"

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"

namespace mgfx {
namespace posteffect_glare_local {

constexpr std::uint32_t kShareKind = 3;
constexpr std::uint32_t kClearAll = 15;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kTextureTimesColor = 3;  // immediate mode: modulate colour and alpha

using Entry = CPostEffectTextureList::Entry;

// The entry that takes a texture under key: the one at the position equal to the key, and only
// when it carries that key.
Entry* keyEntry(CPostEffectTextureList* list, std::int32_t key) {
    if (list == nullptr || key < 0) return nullptr;
    const Entry* at = list->entry(static_cast<std::uint32_t>(key));
    if (at == nullptr || at->key != key) return nullptr;
    return list->find(key);
}

CDX9Texture* keyTexture(CPostEffectTextureList* list, std::int32_t key) {
    Entry* e = keyEntry(list, key);
    return e ? e->texture : nullptr;
}

// The texture record read by the pass's first sampler, or -1.
std::int32_t firstSamplerKey(CPostEffectShader* shader, std::uint32_t technique,
                             std::uint32_t pass) {
    const std::int32_t k = shader->getPassIndex(technique, pass);
    const SPostEffectRuntimePass* rp =
        k >= 0 ? shader->getRuntimePass(static_cast<std::uint32_t>(k)) : nullptr;
    if (rp == nullptr || rp->samplerCount == 0) return -1;
    return shader->getSamplerTexture(rp->samplers[0].sampler);
}

// Up to two textures lent to list entries for one pass; the entries get theirs back, last lent
// first, when the loan ends.
class Loan {
public:
    explicit Loan(CPostEffectTextureList* list) : m_list(list) {}
    ~Loan() {
        while (m_count > 0) {
            --m_count;
            CDX9Texture* lent = m_entries[m_count]->texture;
            m_entries[m_count]->texture = m_kept[m_count];
            safeRelease(lent);
        }
    }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;

    void lend(std::int32_t key, CDX9Texture* texture) {
        Entry* e = keyEntry(m_list, key);
        if (e == nullptr || texture == nullptr || m_count == 2) return;
        texture->addRef();
        m_entries[m_count] = e;
        m_kept[m_count] = e->texture;  // the entry's reference moves to the loan
        e->texture = texture;
        ++m_count;
    }

private:
    CPostEffectTextureList* m_list;
    Entry* m_entries[2] = {};
    CDX9Texture* m_kept[2] = {};
    std::uint32_t m_count = 0;
};

void assign(CDX9Texture*& slot, CDX9Texture* texture) {
    if (texture) texture->addRef();
    safeRelease(slot);
    slot = texture;
}

}  // namespace posteffect_glare_local

namespace pgl = posteffect_glare_local;

bool glareLevelInterior(std::uint32_t width, std::uint32_t height, std::uint32_t* interiorWidth,
                        std::uint32_t* interiorHeight) {
    // (w - 2) / 2 is at least 1 only from 4 on; below that unsigned halving would wrap.
    if (width < 4 || height < 4) return false;
    *interiorWidth = (width - 2) / 2;
    *interiorHeight = (height - 2) / 2;
    return true;
}

CPostEffectFunctorMGF::~CPostEffectFunctorMGF() { releaseTextures(); }

void CPostEffectFunctorMGF::releaseTextures() {
    for (Level& level : levels) {
        for (Step& step : level.steps) {
            safeRelease(step.input);
            safeRelease(step.output);
        }
    }
    safeRelease(finalTarget);
}

bool CPostEffectFunctorMGF::prepare(CPostEffect*, CPostEffectShader* shader,
                                    IPostEffectTextureCreator* creator, CDX9GraphicsDevice*) {
    releaseTextures();
    if (shader == nullptr) return false;
    // Keys of the four steps, the same on every level.
    const std::uint32_t passes[kSteps] = {pass, links[0], links[1], links[2]};
    for (std::uint32_t s = 0; s < kSteps; ++s) {
        const std::int32_t in = pgl::firstSamplerKey(shader, technique, passes[s]);
        const std::int32_t out = shader->getOutputKey(technique, passes[s]);
        for (Level& level : levels) {
            level.steps[s].inputKey = in;
            level.steps[s].outputKey = out;
        }
    }

    auto make = [&](std::uint32_t width, std::uint32_t height, std::int32_t format) {
        return creator
                   ? creator->obtainTexture(width, height, format, 1, false, false, pgl::kShareKind)
                   : nullptr;
    };

    // Level 0: the textures the technique's own records give, and a new last output.
    Level& first = levels[0];
    for (std::uint32_t s = 0; s < kSteps; ++s) {
        Step& step = first.steps[s];
        pgl::assign(step.input, pgl::keyTexture(textureList, step.inputKey));
        if (s < 3) pgl::assign(step.output, pgl::keyTexture(textureList, step.outputKey));
    }
    if (const CDX9Texture* model = first.steps[2].output) {
        first.steps[3].output =
            make(model->m_record.width, model->m_record.height, model->m_record.formatCode());
        if (first.steps[3].output == nullptr) return false;
    }

    // Levels 1..4, each halved from the previous level's reduction output.
    for (std::uint32_t l = 1; l < kLevels; ++l) {
        CDX9Texture* previous = levels[l - 1].steps[0].output;
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        if (previous == nullptr ||
            !glareLevelInterior(previous->m_record.width, previous->m_record.height, &w, &h))
            break;
        const std::int32_t format = previous->m_record.formatCode();
        CDX9Texture* t1 = make(w + 2, h + 2, format);
        CDX9Texture* t2 = make(w + 2, h + 2, format);
        CDX9Texture* r = make(w, h, format);
        Step* steps = levels[l].steps;
        pgl::assign(steps[0].input, previous);
        pgl::assign(steps[0].output, t1);
        pgl::assign(steps[1].input, t1);
        pgl::assign(steps[1].output, t2);
        pgl::assign(steps[2].input, t2);
        pgl::assign(steps[2].output, t1);
        pgl::assign(steps[3].input, t1);
        pgl::assign(steps[3].output, r);
        const bool made = t1 && t2 && r;
        safeRelease(t1);
        safeRelease(t2);
        safeRelease(r);
        if (!made) return false;
    }

    pgl::assign(finalTarget, pgl::keyTexture(textureList, first.steps[3].outputKey));
    return true;
}

bool CPostEffectFunctorMGF::runStep(const Step& step, std::uint32_t passIndex,
                                    CPostEffectParamContainer* container,
                                    CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    pgl::Loan loan(textureList);
    loan.lend(step.inputKey, step.input);
    loan.lend(step.outputKey, step.output);
    const std::uint32_t own = pass;
    pass = passIndex;
    const bool ok = CPostEffectFunctorDefault::render(container, device, shader);
    pass = own;
    return ok;
}

bool CPostEffectFunctorMGF::execute(CPostEffectParamContainer* container,
                                    CDX9GraphicsDevice* device, CPostEffectShader* shader) {
    if (shader == nullptr) return false;
    if (device == nullptr) device = shader->getDevice();
    // Reduction, level by level; a level past the pyramid's end has no textures.
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        if (l > 0 && levels[l].steps[0].output == nullptr) break;
        if (!runStep(levels[l].steps[0], pass, container, device, shader)) return false;
    }
    // Filtering through the three linked passes.
    for (std::uint32_t l = 0; l < kLevels; ++l) {
        if (l > 0 && levels[l].steps[0].output == nullptr) break;
        for (std::uint32_t s = 1; s < kSteps; ++s) {
            if (!runStep(levels[l].steps[s], links[s - 1], container, device, shader)) return false;
        }
    }
    return merge(device);
}

bool CPostEffectFunctorMGF::merge(CDX9GraphicsDevice* device) {
    if (device == nullptr || finalTarget == nullptr) return false;
    CDX9Surface* surface = finalTarget->surface(0);
    if (surface == nullptr || !device->pushColorTarget(&surface, 1, true, pgl::kClearAll, 0))
        return false;
    if (!device->begin2D()) {
        device->popRenderTargets();
        return false;
    }
    if (!device->getCachedAlphaBlendEnable(0)) setAlphaBlendEnableCached(device, 0, true);
    device->setBlendMode(kMergeBlend);
    device->setAlphaTestEnable(false);
    device->setPixelShader(nullptr);
    // The level sums are textures: the immediate mode must read stage 0 (each frame starts
    // with the untextured mode).
    device->setImmediatePixelMode(pgl::kTextureTimesColor, nullptr);
    const float rect[4] = {0.0f, 0.0f, static_cast<float>(finalTarget->m_record.width),
                           static_cast<float>(finalTarget->m_record.height)};
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    const std::uint32_t colors[4] = {pgl::kWhite, pgl::kWhite, pgl::kWhite, pgl::kWhite};
    for (const Level& level : levels) {
        const CDX9Texture* sum = level.steps[3].output;
        if (sum == nullptr) continue;
        device->setTextureStage(0, &sum->m_record);
        device->addQuadRect(rect, uv, colors, 0.0f);
    }
    device->end2D();
    // No level texture stays bound once the target is gone.
    device->setTextureStage(0, nullptr);
    device->popRenderTargets();
    return true;
}

}  // namespace mgfx
