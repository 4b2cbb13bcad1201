// The draw-time pass operations of a post-effect shader: targets, blend and alpha test,
// parameter copies, textures, rectangles, constant uploads, the quad and the pass end.
#include <algorithm>
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "gfx/posteffect/posteffect.h"
#include "gfx/posteffect/posteffect_device_state.h"
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_shader.h"
#include "gfx/posteffect/posteffect_system.h"
#include "gfx/posteffect/posteffect_vertex_shader.h"
#include "platform/d3d9/d3dx9.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {
namespace {

constexpr std::uint32_t kPePrimitiveStrip = 4;
constexpr std::uint32_t kPeClearAll = 15;

struct PeShape {
    std::uint32_t rows;
    std::uint32_t columns;
};

// Rows and columns of a numeric type code (0..83); {0, 0} for the others.
PeShape peShape(std::uint32_t code) {
    // The codes form four blocks of 21 that share one layout, so the remainder alone gives the
    // shape. The block gives the component type, which applyConstants tests separately: below 42
    // float, 42 to 62 int, 63 to 83 bool.
    if (code >= 84) return {0, 0};
    const std::uint32_t k = code % 21;
    if (k == 0) return {1, 1};
    if (k <= 4) return {1, k};
    // Remainders 5 to 20 run through the row counts, with four column counts for each. Code 41 has
    // remainder 20, so it has 15 / 4 + 1 = 4 rows and 15 % 4 + 1 = 4 columns.
    return {(k - 5) / 4 + 1, (k - 5) % 4 + 1};
}

void peTextureSize(const CDX9Texture* t, float* w, float* h) {
    *w = static_cast<float>(t->m_record.width);
    *h = static_cast<float>(t->m_record.height);
}

}  // namespace

// Looks up the pass's output key in the functor's texture list and leaves the rest to
// beginPassToTarget. With no key, no list or no texture under the key, no target is pushed and the
// pass draws into whatever target the device already has.
bool CPostEffectShader::beginPass(CPostEffectFunctor* functor, std::uint32_t technique,
                                  std::uint32_t pass) {
    SPostEffectPassSetup setup;
    if (!getPassSetup(technique, pass, &setup)) return false;
    CDX9Texture* output = nullptr;
    if (setup.outputKey != kPostEffectNoKey && functor && functor->textureList)
        output = functor->textureList->getTexture(setup.outputKey);
    return beginPassToTarget(functor, technique, pass, output ? &output : nullptr, output ? 1 : 0,
                             true);
}

