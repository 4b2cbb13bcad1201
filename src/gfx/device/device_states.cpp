// Render-state and binding caches: compare with the cached copy, flush, store, send.
#include <bit>
#include <cstring>

#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

using d3d9::DWORD;

// Library codes to Direct3D values. Codes outside a table take the value of code 0.
template <std::size_t N>
DWORD lookup(const DWORD (&table)[N], std::uint32_t code) {
    // The bound comes from the array's type, so a factor code of 12 in the 11-entry blend table
    // gives D3DBLEND_ZERO and does not read past the end.
    return code < N ? table[code] : table[0];
}

// The order of entries is the library's numbering and must not change: callers pass plain numbers,
// such as 3 for LESSEQUAL, 4 for GREATER and 7 for ALWAYS.
constexpr DWORD kComparison[] = {
    d3d9::D3DCMP_NEVER,   d3d9::D3DCMP_LESS,     d3d9::D3DCMP_EQUAL,        d3d9::D3DCMP_LESSEQUAL,
    d3d9::D3DCMP_GREATER, d3d9::D3DCMP_NOTEQUAL, d3d9::D3DCMP_GREATEREQUAL, d3d9::D3DCMP_ALWAYS,
};
constexpr DWORD kStencilOp[] = {
    d3d9::D3DSTENCILOP_KEEP,    d3d9::D3DSTENCILOP_ZERO,    d3d9::D3DSTENCILOP_REPLACE,
    d3d9::D3DSTENCILOP_INCRSAT, d3d9::D3DSTENCILOP_DECRSAT, d3d9::D3DSTENCILOP_INVERT,
};
constexpr DWORD kBlendOp[] = {
    d3d9::D3DBLENDOP_ADD, d3d9::D3DBLENDOP_SUBTRACT, d3d9::D3DBLENDOP_REVSUBTRACT,
    d3d9::D3DBLENDOP_MIN, d3d9::D3DBLENDOP_MAX,
};
// Indexed by one 4-bit field of the blend word. The default word 0x554400 holds 4 for both sources
// and 5 for both destinations, which is SRCALPHA and INVSRCALPHA, the usual alpha blend.
constexpr DWORD kBlendFactor[] = {
    d3d9::D3DBLEND_ZERO,         d3d9::D3DBLEND_ONE,          d3d9::D3DBLEND_SRCCOLOR,
    d3d9::D3DBLEND_INVSRCCOLOR,  d3d9::D3DBLEND_SRCALPHA,     d3d9::D3DBLEND_INVSRCALPHA,
    d3d9::D3DBLEND_DESTCOLOR,    d3d9::D3DBLEND_INVDESTCOLOR, d3d9::D3DBLEND_DESTALPHA,
    d3d9::D3DBLEND_INVDESTALPHA, d3d9::D3DBLEND_SRCALPHASAT,
};
constexpr DWORD kAddress[] = {
    d3d9::D3DTADDRESS_WRAP,
    d3d9::D3DTADDRESS_CLAMP,
    d3d9::D3DTADDRESS_MIRROR,
    d3d9::D3DTADDRESS_BORDER,
};
constexpr DWORD kFilter[] = {d3d9::D3DTEXF_POINT, d3d9::D3DTEXF_LINEAR, d3d9::D3DTEXF_ANISOTROPIC};
// Numbered differently from kFilter: code 0 turns mipmapping off here but means point filtering
// there, and code 1 is point here but linear there.
constexpr DWORD kMipFilter[] = {d3d9::D3DTEXF_NONE, d3d9::D3DTEXF_POINT, d3d9::D3DTEXF_LINEAR};
// The sampler stores a position in this table, not the level itself: code 3 stands for 6 and code
// 7 for 16.
constexpr DWORD kAnisotropy[] = {1, 2, 4, 6, 8, 10, 12, 16};

// Direct3D 9 keeps the write mask of each colour target in a separate render state whose numbers
// are not consecutive, so they are looked up by target.
constexpr d3d9::D3DRENDERSTATETYPE kColorWriteStates[4] = {
    d3d9::D3DRS_COLORWRITEENABLE, d3d9::D3DRS_COLORWRITEENABLE1, d3d9::D3DRS_COLORWRITEENABLE2,
    d3d9::D3DRS_COLORWRITEENABLE3};

constexpr std::uint32_t kStages = 16;
constexpr std::uint32_t kStreamSlots = 16;
constexpr std::uint32_t kColorTargets = 4;

// SetRenderState and SetSamplerState take floats as raw bits in a DWORD. A plain conversion would
// turn 1.0f into 1, where 0x3F800000 is needed.
DWORD floatBits(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Field 0 is the lowest: nibble(0x554400, 2) shifts by 8 and gives 4.
std::uint32_t nibble(std::uint32_t word, std::uint32_t index) {
    return (word >> (4 * index)) & 0xF;
}

// Compares the first 16 bytes as four words. A sampler field placed beyond them would not count as
// a change, and setTextureStage could then return early without sending it.
bool sameSampler(const S_DX9_GD_SAMPLER& a, const S_DX9_GD_SAMPLER& b) {
    std::uint32_t wa[4];
    std::uint32_t wb[4];
    std::memcpy(wa, &a, sizeof wa);
    std::memcpy(wb, &b, sizeof wb);
    return wa[0] == wb[0] && wa[1] == wb[1] && wa[2] == wb[2] && wa[3] == wb[3];
}

// Takes the new binding's reference before letting go of the old one, so that rebinding the
// same object never frees it half-way.
template <class T>
void replaceCounted(T*& slot, T* object) {
    if (object) object->addRef();
    T* old = slot;
    slot = object;
    // Released last, when the slot already holds the new object, so anything run by the release
    // finds the new binding and not the dying one.
    if (old) old->release();
}

}  // namespace

