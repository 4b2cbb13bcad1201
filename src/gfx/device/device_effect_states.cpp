// The cached fixed-function states the effect shaders set: render states without a setter of
// their own, texture stage states, transforms and stream frequencies.
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace {

// Filters state changes through cached copies so that a value the device already holds is not sent
// again. Render and texture stage states pair each cached value with a known bit, read here, and a
// setter skips the call only when the bit is set and the value matches. The forget methods clear
// those bits, which forces the next set through. Transforms are not cached, and stream frequencies
// are compared by value alone.
bool stateBit(const std::uint64_t* bits, std::uint32_t i) {
    return (bits[i / 64] >> (i % 64)) & 1u;
}
void setStateBit(std::uint64_t* bits, std::uint32_t i, bool on) {
    // The 64-bit one is needed because the shift can reach 63. State 70 is bit 6 of word 1.
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    bits[i / 64] = on ? bits[i / 64] | bit : bits[i / 64] & ~bit;
}

}  // namespace

void CDX9GraphicsDevice::forgetCachedStates() {
    for (std::uint32_t& v : m_renderStates) v = kUnknownState;
    for (std::uint64_t& v : m_renderStateKnown) v = 0;
    for (auto& stage : m_stageStates) {
        for (std::uint32_t& v : stage) v = kUnknownState;
    }
    for (std::uint64_t& v : m_stageStateKnown) v = 0;
    // Frequencies have no known bit: after this the device is taken to hold 1, and setting 1 sends
    // nothing.
    for (std::uint32_t& v : m_streamFreq) v = 1;
}

void CDX9GraphicsDevice::forgetRenderState(std::uint32_t state) {
    if (state >= kCachedRenderStates) return;
    m_renderStates[state] = kUnknownState;
    setStateBit(m_renderStateKnown, state, false);
}

void CDX9GraphicsDevice::forgetTextureStageState(std::uint32_t stage, std::uint32_t type) {
    if (stage >= kCachedStages || type >= kCachedStageTypes) return;
    m_stageStates[stage][type] = kUnknownState;
    // A stage has a single word of known bits, so type numbers must stay below 64.
    setStateBit(&m_stageStateKnown[stage], type, false);
}

void CDX9GraphicsDevice::setRenderStateCached(std::uint32_t state, std::uint32_t value) {
    const bool cached = state < kCachedRenderStates;
    if (cached && stateBit(m_renderStateKnown, state) && m_renderStates[state] == value) return;
    if (!m_device) return;
    // Pending work is flushed before the change, so that it still goes out under the old value.
    flushIfPending();
    m_device->SetRenderState(static_cast<d3d9::D3DRENDERSTATETYPE>(state), value);
    // States beyond the cached range reach the device on each call and are never recorded.
    if (!cached) return;
    m_renderStates[state] = value;
    setStateBit(m_renderStateKnown, state, true);
}

std::uint32_t CDX9GraphicsDevice::getCachedRenderState(std::uint32_t state) const {
    return state < kCachedRenderStates ? m_renderStates[state] : kUnknownState;
}

void CDX9GraphicsDevice::setTextureStageStateCached(std::uint32_t stage, std::uint32_t type,
                                                    std::uint32_t value) {
    const bool cached = stage < kCachedStages && type < kCachedStageTypes;
    if (cached && stateBit(&m_stageStateKnown[stage], type) && m_stageStates[stage][type] == value)
        return;
    if (!m_device) return;
    flushIfPending();
    m_device->SetTextureStageState(stage, static_cast<d3d9::D3DTEXTURESTAGESTATETYPE>(type), value);
    if (!cached) return;
    m_stageStates[stage][type] = value;
    setStateBit(&m_stageStateKnown[stage], type, true);
}

std::uint32_t CDX9GraphicsDevice::getCachedTextureStageState(std::uint32_t stage,
                                                             std::uint32_t type) const {
    if (stage >= kCachedStages || type >= kCachedStageTypes) return kUnknownState;
    return m_stageStates[stage][type];
}

void CDX9GraphicsDevice::setTransform(std::uint32_t kind, const float* matrix) {
    if (!m_device || matrix == nullptr) return;
    flushIfPending();
    d3d9::D3DMATRIX m;
    for (int r = 0; r < 4; ++r) {
        // Element 7 of the flat array is row 1, column 3.
        for (int c = 0; c < 4; ++c) m.m[r][c] = matrix[r * 4 + c];
    }
    m_device->SetTransform(static_cast<d3d9::D3DTRANSFORMSTATETYPE>(kind), &m);
}

void CDX9GraphicsDevice::setStreamSourceFreq(std::uint32_t stream, std::uint32_t value) {
    if (stream >= 16 || m_streamFreq[stream] == value || !m_device) return;
    flushIfPending();
    m_device->SetStreamSourceFreq(stream, value);
    m_streamFreq[stream] = value;
}

const S_DX9_GD_RECT* CDX9GraphicsDevice::getViewportRect() const {
    // The pointer leads into the surface itself, so it is good only while that surface lives.
    return m_mainSurface != nullptr ? &m_mainSurface->m_viewport : nullptr;
}

}  // namespace mgfx