// Opens a pass: pushes the targets, sets blend, alpha test and shaders, then records the pass as
// current. m_currentPass changes only once nothing can fail any more, so after a failed begin it
// keeps its old value, which is -1 after endPass, and the rectangle, constant and draw calls then
// return at once. A successful begin is closed by endPass, which pops the targets pushed here.
bool CPostEffectShader::beginPassToTarget(CPostEffectFunctor* functor, std::uint32_t technique,
                                          std::uint32_t pass, CDX9Texture* const* targets,
                                          std::uint32_t count, bool clearAllowed) {
    // The index runs over the passes of all techniques and selects the entry in the runtime
    // passes, the 48-byte setup records and the 12-byte render-state records alike.
    const std::int32_t index = getPassIndex(technique, pass);
    if (index < 0 || !m_device) return false;
    const auto k = static_cast<std::uint32_t>(index);
    SPostEffectRuntimePass& rp = m_runtimePasses[k];
    releaseOutputs();
    if (targets && count > 0) {
        count = std::min(count, kMaxOutputs);
        CDX9Surface* surfaces[kMaxOutputs] = {};
        // Target 0 must exist; a later slot may stay empty (a key that names no texture).
        for (std::uint32_t i = 0; i < count; ++i) {
            if (!targets[i]) {
                if (i == 0) return false;
                continue;
            }
            if (!(surfaces[i] = targets[i]->surface(0))) {
                releaseOutputs();
                return false;
            }
            // The reference keeps the texture alive until releaseOutputs, since commitRects and
            // setSampleOffsets read its size later in the pass.
            targets[i]->addRef();
            m_outputs[i] = targets[i];
        }
        m_outputCount = count;
        std::uint8_t* setup = m_passSetups + std::size_t{k} * 48;
        std::uint32_t clearFlags = 0;
        // Byte 28 of the setup record asks for a clear and byte 29 limits it to one time. The
        // request is used up by writing zero into the loaded record itself, so a later begin of
        // the same pass keeps what was drawn. With clearAllowed false the request stays pending.
        if (setup[28] && clearAllowed) {
            clearFlags = kPeClearAll;
            if (setup[29]) setup[28] = 0;
        }
        std::uint32_t clearColor;
        std::memcpy(&clearColor, setup + 24, 4);
        if (!m_device->pushColorTarget(surfaces, count, true, clearFlags, clearColor)) {
            releaseOutputs();
            return false;
        }
    }
    // Layout of the 12 bytes: 0 blend enable, 1 alpha test enable, 2 alpha reference, 4 to 7 blend
    // word, 8 to 11 comparison. The words are copied out with memcpy because the block is plain
    // bytes with no promised alignment.
    const std::uint8_t* state = m_renderStates + std::size_t{k} * 12;
    std::uint8_t blendEnable = state[0];
    std::uint32_t blendWord;
    std::memcpy(&blendWord, state + 4, 4);
    // An override replaces the enable flag and the blend word together, never just one of them. It
    // has to be set before the pass begins, because it is read only here.
    if (m_blendOverride) {
        blendEnable = m_blendEnable;
        blendWord = m_blendWord;
    }
    // All four blend slots get the same flag. Comparing with the cached state first avoids setting
    // a slot that already holds the wanted value.
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (m_device->getCachedAlphaBlendEnable(i) != (blendEnable ? 1 : 0))
            setAlphaBlendEnableCached(m_device, i, blendEnable != 0);
    }
    m_device->setBlendMode(blendWord);
    std::uint8_t testEnable = state[1];
    std::uint32_t reference = state[2];
    std::uint32_t comparison;
    std::memcpy(&comparison, state + 8, 4);
    if (m_alphaTestOverride) {
        testEnable = m_alphaTestEnable;
        reference = m_alphaReference;
        comparison = m_alphaComparison;
    }
    m_device->setAlphaTestEnable(testEnable != 0);
    m_device->setAlphaTest(comparison, reference);
    m_device->setPixelShader(rp.pixelShader);
    if (rp.vertexShader) rp.vertexShader->bind(m_device);
    m_currentPass = index;
    // The new functor is referenced before the old one is released, so passing the functor that is
    // already current can't drop its last reference in between.
    if (functor) functor->addRef();
    safeRelease(m_currentFunctor);
    m_currentFunctor = functor;
    return true;
}

// Copies the changed nodes of a container into the shader: numeric values into the m_defaults
// block, textures into the pointer table. Clearing the dirty flag makes the next call skip nodes
// that haven't changed since. Run it before setSampleOffsets and applyConstants, which read those
// two places.
void CPostEffectShader::setParameters(CPostEffectParamContainer* container) {
    if (!container || !m_data) return;
    for (SPostEffectParamNode* n = container->firstNode(); n; n = n->next) {
        if (n->typeCode == kPostEffectTextureType || !n->dirty || n->index >= m_paramCount)
            continue;
        SPostEffectParamDesc d{};
        getParameterDesc(n->index, &d);
        // A node whose size differs from the shader's parameter is not copied, so the memcpy stays
        // within the parameter's own bytes. Such a node keeps its dirty flag.
        if (d.valueSize != n->valueSize) continue;
        std::memcpy(m_defaults + d.valueOffset, n->value(), n->valueSize);
        n->dirty = 0;
    }
    for (SPostEffectParamNode* n = container->firstNode(); n; n = n->next) {
        // For texture nodes the index counts textures, not parameters, hence the second loop with
        // its own limit.
        if (n->typeCode != kPostEffectTextureType || !n->dirty || n->index >= m_textureCount)
            continue;
        // The node's value bytes hold the pointer itself. Only that pointer is stored and no
        // reference is taken here, so the texture must stay alive until the pass has used it.
        const S_DX9_GD_TEXTURE* pointer;
        std::memcpy(&pointer, n->value(), sizeof(pointer));
        m_texturePointers[n->index] = pointer;
        n->dirty = 0;
    }
}

