// Building a post effect: the one block of effect, techniques and functors, its render
// textures, and the compiled shaders that follow the data in the stream.
#include <algorithm>
#include <cstring>
#include <new>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/device/texture_creator.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "platform/d3d9/d3dx9.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

constexpr S_ALLOCATION_INFO kPeBuildAlloc{25, 0};

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 17 becomes 32.
std::size_t peBuildAlign(std::size_t n) { return (n + 15) & ~std::size_t{15}; }

// Copies the bytes because the source need not be aligned for a 32-bit read. The value is taken in
// the machine's own byte order.
std::uint32_t peBuildLoad32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Element count of a constant (0 when the table lacks it).
std::uint32_t peConstantElements(d3d9::ID3DXConstantTable* table, d3d9::D3DXHANDLE h) {
    if (!table || !h) return 0;
    // On input, count is the room for descriptions, here one; on return it is the number the table
    // has filled in. It is therefore checked along with the result code before desc is used.
    d3d9::D3DXCONSTANT_DESC desc{};
    d3d9::UINT count = 1;
    if (table->GetConstantDesc(h, &desc, &count) != 0 || count == 0) return 0;
    return desc.Elements;
}

}  // namespace

// Combines a texture record with its format record to get size and format, then asks the texture
// creator for a matching texture. Null comes back without a creator, for an unknown record, or
// when the creator has nothing to give. The caller owns the reference returned.
CDX9Texture* CPostEffectSystem::createRenderTexture(CPostEffect* effect, std::uint32_t index) {
    if (!effect || !effect->shader || !m_textureCreator) return nullptr;
    CPostEffectShader* shader = effect->shader;
    SPostEffectTextureDesc td;
    SPostEffectFormatDesc fd;
    if (!shader->getTextureDesc(index, &td) || !shader->getFormatDesc(td.formatIndex, &fd))
        return nullptr;
    // A negative display size becomes 0 here; cast directly, it would turn into a huge unsigned
    // number. The display size is only the starting value, and getBaseSize can replace it.
    std::uint32_t baseWidth =
        static_cast<std::uint32_t>(std::max(0, m_device->getDisplaySetting().width));
    std::uint32_t baseHeight =
        static_cast<std::uint32_t>(std::max(0, m_device->getDisplaySetting().height));
    shader->getBaseSize(&baseWidth, &baseHeight);
    std::uint32_t width, height;
    renderTextureSize(baseWidth, baseHeight, fd.widthScale, fd.heightScale, fd.fixedWidth,
                      fd.fixedHeight, &width, &height);
    return m_textureCreator->obtainTexture(width, height, fd.format, fd.flags[2] ? 0 : 1,
                                           fd.flags[0] != 0, fd.flags[1] != 0, td.kind);
}