// ---- Helpers ---------------------------------------------------------------------------------

void CDX9GraphicsDevice::flushIfPending() {
    // A non-null write pointer means that batched vertices are waiting. They must be drawn with
    // the states they were added under, so setters call this before they touch the cache or the
    // device.
    if (m_immVertexWrite) flushPrimitives();
}

// Sends the wanted mask of one target and notes it as applied. The m_colorWrite fields hold what
// the caller asked for and the m_applied fields what the device has; the two may differ while the
// bound target set has no colour target.
void CDX9GraphicsDevice::sendColorWrite(std::uint32_t target) {
    // Without independent masks there is a single register, so every target shares state 0 and
    // applied entry 0.
    const std::uint32_t index = m_independentWriteMasks ? target : 0;
    m_appliedColorRGB[index] = m_colorWriteRGB[target];
    m_appliedColorAlpha[index] = m_colorWriteAlpha[target];
    // Red, green and blue are bits 1, 2 and 4 and alpha is 8, so colour and alpha together give
    // 15.
    const DWORD value = (m_colorWriteRGB[target] ? 7u : 0u) + (m_colorWriteAlpha[target] ? 8u : 0u);
    m_device->SetRenderState(kColorWriteStates[index], value);
}

// Packs a word with one nibble per clip plane into Direct3D's one bit per plane: bit 1 of nibble n
// becomes bit n. So 0x200 gives 4, plane 2 alone, and 0x222222 gives 0x3F, all six planes. Nibbles
// should hold 0 or 2, since other bits fall on neighbouring planes; nibble 1 holding 4 would set
// plane 2.
std::uint32_t CDX9GraphicsDevice::encodeClipPlanes(std::uint32_t w) {
    const std::uint32_t d = w >> 3;
    std::uint32_t t = ((w & 0xF0000u) | (d & 0x1E0000u)) >> 3;
    t = (t | (w & 0xF000u)) >> 3;
    t = (t | (w & 0xF00u)) >> 6;
    return (t | (((w & 0xEu) | d) & 0x1Eu)) >> 1;
}

// ---- Render states ---------------------------------------------------------------------------

void CDX9GraphicsDevice::setCullMode(std::uint32_t value) {
    if (m_cullMode == value) return;
    m_cullMode = value;
    m_device->SetRenderState(d3d9::D3DRS_CULLMODE, value);
}

void CDX9GraphicsDevice::setFillMode(std::uint32_t value) {
    if (m_fillMode == value) return;
    // The flush comes before the cache and the device change; done later, waiting vertices would
    // be drawn in the new mode.
    flushIfPending();
    m_fillMode = value;
    m_device->SetRenderState(d3d9::D3DRS_FILLMODE, value);
}

void CDX9GraphicsDevice::setShadeMode(std::uint32_t value) {
    if (m_shadeMode == value) return;
    flushIfPending();
    // Stored and sent as Direct3D's own number, with no table in between; the default 2 is Gouraud
    // shading.
    m_shadeMode = value;
    m_device->SetRenderState(d3d9::D3DRS_SHADEMODE, value);
}

// Changes the wanted depth test. While the bound target set has no depth surface, only the wish is
// stored and the device is left alone; applyDepthAndColorWrite sends it once a set with depth is
// in place.
void setZEnableCached(CDX9GraphicsDevice* device, bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (device->m_currentTargets) {
        const CDX9GraphicsDevice::TargetSet set{device->m_currentTargets};
        if (set.depthCount() == 0 || !set.depth()) {
            device->m_zEnable = value;
            return;
        }
    }
    // In 2D mode the cache may hold 19, which equals neither 0 nor 1, so a call made then is sent
    // whichever way it switches.
    if (device->m_zEnable == value) return;
    device->flushIfPending();
    device->m_zEnable = value;
    // The applied copy is updated together with the device, so that applyDepthAndColorWrite does
    // not send the same value again.
    device->m_appliedZEnable = value;
    device->m_device->SetRenderState(d3d9::D3DRS_ZENABLE, value);
}

void CDX9GraphicsDevice::setDepthFunc(std::uint32_t comparison) {
    if (m_depthFunc == comparison) return;
    flushIfPending();
    m_depthFunc = comparison;
    m_device->SetRenderState(d3d9::D3DRS_ZFUNC, lookup(kComparison, m_depthFunc));
}

// Follows the same rule as setZEnableCached: without a depth surface the wish is only remembered,
// and m_appliedZWrite keeps telling what the device really has.
void CDX9GraphicsDevice::setZWriteEnable(bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (m_currentTargets) {
        const TargetSet set{m_currentTargets};
        if (set.depthCount() == 0 || !set.depth()) {
            m_zWriteEnable = value;
            return;
        }
    }
    if (m_zWriteEnable == value) return;
    flushIfPending();
    m_zWriteEnable = value;
    m_appliedZWrite = value;
    m_device->SetRenderState(d3d9::D3DRS_ZWRITEENABLE, value);
}

void CDX9GraphicsDevice::setAlphaTestEnable(bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (m_alphaTestEnable == value) return;
    flushIfPending();
    m_alphaTestEnable = value;
    m_device->SetRenderState(d3d9::D3DRS_ALPHATESTENABLE, value);
}

