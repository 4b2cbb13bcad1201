// The device states a technique saves before its passes and puts back after them.
#include "gfx/posteffect/posteffect_device_state.h"

namespace mgfx {

// Takes a snapshot of the device's cached blend, alpha-test, depth and scissor states and later
// writes back those that changed. Capture only reads the cache and restore compares against that
// same cache, so a state changed without updating the cache would be missed. The scissor rectangle
// is handled apart because it belongs to the surface bound as colour target 0.
SPostEffectDeviceState capturePostEffectDeviceState(const CDX9GraphicsDevice& device) {
    // Zeroed first, so hasScissor stays 0 when no colour target is bound.
    SPostEffectDeviceState s{};
    for (std::uint32_t i = 0; i < 4; ++i)
        s.alphaBlendEnable[i] = device.getCachedAlphaBlendEnable(i);
    s.blend = device.getCachedBlend();
    s.alphaTestEnable = device.getCachedAlphaTestEnable();
    s.alphaFunc = device.getCachedAlphaFunc();
    s.alphaRef = device.getCachedAlphaRef();
    s.zWriteEnable = device.getCachedZWriteEnable();
    s.zEnable = device.getCachedZEnable();
    s.depthFunc = device.getCachedDepthFunc();
    s.scissorTestEnable = device.getCachedScissorTestEnable();
    if (CDX9Surface* target = device.getColorTarget(0)) {
        s.scissor = target->m_scissor;
        s.hasScissor = 1;
    }
    return s;
}

void restorePostEffectDeviceState(CDX9GraphicsDevice& device, const SPostEffectDeviceState& s) {
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (device.getCachedAlphaBlendEnable(i) != s.alphaBlendEnable[i])
            setAlphaBlendEnableCached(&device, i, s.alphaBlendEnable[i] != 0);
    }
    if (device.getCachedBlend() != s.blend) device.setBlendMode(s.blend);
    if (device.getCachedAlphaTestEnable() != s.alphaTestEnable)
        device.setAlphaTestEnable(s.alphaTestEnable != 0);
    // Function and reference go out in one call, so a change in either sends both.
    if (device.getCachedAlphaFunc() != s.alphaFunc || device.getCachedAlphaRef() != s.alphaRef)
        device.setAlphaTest(s.alphaFunc, s.alphaRef);
    if (device.getCachedZWriteEnable() != s.zWriteEnable)
        device.setZWriteEnable(s.zWriteEnable != 0);
    if (device.getCachedZEnable() != s.zEnable) setZEnableCached(&device, s.zEnable != 0);
    if (device.getCachedDepthFunc() != s.depthFunc) device.setDepthFunc(s.depthFunc);
    if (device.getCachedScissorTestEnable() != s.scissorTestEnable)
        device.setScissorTestEnable(s.scissorTestEnable != 0);
    // The rectangle goes to whichever surface is target 0 now, without a comparison, so the
    // captured target has to be bound again before this call.
    if (s.hasScissor) {
        if (CDX9Surface* target = device.getColorTarget(0)) target->setScissor(s.scissor);
    }
}

}  // namespace mgfx
