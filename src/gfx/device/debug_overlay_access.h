// What the debug overlay and its printer read of the device's caches (not part of the device's
// interface).
#pragma once

#include <cstdint>

#include "gfx/device/graphics_device.h"

namespace mgfx {

class CDebugTextPrinter;

struct DebugOverlayAccess {
    // The cached states the overlay changes, as it found them.
    struct Saved {
        std::uint8_t stencilEnable;
        std::uint8_t alphaTestEnable;
        std::uint32_t alphaFunc;
        std::uint32_t alphaRef;
        std::uint8_t alphaBlendEnable;
        std::uint32_t blend;
        std::uint8_t colorWriteRGB;
        std::uint8_t colorWriteAlpha;
        std::uint8_t scissorTestEnable;
        std::uint8_t overlayFlag;
        std::uint32_t depthBiasMode;
        std::uint32_t pixelMode;
        CDX9HLPixelShader* pixelShader;    // one reference held while saved
        CDX9HLVertexShader* vertexShader;  // one reference held while saved
    };

    static Saved save(const CDX9GraphicsDevice& d);
    // Restores through the caches and drops the saved references.
    static void restore(CDX9GraphicsDevice& d, Saved& saved);

    static void setOverlayFlag(CDX9GraphicsDevice& d, std::uint8_t value) {
        d.m_overlayFlag = value;
    }
    static float viewportMinDepth(const CDX9GraphicsDevice& d) { return d.m_viewportMinZ; }
    static std::uint32_t pixelMode(const CDX9GraphicsDevice& d) { return d.m_immPixelMode; }
    static CDX9HLPixelShader* pixelShader(const CDX9GraphicsDevice& d) {
        return d.m_immPixelShader;
    }
    static CHeadUpDisplay* headUpDisplay(const CDX9GraphicsDevice& d) { return d.m_hud; }
    static CDebugTextPrinter* printer(const CDX9GraphicsDevice& d) { return d.m_overlayPrinter; }
    static std::uint32_t level(const CDX9GraphicsDevice& d) { return d.m_overlayLevel; }
    static std::int64_t& lastTicks(CDX9GraphicsDevice& d) { return d.m_overlayLastTicks; }
};

}  // namespace mgfx