// Direct3D 9 has one blend switch for all targets, so the four cached entries share a single
// render state; reapplyStates restores it from entry 0. An index of 4 or more is ignored.
void setAlphaBlendEnableCached(CDX9GraphicsDevice* device, std::uint32_t index, bool enable) {
    if (index >= 4) return;
    const std::uint8_t value = enable ? 1 : 0;
    if (device->m_alphaBlendEnable[index] == value) return;
    device->flushIfPending();
    device->m_alphaBlendEnable[index] = value;
    device->m_device->SetRenderState(d3d9::D3DRS_ALPHABLENDENABLE, value);
}

void CDX9GraphicsDevice::setAlphaTest(std::uint32_t comparison, std::uint32_t reference) {
    // Flushes before comparing, so waiting vertices are drawn even if neither value turns out to
    // have changed.
    flushIfPending();
    if (m_alphaFunc != comparison) {
        m_alphaFunc = comparison;
        m_device->SetRenderState(d3d9::D3DRS_ALPHAFUNC, lookup(kComparison, comparison));
    }
    // The reference is compared apart from the function, so changing one of them costs one call
    // and not two.
    if (m_alphaRef != reference) {
        m_alphaRef = reference;
        m_device->SetRenderState(d3d9::D3DRS_ALPHAREF, reference);
    }
}

void CDX9GraphicsDevice::setStencilEnable(bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (m_stencilEnable == value) return;
    flushIfPending();
    m_stencilEnable = value;
    m_device->SetRenderState(d3d9::D3DRS_STENCILENABLE, value);
}

// The three values are cached and sent one by one, after a single flush at the start. The
// comparison is a library code and goes through the table, while reference and mask are passed on
// as they are.
void CDX9GraphicsDevice::setStencilFunc(std::uint32_t comparison, std::uint32_t reference,
                                        std::uint32_t readMask) {
    flushIfPending();
    if (m_stencilFunc != comparison) {
        m_stencilFunc = comparison;
        m_device->SetRenderState(d3d9::D3DRS_STENCILFUNC, lookup(kComparison, comparison));
    }
    if (m_stencilRef != reference) {
        m_stencilRef = reference;
        m_device->SetRenderState(d3d9::D3DRS_STENCILREF, reference);
    }
    if (m_stencilReadMask != readMask) {
        m_stencilReadMask = readMask;
        m_device->SetRenderState(d3d9::D3DRS_STENCILMASK, readMask);
    }
}

void CDX9GraphicsDevice::setStencilOps(std::uint32_t fail, std::uint32_t depthFail,
                                       std::uint32_t pass) {
    flushIfPending();
    if (m_stencilFail != fail) {
        m_stencilFail = fail;
        // The cache keeps the library code and only the device gets the translated value, which
        // lets reapplyStates translate it again later.
        m_device->SetRenderState(d3d9::D3DRS_STENCILFAIL, lookup(kStencilOp, fail));
    }
    if (m_stencilDepthFail != depthFail) {
        m_stencilDepthFail = depthFail;
        m_device->SetRenderState(d3d9::D3DRS_STENCILZFAIL, lookup(kStencilOp, depthFail));
    }
    if (m_stencilPass != pass) {
        m_stencilPass = pass;
        m_device->SetRenderState(d3d9::D3DRS_STENCILPASS, lookup(kStencilOp, pass));
    }
}

void CDX9GraphicsDevice::setStencilWriteMask(std::uint32_t mask) {
    if (m_stencilWriteMask == mask) return;
    flushIfPending();
    m_stencilWriteMask = mask;
    m_device->SetRenderState(d3d9::D3DRS_STENCILWRITEMASK, mask);
}

void CDX9GraphicsDevice::setColorWriteEnable(std::uint32_t target, bool color, bool alpha) {
    if (target >= kColorTargets) return;
    const std::uint8_t rgb = color ? 1 : 0;
    const std::uint8_t a = alpha ? 1 : 0;
    // With no colour target bound, writing stays off on the device and only the wish is stored, to
    // be sent by applyDepthAndColorWrite when a colour target returns.
    if (m_currentTargets && TargetSet{m_currentTargets}.colorCount() == 0) {
        m_colorWriteRGB[target] = rgb;
        m_colorWriteAlpha[target] = a;
        return;
    }
    if (m_colorWriteRGB[target] == rgb && m_colorWriteAlpha[target] == a) return;
    flushIfPending();
    m_colorWriteRGB[target] = rgb;
    m_colorWriteAlpha[target] = a;
    sendColorWrite(target);
}

void CDX9GraphicsDevice::setScissorTestEnable(bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (m_scissorTestEnable == value) return;
    flushIfPending();
    m_scissorTestEnable = value;
    m_device->SetRenderState(d3d9::D3DRS_SCISSORTESTENABLE, value);
}

// Direct3D 9 has no switch for depth bias, so turning it off means sending zero for both values.
// The cached values stay and are sent again when bias is turned back on.
void CDX9GraphicsDevice::setDepthBiasEnable(bool enable) {
    const std::uint8_t value = enable ? 1 : 0;
    if (m_depthBiasMode == value) return;
    flushIfPending();
    m_depthBiasMode = value;
    m_device->SetRenderState(d3d9::D3DRS_SLOPESCALEDEPTHBIAS, value ? m_slopeScaleDepthBias : 0);
    m_device->SetRenderState(d3d9::D3DRS_DEPTHBIAS, value ? m_depthBias : 0);
}

