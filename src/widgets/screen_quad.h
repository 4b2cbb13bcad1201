// One alpha-blended quad over the screen through the device's immediate 2D batch, as the
// full-screen pictures and the colour filter draw. Drawing thread only, inside a scene.
#pragma once

#include <cstdint>

namespace mgfx {
class CDX9GraphicsDevice;
struct S_DX9_GD_TEXTURE;
}  // namespace mgfx

// The back buffer's size; 1280 x 720 without a device or display setting.
void screenBackBufferSize(const mgfx::CDX9GraphicsDevice* device, float& width, float& height);
// The size of colour target 0; the back buffer's when there is none.
void screenTargetSize(const mgfx::CDX9GraphicsDevice* device, float& width, float& height);

// Draws one quad (corners and texture coordinates left-top, right-top, left-bottom,
// right-bottom, in target pixels) of an ARGB colour: the texture modulated by the colour and
// its alpha, or without a texture the colour alone. Source alpha over inverse source alpha;
// the device's blend state is restored afterwards. False outside a scene or without a device.
bool drawBlendedQuad2D(mgfx::CDX9GraphicsDevice* device, const float corners[8], const float uvs[8],
                       std::uint32_t argb, const mgfx::S_DX9_GD_TEXTURE* texture);
