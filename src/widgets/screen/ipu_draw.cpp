// The full-screen picture's draw: its quad through engine shader 52 or 53, seen by its own
// camera, with depth test and write off.
#include "app/framework/locks.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "widgets/screen/ipu.h"

namespace {

// The byte step between vertices in the stream. It comes from the vertex type itself, so a change
// to Ipu::Vertex carries through to draw().
constexpr std::uint32_t kIpuStride = sizeof(Ipu::Vertex);
constexpr std::uint32_t kIpuTriangleStrip = 4;
constexpr float kIpuIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The size passed with the palette pointer: 6144 bytes. One 3x4 float matrix takes 12 x 4 = 48 of
// them, and only the first is written here.
constexpr std::int32_t kIpuPaletteBytes = 128 * 48;

// Matrix slot 0 of the transform block (the world matrix) := the identity.
void ipuIdentityWorld(mgfx::CShaderStateManager* manager) {
    if (manager == nullptr) return;
    float* palette = manager->paletteStorage();
    // Without a transform block the identity is still written to the palette; only the binding and
    // the dirty mark are skipped.
    if (mgfx::CShaderParameterBlock* block =
            manager->block(mgfx::CShaderStateManager::BLOCK_TRANSFORM)) {
        block->setDataPointer(mgfx::CShaderStateManager::T_L2W, palette, kIpuPaletteBytes);
        mgfx::markShaderConstantsDirty(block, mgfx::CShaderStateManager::T_L2W, 0, 3);
    }
    mgfx::storeMatrix3x4Transposed(palette, 0, kIpuIdentity);
}

}  // namespace

bool Ipu::draw() {
    if (!m_shown) return false;
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    // Direct3D 9 accepts draw calls only between BeginScene and EndScene, so nothing is touched
    // outside a scene.
    if (device == nullptr || !device->isInScene()) return false;
    mgfx::CShader* shader = pictureShader();
    if (shader == nullptr || m_drawTexture == nullptr || m_stream == nullptr ||
        m_declaration == nullptr)
        return false;

    setAlphaRate(m_opacity.current);
    // A shader without a state manager of its own falls back to the shared instance, and the view
    // and world matrices then go there.
    mgfx::CShaderStateManager* manager = shader->stateManager();
    if (manager == nullptr) manager = mgfx::CShaderStateManager::instance();
    if (manager != nullptr) manager->setView(m_view);

    // Both states are read before they are changed, because the end of the function puts these
    // values back for whatever draws next.
    const bool zEnable = device->getCachedZEnable() != 0;
    const bool zWrite = device->getCachedZWriteEnable() != 0;
    mgfx::setZEnableCached(device, false);
    device->setZWriteEnable(false);

    if (shader->activate()) {
        const std::uint32_t passes = shader->getTechniqueCount();
        for (std::uint32_t pass = 0; pass < passes; ++pass) {
            shader->setTechnique(static_cast<std::int32_t>(pass));
            // The world matrix is written again in each pass, after the technique is chosen and
            // before commit().
            ipuIdentityWorld(manager);
            shader->commit();
            device->setTextureStage(0, m_drawTexture);
            device->setVertexDeclaration(m_declaration);
            device->setVertexStream(0, m_stream, kIpuStride, 0);
            device->drawPrimitive(kIpuTriangleStrip, 0, 4);
            shader->clearTechnique();
        }
        // Pairs with a successful activate(), so it stays inside the branch, whereas the depth
        // states are restored on either path.
        shader->endItem();
    }

    mgfx::setZEnableCached(device, zEnable);
    device->setZWriteEnable(zWrite);
    return true;
}