void CDX9GraphicsDevice::setDepthBias(float slopeScale, float bias) {
    const std::uint32_t slope = std::bit_cast<std::uint32_t>(slopeScale);
    // Compared and stored as bits, the form the device takes. This makes 0.0 and -0.0 count as
    // different, and a NaN equal to itself if its bits match.
    const std::uint32_t constant = std::bit_cast<std::uint32_t>(bias);
    if (slope == m_slopeScaleDepthBias && constant == m_depthBias) return;
    // With bias off the change cannot affect waiting vertices, so they need not be drawn yet.
    if (m_depthBiasMode) flushIfPending();
    // Both comparisons must be made before the fields are overwritten below, or neither value
    // would ever appear changed.
    const bool slopeChanged = slope != m_slopeScaleDepthBias;
    const bool constantChanged = constant != m_depthBias;
    m_slopeScaleDepthBias = slope;
    m_depthBias = constant;
    // With bias off or no device yet, the values are only kept; setDepthBiasEnable sends them when
    // bias is turned on.
    if (!m_depthBiasMode || !m_device) return;
    if (slopeChanged) m_device->SetRenderState(d3d9::D3DRS_SLOPESCALEDEPTHBIAS, slope);
    if (constantChanged) m_device->SetRenderState(d3d9::D3DRS_DEPTHBIAS, constant);
}

float CDX9GraphicsDevice::getCachedSlopeScaleDepthBias() const {
    return std::bit_cast<float>(m_slopeScaleDepthBias);
}

float CDX9GraphicsDevice::getCachedDepthBias() const { return std::bit_cast<float>(m_depthBias); }

void CDX9GraphicsDevice::setClipPlaneMask(std::uint32_t word) {
    if (m_clipPlaneWord == word) return;
    m_clipPlaneWord = word;
    // The cache holds the packed library word, not the encoded mask, so the comparison above works
    // on what callers pass.
    m_device->SetRenderState(d3d9::D3DRS_CLIPPLANEENABLE, encodeClipPlanes(word));
}

void CDX9GraphicsDevice::setBlendMode(std::uint32_t word) {
    // The old word is kept because the fields are compared with it after m_blend has been
    // replaced. Going from 0x554400 to 0x554401 changes field 0 alone, so only the blend operation
    // is sent.
    const std::uint32_t old = m_blend;
    if (old == word) return;
    flushIfPending();
    m_blend = word;
    // Fields: 0 colour op, 1 alpha op, 2 colour source, 3 alpha source, 4 colour destination,
    // 5 alpha destination.
    auto changed = [&](std::uint32_t field) { return nibble(old, field) != nibble(word, field); };
    if (changed(0))
        m_device->SetRenderState(d3d9::D3DRS_BLENDOP, lookup(kBlendOp, nibble(word, 0)));
    if (changed(2)) {
        m_device->SetRenderState(d3d9::D3DRS_SRCBLEND, lookup(kBlendFactor, nibble(word, 2)));
    }
    if (changed(4)) {
        m_device->SetRenderState(d3d9::D3DRS_DESTBLEND, lookup(kBlendFactor, nibble(word, 4)));
    }
    // Without separate alpha blending the alpha fields stay in the cache and never reach the
    // device.
    if (!m_separateAlphaBlend) return;
    if (changed(1)) {
        m_device->SetRenderState(d3d9::D3DRS_BLENDOPALPHA, lookup(kBlendOp, nibble(word, 1)));
    }
    if (changed(3)) {
        m_device->SetRenderState(d3d9::D3DRS_SRCBLENDALPHA, lookup(kBlendFactor, nibble(word, 3)));
    }
    if (changed(5)) {
        m_device->SetRenderState(d3d9::D3DRS_DESTBLENDALPHA, lookup(kBlendFactor, nibble(word, 5)));
    }
}

// ---- Target-set rules ------------------------------------------------------------------------

void CDX9GraphicsDevice::applyDepthAndColorWrite() {
    // Compares what the cache wants with what the device has, under the limits of the bound target
    // set. It never writes the wanted values, so they take effect again once a set allows them.
    if (!m_currentTargets) return;
    const TargetSet set{m_currentTargets};

    // A depth cache holding 19 (kept off by 2D mode) counts as off.
    const bool hasDepth = set.depthCount() > 0 && set.depth();
    const std::uint8_t zEnable = hasDepth && m_zEnable == 1 ? 1 : 0;
    const std::uint8_t zWrite = hasDepth && m_zWriteEnable == 1 ? 1 : 0;
    // Going from one target set with depth to another normally changes nothing here, so no call is
    // made.
    if (m_appliedZEnable != zEnable) {
        m_appliedZEnable = zEnable;
        m_device->SetRenderState(d3d9::D3DRS_ZENABLE, zEnable);
    }
    if (m_appliedZWrite != zWrite) {
        m_appliedZWrite = zWrite;
        m_device->SetRenderState(d3d9::D3DRS_ZWRITEENABLE, zWrite);
    }

    // A set may report more colour targets than there are write-mask states, so the count is
    // capped at 4.
    const std::uint32_t colors =
        set.colorCount() < kColorTargets ? set.colorCount() : kColorTargets;
    if (colors == 0) {
        // Only entry 0 needs turning off. The wanted masks are left alone and come back through
        // the loop below when a colour target is bound.
        if (m_appliedColorRGB[0] || m_appliedColorAlpha[0]) {
            m_appliedColorRGB[0] = 0;
            m_appliedColorAlpha[0] = 0;
            m_device->SetRenderState(d3d9::D3DRS_COLORWRITEENABLE, 0);
        }
        return;
    }
    for (std::uint32_t i = 0; i < colors; ++i) {
        // With a shared register each target is compared with entry 0, the same entry
        // sendColorWrite updates.
        const std::uint32_t index = m_independentWriteMasks ? i : 0;
        if (m_colorWriteRGB[i] != m_appliedColorRGB[index] ||
            m_colorWriteAlpha[i] != m_appliedColorAlpha[index]) {
            sendColorWrite(i);
        }
    }
}