// The stream is read in two stages: load takes the shader data, and loadCompiledShaders later goes
// on from exactly that position. Nothing in between may read from the stream. The effect's memory
// is measured first, then filled in the same order.
CPostEffect* CPostEffectSystem::createPostEffect(IInputStream* stream,
                                                 const std::uint32_t* baseSize) {
    if (!stream) return nullptr;
    CPostEffectShader* shader = CPostEffectShader::create(m_allocator, m_device);
    if (!shader) return nullptr;
    if (!shader->load(stream)) {
        shader->release();
        return nullptr;
    }
    // Has to happen before prepareEffect, since createRenderTexture asks the shader for its base
    // size when it computes the texture sizes.
    if (baseSize) shader->setBaseSize(baseSize[0], baseSize[1]);

    const std::uint32_t techniqueCount = shader->getTechniqueCount();
    std::uint32_t capacity = 0;
    SPostEffectTextureDesc td;
    // Kind 5 records get no list entry. Kind 4 records are counted although prepareEffect creates
    // no texture for them, so the list keeps room for one to be set later.
    for (std::uint32_t i = 0; i < shader->getTextureCount(); ++i)
        if (shader->getTextureDesc(i, &td) && td.kind != 5) ++capacity;

    // One block: effect, technique table, texture list and entries, techniques with their
    // functor tables, functors.
    std::size_t total = peBuildAlign(sizeof(CPostEffect));
    total += peBuildAlign(sizeof(CPostEffectTechnique*) * techniqueCount);
    total += peBuildAlign(sizeof(CPostEffectTextureList));
    total += peBuildAlign(sizeof(CPostEffectTextureList::Entry) * capacity);
    SPostEffectTechniqueDesc tech;
    SPostEffectPassSetup setup;
    // Measuring pass. It must add the same parts, each rounded the same way, as the carve calls
    // below take, because carve hands out memory by offset alone. Parts of 20, 8 and 40 bytes need
    // 32 + 16 + 48 = 96. An unknown functor name adds 0 here and is skipped below.
    for (std::uint32_t t = 0; t < techniqueCount; ++t) {
        shader->getTechniqueDesc(t, &tech);
        total += peBuildAlign(sizeof(CPostEffectTechnique));
        total += peBuildAlign(sizeof(CPostEffectFunctor*) * tech.passCount);
        for (std::uint32_t j = 0; j < tech.passCount; ++j) {
            if (shader->getPassSetup(t, j, &setup) && setup.functorName)
                total += peBuildAlign(getFunctorSize(setup.functorName));
        }
    }
    auto* block = static_cast<std::uint8_t*>(m_allocator->allocateZeroed(total, &kPeBuildAlloc));
    if (!block) {
        shader->release();
        return nullptr;
    }
    std::size_t at = 0;
    // Returns the current offset and moves on by the rounded size, so each part starts at a
    // multiple of 16 from the start of the block.
    auto carve = [&](std::size_t bytes) {
        std::uint8_t* p = block + at;
        at += peBuildAlign(bytes);
        return p;
    };
    auto* effect = new (carve(sizeof(CPostEffect))) CPostEffect();
    effect->addRef();
    effect->allocator = m_allocator;
    m_device->addRef();
    effect->device = m_device;
    // From here on the effect owns the shader, which is why later failures release only the
    // effect, while the earlier ones release the shader directly.
    effect->shader = shader;  // the creation reference
    effect->techniques = reinterpret_cast<CPostEffectTechnique**>(
        carve(sizeof(CPostEffectTechnique*) * techniqueCount));
    effect->techniqueCount = techniqueCount;
    void* listMemory = carve(sizeof(CPostEffectTextureList));
    auto* entries = reinterpret_cast<CPostEffectTextureList::Entry*>(
        carve(sizeof(CPostEffectTextureList::Entry) * capacity));
    // The null allocator stops the list from freeing its memory on its final release, because it
    // lies inside the effect's block.
    effect->textureList = new (listMemory) CPostEffectTextureList(nullptr, capacity, entries);
    effect->textureList->addRef();

    bool ok = true;
    for (std::uint32_t t = 0; t < techniqueCount && ok; ++t) {
        shader->getTechniqueDesc(t, &tech);
        void* techniqueMemory = carve(sizeof(CPostEffectTechnique));
        auto** table = reinterpret_cast<CPostEffectFunctor**>(
            carve(sizeof(CPostEffectFunctor*) * tech.passCount));
        auto* technique =
            new (techniqueMemory) CPostEffectTechnique(nullptr, t, tech.passCount, table);
        technique->addRef();
        effect->techniques[t] = technique;
        for (std::uint32_t j = 0; j < tech.passCount && ok; ++j) {
            // A pass without a setup or functor name is valid and simply gets no functor.
            if (!shader->getPassSetup(t, j, &setup) || !setup.functorName) continue;
            const std::uint32_t size = getFunctorSize(setup.functorName);
            if (!size) continue;  // no creator knows the name: the pass is skipped
            std::uint32_t made = 0;
            CPostEffectFunctor* functor = createFunctor(carve(size), setup.functorName, &made);
            if (!functor) continue;
            std::uint8_t links[4];
            shader->getPassLinks(t, j, links);
            functor->attach(effect->textureList, t, j, links);
            functor->setArguments(setup.arguments);
            // On success the technique keeps the reference that createFunctor added. When it
            // refuses the functor, that reference is dropped here and the whole build fails.
            if (!technique->attach(functor)) {
                functor->release();
                ok = false;
            }
        }
    }
    // Needs the functors attached and the texture list in place, and runs before any compiled
    // shader is read.
    if (ok) ok = prepareEffect(effect);
    if (ok) {
        const std::uint32_t vCount = shader->getVertexShaderCount();
        const std::uint32_t pCount = shader->getPixelShaderCount();
        // The scratch block starts with the vertex shader pointers, followed by the pixel shader
        // pointers, and the shader code begins at the next multiple of 16. With 8-byte pointers, 2
        // vertex and 3 pixel shaders take 40 bytes, so the code starts at 48.
        const std::size_t arrays = peBuildAlign(sizeof(void*) * (std::size_t{vCount} + pCount));
        const std::uint32_t scratchBytes = shader->getLargestShaderSize();
        // The memory has to be zeroed: if loading stops halfway, the release loops below still
        // visit every slot, and the unfilled ones must read as null.
        auto* scratch = static_cast<std::uint8_t*>(
            m_allocator->allocateZeroed(arrays + scratchBytes + 16, &kPeBuildAlloc));
        if (!scratch) {
            ok = false;
        } else {
            auto** vs = reinterpret_cast<CPostEffectVertexShader**>(scratch);
            auto** ps = reinterpret_cast<CDX9HLPixelShader**>(scratch + sizeof(void*) * vCount);
            ok = loadCompiledShaders(shader, stream, scratch + arrays, scratchBytes, vs, ps);
            // The passes have taken references of their own, so those held by the arrays are
            // dropped on success and failure alike. This must come before the free, as the arrays
            // lie in the scratch block.
            for (std::uint32_t i = 0; i < vCount; ++i) safeRelease(vs[i]);
            for (std::uint32_t i = 0; i < pCount; ++i) safeRelease(ps[i]);
            m_allocator->free(scratch);
        }
    }
    if (!ok) {
        effect->release();
        return nullptr;
    }
    return effect;
}