// Fills the pointer table from the functor's list, using the texture index as the key. An index
// the list has no texture for keeps the pointer it had, for example one from setParameters.
void CPostEffectShader::bindTextures(CPostEffectTextureList* list) {
    if (!list || !m_texturePointers) return;
    SPostEffectTextureDesc d;
    for (std::uint32_t i = 0; i < m_textureCount; ++i) {
        // Textures of kind 5 are never taken from the list; their pointer comes from setParameters
        // or setTexturePointer. applyConstants also leaves the sampler settings of this kind
        // alone.
        if (!getTextureDesc(i, &d) || d.kind == 5) continue;
        if (CDX9Texture* t = list->getTexture(static_cast<std::int32_t>(i)))
            m_texturePointers[i] = &t->m_record;
    }
}

void CPostEffectShader::setTexturePointer(std::uint32_t i, const S_DX9_GD_TEXTURE* record) {
    if (m_texturePointers && i < m_textureCount) m_texturePointers[i] = record;
}

// Works out the texture coordinates at the edges of the whole target. The quad is not shrunk to
// the target rectangle: the scissor cuts it, and the coordinates are widened to match. Null
// rectangles fall back to the full size plus the margins of the pass setup.
void CPostEffectShader::commitRects(const S_DX9_GD_BOUNDS* source, const S_DX9_GD_BOUNDS* target) {
    if (m_currentPass < 0) return;
    SPostEffectPassSetup setup;
    getPassSetup(static_cast<std::uint32_t>(m_currentPass), &setup);
    float uL = 0.0f, vT = 0.0f, uR = 1.0f, vB = 1.0f;

    CDX9Texture* input = nullptr;
    if (setup.inputKey != kPostEffectNoKey && m_currentFunctor && m_currentFunctor->textureList)
        input = m_currentFunctor->textureList->getTexture(setup.inputKey);
    if (source || input) {
        float w = 0.0f, h = 0.0f;
        if (input) peTextureSize(input, &w, &h);
        S_DX9_GD_BOUNDS r{};
        if (source)
            r = *source;
        else
            r = {-setup.sourceMarginX, -setup.sourceMarginY,
                 static_cast<std::int32_t>(w) + setup.sourceMarginX,
                 static_cast<std::int32_t>(h) + setup.sourceMarginY};
        // Without an input size there is nothing to divide by, so the coordinates stay at 0 to 1
        // even when a source rectangle was given.
        if (input && w > 0.0f && h > 0.0f) {
            uL = static_cast<float>(r.left) / w;
            vT = static_cast<float>(r.top) / h;
            uR = 1.0f - (w - static_cast<float>(r.right)) / w;
            vB = 1.0f - (h - static_cast<float>(r.bottom)) / h;
        }
    }

    CDX9Surface* surface = m_device ? m_device->getColorTarget(0) : nullptr;
    float tw = 0.0f, th = 0.0f;
    if (m_outputCount > 0)
        peTextureSize(m_outputs[0], &tw, &th);
    else if (surface) {
        tw = static_cast<float>(surface->m_width);
        th = static_cast<float>(surface->m_height);
    }
    if (tw > 0.0f && th > 0.0f) {
        const auto W = static_cast<std::int32_t>(tw);
        const auto H = static_cast<std::int32_t>(th);
        S_DX9_GD_BOUNDS r{};
        if (target)
            r = *target;
        else
            r = {-setup.targetMarginX, -setup.targetMarginY, W + setup.targetMarginX,
                 H + setup.targetMarginY};
        // A rectangle equal to the full target needs no scissor. m_scissor remembers that the test
        // was turned on, so that endPass turns it off again.
        if (r.left != 0 || r.top != 0 || r.right != W || r.bottom != H) {
            m_scissor = 1;
            m_device->setScissorTestEnable(true);
            if (surface) {
                // The right and bottom edges are clamped from the already clamped left and top, so
                // width and height can't go negative. A rectangle wholly outside the target gives
                // an empty scissor.
                const std::int32_t l = std::clamp(r.left, 0, W), t = std::clamp(r.top, 0, H);
                const std::int32_t rr = std::clamp(r.right, l, W), b = std::clamp(r.bottom, t, H);
                surface->setScissor(S_DX9_GD_RECT{l, t, rr - l, b - t});
            }
        }
        // Moves each edge out by the part of the target left outside the rectangle. With input and
        // target both 320 wide and both rectangles running from 80 to 240, the left edge is 0.25 -
        // 0.25 = 0 and the right edge 0.75 + 0.25 = 1, so every target pixel reads the input pixel
        // at its own place.
        uL -= static_cast<float>(r.left) / tw;
        vT -= static_cast<float>(r.top) / th;
        uR += (tw - static_cast<float>(r.right)) / tw;
        vB += (th - static_cast<float>(r.bottom)) / th;
    }
    setTexCoordRect(uL, vT, uR, vB);
}