// ---- Bindings ----------------------------------------------------------------------------------

std::int32_t CDX9GraphicsDevice::setVertexShader(CDX9HLVertexShader* shader) {
    // Binding the current shader again succeeds without a device call, so no reference is added
    // either.
    if (m_vertexShader == shader) return d3d9::D3D_OK;
    flushIfPending();
    if (m_vertexShader) {
        CDX9HLVertexShader* old = m_vertexShader;
        // The slot is emptied before the release, so nothing run by the release can find the old
        // shader still bound.
        m_vertexShader = nullptr;
        old->release();
    }
    const d3d9::HRESULT hr = m_device->SetVertexShader(shader ? shader->m_shader : nullptr);
    // The shader is cached and referenced only when the device accepted it. After a failure the
    // slot stays null, so the same call made again is not skipped by the check at the top.
    if (d3d9::SUCCEEDED(hr) && shader) {
        shader->addRef();
        m_vertexShader = shader;
    }
    return hr;
}

// Works like setVertexShader: the old shader is let go first, and the new one is kept only if the
// device took it.
std::int32_t CDX9GraphicsDevice::setPixelShader(CDX9HLPixelShader* shader) {
    if (m_pixelShader == shader) return d3d9::D3D_OK;
    flushIfPending();
    if (m_pixelShader) {
        CDX9HLPixelShader* old = m_pixelShader;
        m_pixelShader = nullptr;
        old->release();
    }
    const d3d9::HRESULT hr = m_device->SetPixelShader(shader ? shader->m_shader : nullptr);
    if (d3d9::SUCCEEDED(hr) && shader) {
        shader->addRef();
        m_pixelShader = shader;
    }
    return hr;
}

void CDX9GraphicsDevice::setIndexStream(CDX9IndexStream* stream) {
    if (m_indexStream == stream) return;
    // The cache takes its reference before the device call, so the wrapper stays alive for as long
    // as it is bound.
    replaceCounted(m_indexStream, stream);
    m_device->SetIndices(stream ? stream->m_buffer : nullptr);
}

void CDX9GraphicsDevice::setVertexDeclaration(CDX9VertexDeclaration* declaration) {
    if (m_declaration == declaration) return;
    replaceCounted(m_declaration, declaration);
    m_device->SetVertexDeclaration(declaration ? declaration->m_declaration : nullptr);
}

void CDX9GraphicsDevice::setVertexStream(std::uint32_t slot, CDX9VertexStream* stream,
                                         std::uint32_t stride, std::uint32_t offset) {
    if (slot >= kStreamSlots) return;
    if (m_streams[slot] == stream && m_streamStrides[slot] == stride &&
        m_streamOffsets[slot] == offset) {
        return;
    }
    const auto bit = static_cast<std::uint16_t>(1u << slot);
    // The bit is cleared first and set again further down only for a software stream, so a
    // replaced or removed stream leaves no stale bit for updateSoftwareProcessing.
    m_softwareStreamMask = static_cast<std::uint16_t>(m_softwareStreamMask & ~bit);
    replaceCounted(m_streams[slot], stream);
    m_streamStrides[slot] = stride;
    m_streamOffsets[slot] = offset;
    // A null stream ends here: slot, stride, offset and mask bit are cleared, but the device is
    // not told.
    if (!stream) return;
    m_device->SetStreamSource(slot, stream->m_buffer, offset, stride);
    // The stream remembers the stride it was last bound with, in 16 bits.
    stream->m_stride = static_cast<std::uint16_t>(stride);
    if (stream->m_usage & STREAM_USAGE_SOFTWARE) {
        m_softwareStreamMask = static_cast<std::uint16_t>(m_softwareStreamMask | bit);
    }
}