// Creates the render textures first, so that they are in the effect's list when the functors'
// prepare calls run. Failures are carried in ok and not returned at once, so that each beginFrame
// is matched by an endFrame. Without a texture creator, the first record that needs a texture
// makes the whole step fail.
bool CPostEffectSystem::prepareEffect(CPostEffect* effect) {
    CPostEffectShader* shader = effect->shader;
    if (m_textureCreator) m_textureCreator->beginFrame();
    bool ok = true;
    SPostEffectTextureDesc td;
    for (std::uint32_t i = 0; ok && i < shader->getTextureCount(); ++i) {
        // Records of kinds 4 and 5 get no texture here; only kind 4 has room reserved in the list.
        if (!shader->getTextureDesc(i, &td) || td.kind == 4 || td.kind == 5) continue;
        CDX9Texture* texture = createRenderTexture(effect, i);
        if (!texture) {
            ok = false;
            break;
        }
        // The record index is the key, so functors and callers can look the texture up by it.
        ok = effect->textureList->setTexture(static_cast<std::int32_t>(i), texture, td.name,
                                             td.semantic);
        // The list holds its own reference by now, or has refused the texture; either way the one
        // from createRenderTexture is dropped.
        texture->release();
    }
    for (std::uint32_t t = 0; ok && t < effect->techniqueCount; ++t) {
        CPostEffectTechnique* technique = effect->techniques[t];
        for (std::uint32_t j = 0; ok && j < technique->functorCount; ++j) {
            if (CPostEffectFunctor* f = technique->functors[j])
                ok = f->prepare(effect, shader, m_textureCreator, m_device);
        }
    }
    if (m_textureCreator) m_textureCreator->endFrame();
    return ok;
}