void CPostEffectShader::setTexCoordRect(float uL, float vT, float uR, float vB) {
    if (m_currentPass < 0) return;
    // The vertex shader takes a scale and an offset instead of two corners: the extent first, then
    // the top left.
    if (CPostEffectVertexShader* vs = m_runtimePasses[m_currentPass].vertexShader)
        vs->setTexParam(uR - uL, vB - vT, uL, vT);
}

// Scales the pass's sample offsets from pixels to texture coordinates. It works on a copy, so
// m_defaults keeps the pixel values and a later call with another size starts from them again.
void CPostEffectShader::setSampleOffsets(float width, float height) {
    if (m_currentPass < 0) return;
    CPostEffectVertexShader* vs = m_runtimePasses[m_currentPass].vertexShader;
    SPostEffectPassSetup setup;
    getPassSetup(static_cast<std::uint32_t>(m_currentPass), &setup);
    SPostEffectParamDesc d{};
    if (!vs || !getParameterDesc(setup.sampleOffsetParam, &d)) return;
    // Written as a negated comparison so that NaN also falls back to the standard size.
    if (!(width > 0.0f) || !(height > 0.0f)) {
        // The standard size: the output, else the base-size override, else the screen.
        if (m_outputCount > 0) {
            width = m_outputs[0]->m_record.width;
            height = m_outputs[0]->m_record.height;
        } else if (m_hasBaseSize) {
            width = static_cast<float>(m_baseWidth);
            height = static_cast<float>(m_baseHeight);
        } else if (m_device) {
            width = static_cast<float>(m_device->getDisplaySetting().width);
            height = static_cast<float>(m_device->getDisplaySetting().height);
        }
        if (!(width > 0.0f) || !(height > 0.0f)) return;
    }
    // Never more than the value holds or the shader's registers take.
    std::uint32_t registers = std::max<std::uint32_t>(1, d.elementCount);
    registers = std::min(registers, d.valueSize / 16);
    registers = std::min(registers, vs->getOffsetRegisterCount());
    if (registers == 0) return;
    float values[4 * 8];
    std::memcpy(values, m_defaults + d.valueOffset, registers * 16);
    for (std::uint32_t i = 0; i < registers; ++i) {
        // Each register holds two x, y pairs. For a 1280 by 720 size, {1, -1, 2, 0} becomes
        // {1/1280, -1/720, 2/1280, 0}.
        values[i * 4 + 0] *= 1.0f / width;
        values[i * 4 + 1] *= 1.0f / height;
        values[i * 4 + 2] *= 1.0f / width;
        values[i * 4 + 3] *= 1.0f / height;
    }
    vs->setSampleOffsets(values, registers);
}