// Binds a texture together with its sampler settings and sends only the settings that differ. The
// stage keeps plain pointers to the record and its texture, without references, so both must stay
// alive until the stage is cleared or given another record.
void CDX9GraphicsDevice::setTextureStage(std::uint32_t stage, const S_DX9_GD_TEXTURE* record) {
    if (stage >= kStages) return;
    Stage& s = m_stages[stage];
    if (!record) {
        // Clearing an empty stage costs nothing. The cached sampler is kept on purpose, since the
        // device's sampler states do not change when a texture is removed.
        if (!s.texture) return;
        flushIfPending();
        m_device->SetTexture(stage, nullptr);
        s.texture = nullptr;
        s.record = nullptr;
        return;
    }
    const S_DX9_GD_SAMPLER& want = record->sampler;
    const bool sameDescription = sameSampler(s.sampler, want);
    // Both must match: the same texture with another filter still has settings to send.
    if (s.texture == record->texture && sameDescription) return;

    flushIfPending();
    m_device->SetTexture(stage, record->texture);
    if (!sameDescription) {
        S_DX9_GD_SAMPLER& have = s.sampler;
        // Fields are compared singly, so a new filter does not resend the addressing. Axes U, V
        // and W are nibbles 0, 1 and 2 of the addressing word.
        if (have.addressing != want.addressing) {
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSU,
                                      lookup(kAddress, nibble(want.addressing, 0)));
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSV,
                                      lookup(kAddress, nibble(want.addressing, 1)));
            if (record->kind() == TEXTURE_KIND_VOLUME) {
                m_device->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSW,
                                          lookup(kAddress, nibble(want.addressing, 2)));
            }
        }
        if (have.filter != want.filter) {
            // Nibbles 0, 1 and 2 are the magnification, minification and mip filters; the last
            // uses its own table because its codes start with none.
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MAGFILTER,
                                      lookup(kFilter, nibble(want.filter, 0)));
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MINFILTER,
                                      lookup(kFilter, nibble(want.filter, 1)));
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MIPFILTER,
                                      lookup(kMipFilter, nibble(want.filter, 2)));
        }
        if (have.maxMipLevel != want.maxMipLevel) {
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MAXMIPLEVEL, want.maxMipLevel);
        }
        if (have.anisotropy != want.anisotropy) {
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MAXANISOTROPY,
                                      lookup(kAnisotropy, want.anisotropy));
        }
        if (have.mipBias != want.mipBias) {
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_MIPMAPLODBIAS, floatBits(want.mipBias));
        }
        // Where sRGB sampling is ruled out the device gets 0, but the cache keeps the wanted value
        // so that the next comparison still works.
        if (have.srgb != want.srgb) {
            m_device->SetSamplerState(stage, d3d9::D3DSAMP_SRGBTEXTURE,
                                      m_noSrgbSampling ? 0 : want.srgb);
        }
        // Copied only after all the comparisons above, which need the previous settings.
        have = want;
    }
    s.texture = record->texture;
    // The record is kept beside the texture because its texture may be replaced on a reset;
    // reapplyStates fetches the new one through it.
    s.record = record;
}

void CDX9GraphicsDevice::updateSoftwareProcessing() {
    // Direct3D allows switching between hardware and software processing only on a device created
    // with mixed vertex processing.
    if (!(m_createParam.behaviorFlags & d3d9::D3DCREATE_MIXED_VERTEXPROCESSING)) return;
    // Software is needed when a stream the declaration marks is also bound as a software stream:
    // masks 0b0101 and 0b0100 share bit 2 and give 1, while 0b0101 and 0b0010 give 0.
    const std::uint8_t wanted =
        m_declaration && (m_declaration->m_softwareMask & m_softwareStreamMask) != 0 ? 1 : 0;
    if (wanted == m_softwareProcessing) return;
    m_softwareProcessing = wanted;
    m_device->SetSoftwareVertexProcessing(wanted);
}

// Lets go of every shader, stream, declaration and texture the cache holds. It refuses inside a
// scene, and the caller learns that from the false result.
bool CDX9GraphicsDevice::unbindAll() {
    if (m_inScene) return false;
    if (m_immVertexShader) {
        if (m_2DMode) {
            // The 2D shader may be held twice, as the current binding and as the immediate-mode
            // shader. The setter gives up the first reference and the release below the second.
            if (m_vertexShader == m_immVertexShader) setVertexShader(nullptr);
            m_immDeclResend = 1;
        }
        CDX9HLVertexShader* old = m_immVertexShader;
        m_immVertexShader = nullptr;
        old->release();
    }
    if (m_immPixelMode != 0) {
        // Waiting vertices belong to the old pixel mode and are drawn before it is reset.
        flushIfPending();
        m_immPixelMode = 0;
    }
    if (m_immPixelShader) {
        CDX9HLPixelShader* old = m_immPixelShader;
        m_immPixelShader = nullptr;
        old->release();
    }
    setPixelShader(nullptr);
    m_batchPixelShader = nullptr;
    if (m_vertexShader) {
        // The device drops the shader before the cache gives up its reference, so the device is
        // never left with a shader whose wrapper has gone.
        m_device->SetVertexShader(nullptr);
        CDX9HLVertexShader* old = m_vertexShader;
        m_vertexShader = nullptr;
        old->release();
    }
    replaceCounted(m_indexStream, static_cast<CDX9IndexStream*>(nullptr));
    for (std::uint32_t stage = 0; stage < kStages; ++stage) {
        if (m_stages[stage].texture) setTextureStage(stage, nullptr);
    }
    replaceCounted(m_declaration, static_cast<CDX9VertexDeclaration*>(nullptr));
    for (std::uint32_t slot = 0; slot < kStreamSlots; ++slot) {
        replaceCounted(m_streams[slot], static_cast<CDX9VertexStream*>(nullptr));
        // Stride and offset are cleared along with the stream, so the slot matches an unbound one
        // in setVertexStream's comparison.
        m_streamStrides[slot] = 0;
        m_streamOffsets[slot] = 0;
    }
    m_softwareStreamMask = 0;
    return true;
}

// Forgets the index stream and stream 0 without telling the device. As the slots are now null, the
// next real stream passed to setIndexStream or setVertexStream differs from the cache and is sent.
void CDX9GraphicsDevice::dropIndexAndStream0Bindings() {
    replaceCounted(m_indexStream, static_cast<CDX9IndexStream*>(nullptr));
    replaceCounted(m_streams[0], static_cast<CDX9VertexStream*>(nullptr));
    m_streamStrides[0] = 0;
    m_streamOffsets[0] = 0;
    // Clears bit 0, the software mark of slot 0; marks of the other slots stay.
    m_softwareStreamMask = static_cast<std::uint16_t>(m_softwareStreamMask & ~1u);
}

