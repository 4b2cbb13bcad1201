// The layout database's drawing: camera and 2D states, the tree-order and depth-sorted renders,
// and the device states of the mask passes.
#include "gfx/device/graphics_device.h"
#include "scene/prim2d/prim2d.h"
#include "ui/database/ui_database.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace {

// Comparison-table indices and codes of the device's cached setters.
constexpr std::uint32_t kUIDbCmpLessEqual = 3;
// Table indices sit one below the Direct3D 9 comparison values: index 7 reaches the device as 8
// (always) and index 6 as 7 (greater or equal).
constexpr std::uint32_t kUIDbCmpGreater = 4;
constexpr std::uint32_t kUIDbCmpGreaterEqual = 6;
constexpr std::uint32_t kUIDbCmpAlways = 7;
constexpr std::uint32_t kUIDbStencilKeep = 0;
constexpr std::uint32_t kUIDbFillSolid = 3;
constexpr std::uint32_t kUIDbCullNone = 1;

bool uiDbGraphicsReady() { return mgfx::CShaderStateManager::instance() != nullptr; }

}  // namespace

// Hands the manager the address of m_view, which in turn points at m_camera. Both are members, so
// the pointers still hold after this call returns, while the tree draws.
void UIDataBase::applyCamera(mgfx::CDX9GraphicsDevice* device) {
    mgfx::CShaderStateManager* states = mgfx::CShaderStateManager::instance();
    if (states == nullptr) return;
    m_view = mgfx::SViewRecord{};
    m_view.camera = &m_camera;
    states->requestRebind();
    states->setView(&m_view);
    if (device == nullptr) device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    device->setFillMode(kUIDbFillSolid);
    device->setCullMode(kUIDbCullNone);
    // Passes only alpha above 1, so a pixel with alpha 1 is dropped here, while setupRenderStates
    // lets it through.
    device->setAlphaTest(kUIDbCmpGreater, 1);
    device->setAlphaTestEnable(true);
    device->setDepthFunc(kUIDbCmpLessEqual);
    mgfx::setAlphaBlendEnableCached(device, 0, true);
    // One flag drives both depth test and depth write. It is the value last stored by render,
    // since renderDepthSorted does not set it.
    mgfx::setZEnableCached(device, m_depthEnabled);
    device->setZWriteEnable(m_depthEnabled);
}

void UIDataBase::render(bool depthEnabled) {
    if (m_root == nullptr) return;
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    // Must be stored before renderWith, because applyCamera reads it to set the depth states for
    // the draw.
    m_depthEnabled = depthEnabled;
    // Saved from the device's cache before the first depth change below, otherwise the restore
    // would bring back this method's own values.
    m_savedZEnable = device->getCachedZEnable();
    m_savedZWriteEnable = device->getCachedZWriteEnable();
    device->setColorWriteEnable(0, true, false);
    mgfx::setZEnableCached(device, false);
    device->setZWriteEnable(false);

    UINormalRenderer renderer(device);
    renderWith(&renderer);

    mgfx::setZEnableCached(device, m_savedZEnable != 0);
    device->setZWriteEnable(m_savedZWriteEnable != 0);
    // Opens all channels whatever the mask was on entry; unlike the depth states, the colour mask
    // is not saved.
    device->setColorWriteEnable(0, true, true);
}

void UIDataBase::renderWith(UIRendererBase* renderer) {
    if (!uiDbGraphicsReady() || renderer == nullptr) return;
    // The camera goes in before the root check, so a database without a tree still sets the view
    // and the 2D states.
    applyCamera(renderer->device);
    if (m_root == nullptr) return;
    if (!m_transformsValid) updateTreeTransforms();
    // The next render recomputes unless updateTransforms runs first.
    m_transformsValid = false;
    UIRendererTraverser traverser(renderer, this);
    m_root->traverse(&traverser);
}

void UIDataBase::renderDepthSorted() {
    if (m_root == nullptr || !uiDbGraphicsReady()) return;
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    m_savedZEnable = device->getCachedZEnable();
    m_savedZWriteEnable = device->getCachedZWriteEnable();
    UIDepthSortRenderer renderer(device);
    renderWith(&renderer);
    // Flushed before the depth states are restored, so anything the renderer still holds is drawn
    // under the states the camera set.
    renderer.flush();
    mgfx::setZEnableCached(device, m_savedZEnable != 0);
    device->setZWriteEnable(m_savedZWriteEnable != 0);
}

void UIDataBase::setupRenderStates() {
    mgfx::CDX9GraphicsDevice* device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    device->setStencilEnable(false);
    device->setStencilWriteMask(0xFFFFFFFFu);
    // Always passing with keep for all three outcomes leaves the stencil contents as they are.
    device->setStencilFunc(kUIDbCmpAlways, 0, 0xFFFFFFFFu);
    device->setStencilOps(kUIDbStencilKeep, kUIDbStencilKeep, kUIDbStencilKeep);
    device->setColorWriteEnable(0, true, false);
    device->setAlphaTest(kUIDbCmpGreaterEqual, 1);
    device->setAlphaTestEnable(true);
}

void UIDataBase::fillAlpha(mgfx::CDX9GraphicsDevice* device) {
    if (device == nullptr) device = mgfx::CDX9GraphicsDevice::instance();
    if (device == nullptr) return;
    // Colour off and alpha on, so the sprite changes only the target's alpha and the picture
    // stays.
    device->setColorWriteEnable(0, false, true);
    if (m_fullScreenSprite != nullptr) {
        // Blend word 0 (zero, zero) writes alpha 0 everywhere, on every fill.
        m_fullScreenSprite->setBlendMode(0);
        m_fullScreenSprite->draw(device);
    }
    device->setColorWriteEnable(0, true, true);
}

}  // namespace vantor