// Sends the pass's constants and textures to the device. It belongs after commitRects and
// setSampleOffsets, whose results go to the vertex shader first, and before drawQuad.
void CPostEffectShader::applyConstants() {
    if (m_currentPass < 0 || !m_device) return;
    SPostEffectRuntimePass& rp = m_runtimePasses[m_currentPass];
    if (rp.vertexShader) rp.vertexShader->setConstants(m_device);
    d3d9::IDirect3DDevice9* d3d = m_device->getD3DDevice();
    // The constant tables belong to the shaders bound on the device, so beginPassToTarget must
    // have bound this pass's shaders before the handles are used with them.
    CDX9HLPixelShader* ps = m_device->getPixelShader();
    CDX9HLVertexShader* vsh = m_device->getVertexShader();
    d3d9::ID3DXConstantTable* tables[2] = {ps ? ps->m_constants : nullptr,
                                           vsh ? vsh->m_constants : nullptr};
    for (std::uint32_t i = 0; i < rp.parameterCount; ++i) {
        const SPostEffectParamBinding& b = rp.parameters[i];
        SPostEffectParamDesc d{};
        if (!getParameterDesc(b.parameter, &d)) continue;
        const PeShape shape = peShape(b.typeCode);
        if (shape.rows == 0) continue;
        const std::uint8_t* value = m_defaults + d.valueOffset;
        const std::uint32_t elements = std::max<std::uint32_t>(1, b.elements);
        // n never reaches past the parameter's value.
        std::uint32_t n = std::min(shape.rows * elements, d.valueSize / (shape.columns * 4));
        std::uint32_t matrices = std::min(elements, d.valueSize / 64);
        const d3d9::D3DXHANDLE handles[2] = {b.pixelHandle, b.vertexHandle};
        for (int s = 0; s < 2; ++s) {
            d3d9::ID3DXConstantTable* table = tables[s];
            if (!table || !handles[s]) continue;
            const d3d9::D3DXHANDLE h = handles[s];
            if (b.typeCode >= 63) {
                if (n)
                    table->SetBoolArray(d3d, h, reinterpret_cast<const d3d9::BOOL*>(value),
                                        n * shape.columns);
            } else if (b.typeCode >= 42) {
                if (n)
                    table->SetIntArray(d3d, h, reinterpret_cast<const int*>(value),
                                       n * shape.columns);
            } else if (b.typeCode == 41) {
                if (matrices)
                    table->SetMatrixArray(d3d, h, reinterpret_cast<const d3d9::D3DXMATRIX*>(value),
                                          matrices);
            } else if (n) {
                if (shape.columns == 1)
                    table->SetFloatArray(d3d, h, reinterpret_cast<const float*>(value), n);
                else if (shape.columns == 4)
                    table->SetVectorArray(d3d, h, reinterpret_cast<const d3d9::D3DXVECTOR4*>(value),
                                          n);
                else
                    table->SetValue(d3d, h, value, n * shape.columns * 4);
            }
        }
    }
    for (std::uint32_t i = 0; i < rp.samplerCount; ++i) {
        const SPostEffectSamplerBinding& b = rp.samplers[i];
        if (!b.found || b.sampler >= m_samplerCount) continue;
        std::uint32_t stateIndex = 0;
        std::uint16_t idx16;
        // A sampler record is 20 bytes with a 16-bit state index at byte 16. The index is checked
        // before it selects one of the 20-byte state entries.
        std::memcpy(&idx16, m_samplers + std::size_t{b.sampler} * 20 + 16, 2);
        stateIndex = idx16;
        if (stateIndex >= m_samplerCount) continue;
        std::uint32_t st[5];
        std::memcpy(st, m_samplerStates + std::size_t{stateIndex} * 20, 20);
        SPostEffectTextureDesc td;
        // The first state word is the texture index. getTextureDesc has to accept it before it is
        // used on the pointer table.
        if (!getTextureDesc(st[0], &td) || !m_texturePointers[st[0]]) continue;
        auto* record = const_cast<S_DX9_GD_TEXTURE*>(m_texturePointers[st[0]]);
        if (td.kind != 5) {
            // Packs four state words into nibbles of the texture's own record, which therefore
            // keeps them after the pass. With st[3] = 1 and st[4] = 3 the low byte of addressing
            // becomes 0x31 and its high byte is kept. For filter only the top four bits are kept,
            // so bits 8 to 11 become zero.
            record->sampler.addressing = static_cast<std::uint16_t>(
                (record->sampler.addressing & 0xFF00u) | (st[3] & 15u) | ((st[4] & 15u) << 4));
            record->sampler.filter = static_cast<std::uint16_t>(
                (record->sampler.filter & 0xF000u) | (st[2] & 15u) | ((st[1] & 15u) << 4));
        }
        m_device->setTextureStage(b.samplerRegister, record);
    }
}

