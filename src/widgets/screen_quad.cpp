// The blended screen quad of the immediate 2D batch.
#include "widgets/screen_quad.h"

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"

namespace {

// Supplies the pixel size of the screen or the current target and draws a blended quad in it. Both
// size functions write a usable default first and replace it only with a complete, positive size.
// The draw brackets its work with begin2D() and end2D() and puts the blend state back at the end.
constexpr float kScreenDefaultWidth = 1280.0f;
constexpr float kScreenDefaultHeight = 720.0f;
// Source alpha over inverse source alpha, for colour and alpha.
constexpr std::uint32_t kScreenAlphaBlend = 0x554400;
// The immediate batch's pixel modes: the vertex colour alone, and texture colour and alpha
// multiplied by the vertex's.
constexpr std::uint32_t kScreenDiffuseOnly = 0;
constexpr std::uint32_t kScreenModulateAlpha = 3;

}  // namespace

void screenBackBufferSize(const mgfx::CDX9GraphicsDevice* device, float& width, float& height) {
    width = kScreenDefaultWidth;
    height = kScreenDefaultHeight;
    if (device == nullptr) return;
    const mgfx::S_DX9_GD_DISPLAY_SETTING& display = device->getDisplaySetting();
    // Width and height are taken together or not at all: 1920 x 0 keeps 1280 x 720.
    if (display.width > 0 && display.height > 0) {
        width = static_cast<float>(display.width);
        height = static_cast<float>(display.height);
    }
}

void screenTargetSize(const mgfx::CDX9GraphicsDevice* device, float& width, float& height) {
    // Filled first, so that a missing or empty target leaves the back buffer's size.
    screenBackBufferSize(device, width, height);
    if (device == nullptr) return;
    if (const mgfx::CDX9Surface* target = device->getColorTarget(0)) {
        if (target->m_width > 0 && target->m_height > 0) {
            width = static_cast<float>(target->m_width);
            height = static_cast<float>(target->m_height);
        }
    }
}

bool drawBlendedQuad2D(mgfx::CDX9GraphicsDevice* device, const float corners[8], const float uvs[8],
                       std::uint32_t argb, const mgfx::S_DX9_GD_TEXTURE* texture) {
    // Leaves before any state is changed, so there is nothing to restore and no batch to end.
    if (device == nullptr || !device->begin2D()) return false;
    // Read before the two setters below, which would replace the values to be restored.
    const std::uint32_t savedBlend = device->getCachedBlend();
    const bool savedBlendOn = device->getCachedAlphaBlendEnable(0) != 0;
    device->setBlendMode(kScreenAlphaBlend);
    mgfx::setAlphaBlendEnableCached(device, 0, true);
    if (texture != nullptr) {
        device->setImmediatePixelMode(kScreenModulateAlpha, nullptr);
        device->setTextureStage(0, texture);
    } else {
        device->setImmediatePixelMode(kScreenDiffuseOnly, nullptr);
    }
    device->drawQuad2D(corners, uvs, argb, 0.0f);
    device->end2D();
    // Restored only after end2D(), so the quad's blending stays in force for the whole batch.
    mgfx::setAlphaBlendEnableCached(device, 0, savedBlendOn);
    device->setBlendMode(savedBlend);
    return true;
}
