// The engine's scene coordinators: the device states of each kind's two passes.
#include "scene/coordinator/scene_coordinators.h"

#include "gfx/device/graphics_device.h"
#include "gfx/scene/scene.h"

namespace vantor {

namespace {

constexpr std::uint32_t kCoordLessEqual = 3;  // comparison-table indices
constexpr std::uint32_t kCoordGreater = 4;
constexpr std::uint32_t kCoordCullClockwise = 2;
constexpr std::int64_t kCoordBlendAlpha = 0x554400;     // add, src alpha / inv src alpha
constexpr std::int64_t kCoordBlendAdd = 0x114400;       // add, src alpha / one
constexpr std::int64_t kCoordBlendSubtract = 0x114422;  // reverse subtract, src alpha / one

// {zWrite, alphaTest, alphaRef, blend, blendWord, resetBlend}
constexpr VNPassStates kCoordNormalMain{true, true, 50, false, kCoordBlendAlpha, false};
constexpr VNPassStates kCoordNormalSecond{false, false, -1, true, kCoordBlendAlpha, false};
constexpr VNPassStates kCoordOpaqueMain{true, false, 50, false, -1, false};
constexpr VNPassStates kCoordAlphaTestMain{true, true, 200, false, -1, false};
constexpr VNPassStates kCoordAlphaTestLMMain{true, true, 50, false, -1, false};
constexpr VNPassStates kCoordTransparentMain{true, false, 200, false, -1, false};
constexpr VNPassStates kCoordAlphaAdd{false, false, -1, true, kCoordBlendAdd, false};
constexpr VNPassStates kCoordAlphaSub{false, false, -1, true, kCoordBlendSubtract, true};

const S_VN_PRIMSET_DRAW_STATE kCoordDefaultDrawState{{1.0f, 1.0f, 1.0f, 1.0f}};

void coordApplyStates(mgfx::CDX9GraphicsDevice* device, const VNPassStates& s) {
    mgfx::setZEnableCached(device, true);  // the device skips it without a depth surface
    device->setDepthFunc(kCoordLessEqual);
    device->setCullMode(kCoordCullClockwise);
    device->setZWriteEnable(s.zWrite);
    device->setAlphaTestEnable(s.alphaTest);
    if (s.alphaRef >= 0)
        device->setAlphaTest(kCoordGreater, static_cast<std::uint32_t>(s.alphaRef));
    mgfx::setAlphaBlendEnableCached(device, 0, s.blend);
    if (s.blendWord >= 0) device->setBlendMode(static_cast<std::uint32_t>(s.blendWord));
}

}  // namespace

const S_VN_PRIMSET_DRAW_STATE& defaultPrimSetDrawState() { return kCoordDefaultDrawState; }

void VNSceneCoordinator::draw(mgfx::CScene& scene) {
    drawMainPass(scene);
    drawSecondPass(scene);
}

void VNSceneCoordinator::drawPass(mgfx::CScene& scene, const VNPassStates& states, bool second) {
    const Range range = second ? secondRange() : mainRange();
    mgfx::CDX9GraphicsDevice* device = scene.device();
    if (range.count == 0 || device == nullptr) return;
    coordApplyStates(device, states);
    drawRange(scene, range.first, range.count, second ? 1 : 0);
    if (states.resetBlend) device->setBlendMode(static_cast<std::uint32_t>(kCoordBlendAlpha));
}

void VNSceneCoordinatorLM::draw(mgfx::CScene& scene) {
    drawMainPass(scene);
    drawSecondPass(scene);
}

void VNSceneCoordinatorLM::drawPass(mgfx::CScene& scene, const VNPassStates& states, bool second) {
    const Range range = second ? secondRange() : mainRange();
    mgfx::CDX9GraphicsDevice* device = scene.device();
    if (range.count == 0 || device == nullptr) return;
    coordApplyStates(device, states);
    drawRange(scene, range.first, range.count, second ? 1 : 0);
    if (states.resetBlend) device->setBlendMode(static_cast<std::uint32_t>(kCoordBlendAlpha));
}

void VNSceneCoordinatorNormal::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalMain, false);
}
void VNSceneCoordinatorNormal::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorOpaque::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordOpaqueMain, false);
}
void VNSceneCoordinatorOpaque::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorAlphaTest::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaTestMain, false);
}
void VNSceneCoordinatorAlphaTest::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorTransparent::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordTransparentMain, false);
}
void VNSceneCoordinatorTransparent::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorAlphaAdd::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaAdd, false);
}
void VNSceneCoordinatorAlphaAdd::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaAdd, true);
}

// The main pass draws the main partition, as every other kind does.
void VNSceneCoordinatorAlphaSub::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaSub, false);
}
void VNSceneCoordinatorAlphaSub::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaSub, true);
}

void VNSceneCoordinatorOpaqueLM::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordOpaqueMain, false);
}
void VNSceneCoordinatorOpaqueLM::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorAlphaTestLM::drawMainPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaTestLMMain, false);
}
void VNSceneCoordinatorAlphaTestLM::drawSecondPass(mgfx::CScene&) {}

void VNSceneCoordinatorTransparentLM::drawMainPass(mgfx::CScene&) {}
void VNSceneCoordinatorTransparentLM::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordNormalSecond, true);
}

void VNSceneCoordinatorAlphaAddLM::drawMainPass(mgfx::CScene&) {}
void VNSceneCoordinatorAlphaAddLM::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaAdd, true);
}

void VNSceneCoordinatorAlphaSubLM::drawMainPass(mgfx::CScene&) {}
void VNSceneCoordinatorAlphaSubLM::drawSecondPass(mgfx::CScene& s) {
    drawPass(s, kCoordAlphaSub, true);
}

}  // namespace vantor