// Reads all pixel shaders, each a 4-byte size and its code, then all vertex shaders, each a
// 12-byte head of kind, sampling index and size before the code. A pixel shader of 300 bytes thus
// takes 304 in the stream. On failure the arrays may be partly filled, and the caller releases
// what they hold.
bool CPostEffectSystem::loadCompiledShaders(CPostEffectShader* shader, IInputStream* stream,
                                            std::uint8_t* scratch, std::uint32_t scratchBytes,
                                            CPostEffectVertexShader** vertexShaders,
                                            CDX9HLPixelShader** pixelShaders) {
    if (!shader || !stream || !scratch) return false;
    const std::uint32_t vCount = shader->getVertexShaderCount();
    const std::uint32_t pCount = shader->getPixelShaderCount();
    for (std::uint32_t i = 0; i < pCount; ++i) {
        std::uint8_t head[4];
        if (stream->read(head, 0, 4) != 4) return false;
        const std::uint32_t size = peBuildLoad32(head);
        // A code larger than the scratch block would overflow it.
        if (size > scratchBytes) return false;
        if (stream->read(scratch, 0, size) != size) return false;
        // The same scratch memory serves every shader, so each one has to be created before the
        // next read overwrites its code.
        pixelShaders[i] =
            m_device->createPixelShader(reinterpret_cast<const std::uint32_t*>(scratch), size);
        if (!pixelShaders[i]) return false;
    }
    for (std::uint32_t i = 0; i < vCount; ++i) {
        std::uint8_t head[12];
        if (stream->read(head, 0, 12) != 12) return false;
        const std::uint32_t kind = peBuildLoad32(head);
        const std::uint32_t sampling = peBuildLoad32(head + 4);
        const std::uint32_t size = peBuildLoad32(head + 8);
        // Both values come from the stream and later select a bank slot, so they are checked
        // before any lookup.
        if (kind > 4) return false;
        if (sampling >= CPostEffectVertexShader::kSamplingCount &&
            sampling != CPostEffectVertexShader::kUserSampling)
            return false;
        if (CPostEffectVertexShader* cached = findCachedVertexShader(kind, sampling)) {
            // A cached shader's code is not needed, but it must be skipped so that the next read
            // starts at the following head. The size is not compared with the scratch block here
            // because nothing is copied into it.
            if (stream->skip(size) != size) return false;
            // findCachedVertexShader adds no reference, yet the caller releases every slot of the
            // array, so one is added here. getVertexShader below already returns one.
            cached->addRef();
            vertexShaders[i] = cached;
            continue;
        }
        if (size > scratchBytes) return false;
        if (stream->read(scratch, 0, size) != size) return false;
        vertexShaders[i] =
            getVertexShader(kind, sampling, reinterpret_cast<const std::uint32_t*>(scratch), size);
        if (!vertexShaders[i]) return false;
    }
    const std::uint32_t passCount = shader->getPassCount();
    for (std::uint32_t k = 0; k < passCount; ++k) {
        SPostEffectRuntimePass* rp = shader->runtimePass(k);
        // The start values lie above any real count, so if the shader gives no index the tests
        // below fail and the pass keeps the shader it has.
        std::uint32_t vi = 0xFFFFFFFFu, pi = 0xFFFFFFFFu;
        shader->getPassShaderIndices(k, &vi, &pi);
        if (vi < vCount && vertexShaders[vi]) {
            // The reference is added before the old shader is released, in case the pass already
            // holds this same one.
            vertexShaders[vi]->addRef();
            safeRelease(rp->vertexShader);
            rp->vertexShader = vertexShaders[vi];
        }
        if (pi < pCount && pixelShaders[pi]) {
            pixelShaders[pi]->addRef();
            safeRelease(rp->pixelShader);
            rp->pixelShader = pixelShaders[pi];
        }
        // Read after the shaders are bound, so the handles below belong to the pass's current
        // shaders. Either table can be null, and its handles then stay 0.
        d3d9::ID3DXConstantTable* pt = rp->pixelShader ? rp->pixelShader->m_constants : nullptr;
        d3d9::ID3DXConstantTable* vt = (rp->vertexShader && rp->vertexShader->shader)
                                           ? rp->vertexShader->shader->m_constants
                                           : nullptr;
        SPostEffectParamDesc pd;
        for (std::uint32_t b = 0; b < rp->parameterCount; ++b) {
            SPostEffectParamBinding& binding = rp->parameters[b];
            shader->getParameterDesc(binding.parameter, &pd);
            // A parameter is looked up by name in both tables, as it may be used by one shader, by
            // both or by neither. A handle of 0 means that shader lacks it.
            binding.pixelHandle = (pt && pd.name) ? pt->GetConstantByName(0, pd.name) : 0;
            binding.vertexHandle = (vt && pd.name) ? vt->GetConstantByName(0, pd.name) : 0;
            binding.typeCode = pd.typeCode;
            // The pixel shader's element count takes precedence; the vertex shader is asked only
            // when that count is 0.
            std::uint32_t elements = peConstantElements(pt, binding.pixelHandle);
            if (!elements) elements = peConstantElements(vt, binding.vertexHandle);
            // The field has 16 bits. A count of 70000 is limited to 65535, where a plain cast
            // would wrap it to 4464.
            binding.elements =
                static_cast<std::uint16_t>(std::min<std::uint32_t>(elements, 0xFFFF));
        }
        // Samplers are looked up in the pixel shader's table only. The register and the found mark
        // are written only on success, so a sampler the shader does not use leaves its binding
        // unchanged.
        for (std::uint32_t s = 0; s < rp->samplerCount; ++s) {
            SPostEffectSamplerBinding& binding = rp->samplers[s];
            const char* name = shader->getString(shader->getSamplerNameOffset(binding.sampler));
            const d3d9::D3DXHANDLE h = (pt && name) ? pt->GetConstantByName(0, name) : 0;
            d3d9::D3DXCONSTANT_DESC desc{};
            d3d9::UINT count = 1;
            // h can be non-zero only when pt is set, so testing h first also guards the call
            // through pt.
            if (h && pt->GetConstantDesc(h, &desc, &count) == 0 && count > 0) {
                binding.samplerRegister = desc.RegisterIndex;
                binding.found = 1;
            }
        }
    }
    return true;
}

}  // namespace mgfx