// ---- Whole-cache operations --------------------------------------------------------------------

void CDX9GraphicsDevice::initStateCache() {
    // Only fields are written here: nothing is sent to the device, and no held object is released.
    // Cull, fill and shade modes are Direct3D's own numbers, while comparisons and stencil
    // operations are library codes, so 7 means ALWAYS.
    m_cullMode = d3d9::D3DCULL_NONE;
    m_fillMode = 3;
    m_shadeMode = 2;
    m_multiSampleAntialias = 1;
    m_stencilFunc = 7;
    m_stencilRef = 0;
    m_stencilReadMask = 0xFFFFFFFFu;
    m_stencilFail = 0;
    m_stencilDepthFail = 0;
    m_stencilPass = 0;
    m_stencilWriteMask = 0xFFFFFFFFu;
    m_alphaFunc = 7;
    m_alphaRef = 0;
    m_depthFunc = 7;
    m_viewportMinZ = 0.0f;
    m_viewportMaxZ = 1.0f;
    m_stencilEnable = 0;
    m_alphaTestEnable = 0;
    m_zEnable = 0;
    for (std::uint8_t& b : m_alphaBlendEnable) b = 0;
    m_blend = 0x554400;
    m_zWriteEnable = 1;
    for (std::uint32_t i = 0; i < kColorTargets; ++i) {
        // Only target 0 is wanted for writing, while the applied copies start at 0. That
        // difference makes applyDepthAndColorWrite send the mask for the first colour target
        // bound.
        m_colorWriteRGB[i] = i == 0 ? 1 : 0;
        m_colorWriteAlpha[i] = i == 0 ? 1 : 0;
        m_appliedColorRGB[i] = 0;
        m_appliedColorAlpha[i] = 0;
    }
    // Depth writing is wanted but noted as not applied, so the first target set with a depth
    // surface switches it on.
    m_appliedZEnable = 0;
    m_appliedZWrite = 0;
    m_scissorTestEnable = 0;
    m_overlayFlag = 0;
    m_unusedWord = 0xFFFF;
    for (Stage& stage : m_stages) stage = Stage{};
    m_slopeScaleDepthBias = 0;
    m_depthBias = 0;
    m_depthBiasMode = 0;
    m_clipPlaneWord = 0;
    for (auto& plane : m_clipPlanes) {
        for (float& f : plane) f = 0.0f;
    }
    m_pointSpriteEnable = 0;
    m_pointSize = 1.0f;
    m_softwareProcessing = 0;
}

void CDX9GraphicsDevice::applyDefaultStates() {
    // Goes through the setters, so a state that already has its default value causes no device
    // call and waiting vertices are drawn before the first change.
    setAlphaBlendEnableCached(this, 0, true);
    setBlendMode(0x554400);
    setAlphaTestEnable(false);
    // Code 4 is GREATER, so once the test is turned on a pixel passes with alpha above 100. The
    // test itself was switched off just above.
    setAlphaTest(4, 100);
    setZEnableCached(this, true);
    setDepthFunc(3);
    setStencilEnable(false);
    setFillMode(3);
    setCullMode(d3d9::D3DCULL_NONE);
    setShadeMode(2);
    setColorWriteEnable(0, true, true);
    setZWriteEnable(true);
    if (m_immPixelMode != 4) {
        // Vertices gathered in another pixel mode are drawn before the mode changes.
        flushIfPending();
        m_immPixelMode = 4;
    }
    if (m_immPixelShader) {
        CDX9HLPixelShader* old = m_immPixelShader;
        m_immPixelShader = nullptr;
        // Cleared with m_immPixelShader, so no pointer to the released shader is left behind.
        m_batchPixelShader = nullptr;
        old->release();
    }
    setPixelShader(nullptr);
}