void CPostEffectShader::drawQuad() {
    if (m_currentPass < 0 || !m_device) return;
    const CPostEffectVertexShader* vs = m_runtimePasses[m_currentPass].vertexShader;
    m_device->drawPrimitive(kPePrimitiveStrip, 0, vs ? vs->vertexCount : 4);
}

// Undoes beginPassToTarget and commitRects. The targets are popped before releaseOutputs, because
// m_outputCount tells whether any were pushed.
bool CPostEffectShader::endPass() {
    if (m_device) {
        if (m_scissor) m_device->setScissorTestEnable(false);
        if (m_outputCount > 0) m_device->popRenderTargets();
    }
    m_scissor = 0;
    releaseOutputs();
    safeRelease(m_currentFunctor);
    // The stages are cleared while m_currentPass still names the pass. A texture left bound here
    // could be the render target of a following pass, and Direct3D 9 doesn't support reading a
    // texture while drawing into it.
    if (m_currentPass >= 0 && m_device) {
        const SPostEffectRuntimePass& rp = m_runtimePasses[m_currentPass];
        for (std::uint32_t i = 0; i < rp.samplerCount; ++i)
            if (rp.samplers[i].found)
                m_device->setTextureStage(rp.samplers[i].samplerRegister, nullptr);
    }
    m_currentPass = -1;
    // Overrides last for one pass only and have to be set again before the next begin.
    m_blendOverride = 0;
    m_alphaTestOverride = 0;
    return true;
}

void CPostEffectShader::setBlendOverride(std::uint8_t alphaBlendEnable, std::uint32_t blendWord) {
    m_blendOverride = 1;
    m_blendEnable = alphaBlendEnable;
    m_blendWord = blendWord;
}

void CPostEffectShader::setAlphaTestOverride(std::uint8_t enable, std::uint8_t reference,
                                             std::uint32_t comparison) {
    m_alphaTestOverride = 1;
    m_alphaTestEnable = enable;
    m_alphaReference = reference;
    m_alphaComparison = comparison;
}

// Writes the data into every parameter that matches, not just the first, and returns true if at
// least one took it. Shorter data replaces only the first bytes of a value; data longer than the
// value is skipped for that parameter.
bool CPostEffectShader::setValueByHash(std::uint32_t hash, bool semantic, const void* data,
                                       std::uint32_t size) {
    if (!data || !m_data) return false;
    bool any = false;
    SPostEffectParamDesc d{};
    for (std::uint32_t p = 0; p < m_paramCount; ++p) {
        getParameterDesc(p, &d);
        // A parameter without a semantic is ruled out before the hashes are compared, so its
        // semanticHash can't match by accident.
        if (semantic ? (!d.semantic || d.semanticHash != hash) : d.nameHash != hash) continue;
        if (d.valueSize < size) continue;
        std::memcpy(m_defaults + d.valueOffset, data, size);
        any = true;
    }
    return any;
}

bool CPostEffectShader::setValueByName(const char* name, const void* data, std::uint32_t size) {
    return setValueByHash(hashPostEffectName(name), false, data, size);
}

bool CPostEffectShader::setValueBySemantic(const char* semantic, const void* data,
                                           std::uint32_t size) {
    return setValueByHash(hashPostEffectName(semantic), true, data, size);
}

}  // namespace mgfx