// Sends the whole cache without comparing, because a reset puts the device back to Direct3D's
// defaults while the cache still describes the earlier state. Resources must be rebuilt before
// this runs, as it reads their Direct3D objects.
void CDX9GraphicsDevice::reapplyStates() {
    d3d9::IDirect3DDevice9* d = m_device;
    d->SetRenderState(d3d9::D3DRS_MULTISAMPLEANTIALIAS, m_multiSampleAntialias);
    d->SetRenderState(d3d9::D3DRS_SRGBWRITEENABLE, m_srgbWrite);
    d->SetVertexDeclaration(m_declaration ? m_declaration->m_declaration : nullptr);
    d->SetIndices(m_indexStream ? m_indexStream->m_buffer : nullptr);
    for (std::uint32_t slot = 0; slot < kStreamSlots; ++slot) {
        // Empty slots are skipped, since after a reset the device has no stream bound there.
        if (CDX9VertexStream* stream = m_streams[slot]) {
            d->SetStreamSource(slot, stream->m_buffer, m_streamOffsets[slot],
                               m_streamStrides[slot]);
        }
    }
    if (m_blendMatrixLimit < 4 &&
        (m_createParam.behaviorFlags & d3d9::D3DCREATE_MIXED_VERTEXPROCESSING)) {
        d->SetSoftwareVertexProcessing(m_softwareProcessing);
    }
    for (std::uint32_t stage = 0; stage < kStages; ++stage) {
        Stage& s = m_stages[stage];
        // A render texture gets a new Direct3D object on reset; its record holds the new one.
        if (s.record) s.texture = s.record->texture;
        const S_DX9_GD_SAMPLER& sampler = s.sampler;
        d->SetTexture(stage, s.texture);
        // All sampler settings are sent even for a stage without a texture, because
        // setTextureStage later compares with the cached sampler and would skip settings it
        // believes are in place.
        d->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSU,
                           lookup(kAddress, nibble(sampler.addressing, 0)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSV,
                           lookup(kAddress, nibble(sampler.addressing, 1)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_ADDRESSW,
                           lookup(kAddress, nibble(sampler.addressing, 2)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_MAGFILTER,
                           lookup(kFilter, nibble(sampler.filter, 0)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_MINFILTER,
                           lookup(kFilter, nibble(sampler.filter, 1)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_MIPFILTER,
                           lookup(kMipFilter, nibble(sampler.filter, 2)));
        d->SetSamplerState(stage, d3d9::D3DSAMP_MAXMIPLEVEL, sampler.maxMipLevel);
        d->SetSamplerState(stage, d3d9::D3DSAMP_MAXANISOTROPY,
                           lookup(kAnisotropy, sampler.anisotropy));
        d->SetSamplerState(stage, d3d9::D3DSAMP_MIPMAPLODBIAS, floatBits(sampler.mipBias));
        d->SetSamplerState(stage, d3d9::D3DSAMP_SRGBTEXTURE, m_noSrgbSampling ? 0 : sampler.srgb);
        // The border colour has no cached field and is always transparent black.
        d->SetSamplerState(stage, d3d9::D3DSAMP_BORDERCOLOR, 0);
    }
    d->SetVertexShader(m_vertexShader ? m_vertexShader->m_shader : nullptr);
    d->SetPixelShader(m_pixelShader ? m_pixelShader->m_shader : nullptr);
    d->SetRenderState(d3d9::D3DRS_CULLMODE, m_cullMode);
    d->SetRenderState(d3d9::D3DRS_FILLMODE, m_fillMode);
    d->SetRenderState(d3d9::D3DRS_SHADEMODE, m_shadeMode);
    d->SetRenderState(d3d9::D3DRS_SCISSORTESTENABLE, m_scissorTestEnable);
    d->SetRenderState(d3d9::D3DRS_STENCILFUNC, lookup(kComparison, m_stencilFunc));
    d->SetRenderState(d3d9::D3DRS_STENCILREF, m_stencilRef);
    d->SetRenderState(d3d9::D3DRS_STENCILMASK, m_stencilReadMask);
    d->SetRenderState(d3d9::D3DRS_STENCILFAIL, lookup(kStencilOp, m_stencilFail));
    d->SetRenderState(d3d9::D3DRS_STENCILZFAIL, lookup(kStencilOp, m_stencilDepthFail));
    d->SetRenderState(d3d9::D3DRS_STENCILPASS, lookup(kStencilOp, m_stencilPass));
    d->SetRenderState(d3d9::D3DRS_STENCILWRITEMASK, m_stencilWriteMask);
    d->SetRenderState(d3d9::D3DRS_STENCILENABLE, m_stencilEnable);
    d->SetRenderState(d3d9::D3DRS_ALPHAFUNC, lookup(kComparison, m_alphaFunc));
    d->SetRenderState(d3d9::D3DRS_ALPHAREF, m_alphaRef);
    d->SetRenderState(d3d9::D3DRS_ALPHATESTENABLE, m_alphaTestEnable);
    d->SetRenderState(d3d9::D3DRS_ZFUNC, lookup(kComparison, m_depthFunc));
    // Tests for exactly 1, so the 19 that 2D mode stores is sent as off.
    m_appliedZEnable = m_zEnable == 1 ? 1 : 0;
    d->SetRenderState(d3d9::D3DRS_ZENABLE, m_appliedZEnable);
    d->SetRenderState(d3d9::D3DRS_ALPHABLENDENABLE, m_alphaBlendEnable[0]);
    const std::uint32_t blend = m_blend;
    // Forces setBlendMode to see a change in each field: all nibbles become 15, which no table
    // uses as a code. The saved word then goes out in full and is back in the cache.
    m_blend = 0xFFFFFFFFu;
    setBlendMode(blend);
    m_appliedZWrite = m_zWriteEnable == 1 ? 1 : 0;
    d->SetRenderState(d3d9::D3DRS_ZWRITEENABLE, m_appliedZWrite);
    const std::uint32_t targets =
        m_simultaneousTargets < kColorTargets ? m_simultaneousTargets : kColorTargets;
    // Covers no more targets than the device supports, with 4 as the upper limit; sendColorWrite
    // also brings the applied copies up to date.
    for (std::uint32_t target = 0; target < targets; ++target) sendColorWrite(target);
    d->SetRenderState(d3d9::D3DRS_SLOPESCALEDEPTHBIAS, m_slopeScaleDepthBias);
    d->SetRenderState(d3d9::D3DRS_DEPTHBIAS, m_depthBias);
    d->SetRenderState(d3d9::D3DRS_CLIPPLANEENABLE, encodeClipPlanes(m_clipPlaneWord));
    // Direct3D's clip planes are restored along with the mask above, which says only which of the
    // six are on.
    for (std::uint32_t plane = 0; plane < 6; ++plane) d->SetClipPlane(plane, m_clipPlanes[plane]);
    // The point size is a float and travels as raw bits, like the mip bias.
    d->SetRenderState(d3d9::D3DRS_POINTSIZE, floatBits(m_pointSize));
    d->SetRenderState(d3d9::D3DRS_POINTSPRITEENABLE, m_pointSpriteEnable);
}

}  // namespace mgfx
