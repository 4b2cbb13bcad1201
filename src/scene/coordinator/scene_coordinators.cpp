// The engine's scene coordinators: the device states of each kind's two passes.
#include "scene/coordinator/scene_coordinators.h"

#include "gfx/device/graphics_device.h"
#include "gfx/scene/scene.h"

namespace vantor {

namespace {

// Sends the device states of a pass and then draws that pass's partition. A kind's constructor
// picks up to two entries from the constant table; draw runs the main pass and then the second,
// and drawPass finds the range, applies the entry and draws. The kinds keep pointers to the
// entries, so these need static storage. Apart from the blend word of the subtracting entry, a
// pass leaves its states set on the device.
constexpr std::uint32_t kCoordLessEqual = 3;  // comparison-table indices
constexpr std::uint32_t kCoordGreater = 4;
constexpr std::uint32_t kCoordCullClockwise = 2;
// Blend words are held in 64 bits so that -1 can mean "leave alone" without colliding with a
// 32-bit word.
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
// The result is destination minus source times source alpha: 0.8 under a source of 0.5 with alpha
// 0.4 gives 0.6. This entry alone resets, so the subtract operation does not stay behind for later
// draws.
constexpr VNPassStates kCoordAlphaSub{false, false, -1, true, kCoordBlendSubtract, true};

const S_VN_PRIMSET_DRAW_STATE kCoordDefaultDrawState{{1.0f, 1.0f, 1.0f, 1.0f}};

void coordApplyStates(mgfx::CDX9GraphicsDevice* device, const VNPassStates& s) {
    mgfx::setZEnableCached(device, true);  // the device skips it without a depth surface
    device->setDepthFunc(kCoordLessEqual);
    device->setCullMode(kCoordCullClockwise);
    device->setZWriteEnable(s.zWrite);
    device->setAlphaTestEnable(s.alphaTest);
    // Alpha must exceed the reference: with 50, a pixel of 50 is dropped and 51 kept. The
    // reference is loaded even when the entry turns the test off, as the opaque one does.
    if (s.alphaRef >= 0)
        device->setAlphaTest(kCoordGreater, static_cast<std::uint32_t>(s.alphaRef));
    mgfx::setAlphaBlendEnableCached(device, 0, s.blend);
    if (s.blendWord >= 0) device->setBlendMode(static_cast<std::uint32_t>(s.blendWord));
}

}  // namespace

const S_VN_PRIMSET_DRAW_STATE& defaultPrimSetDrawState() { return kCoordDefaultDrawState; }

template <class Base>
void VNSceneCoordinatorOf<Base>::draw(mgfx::CScene& scene) {
    // The second-pass entries write no depth, so the main pass has to fill the depth buffer before
    // they are tested against it.
    drawMainPass(scene);
    drawSecondPass(scene);
}

template <class Base>
void VNSceneCoordinatorOf<Base>::drawMainPass(mgfx::CScene& scene) {
    if (m_main) drawPass(scene, *m_main, false);
}

template <class Base>
void VNSceneCoordinatorOf<Base>::drawSecondPass(mgfx::CScene& scene) {
    if (m_second) drawPass(scene, *m_second, true);
}

template <class Base>
void VNSceneCoordinatorOf<Base>::drawPass(mgfx::CScene& scene, const VNPassStates& states,
                                          bool second) {
    const typename Base::Range range = second ? this->secondRange() : this->mainRange();
    mgfx::CDX9GraphicsDevice* device = scene.device();
    // Checked before any state is sent, so a skipped pass leaves the device as it was, blend word
    // included.
    if (range.count == 0 || device == nullptr) return;
    coordApplyStates(device, states);
    this->drawRange(scene, range.first, range.count, second ? 1 : 0);
    if (states.resetBlend) device->setBlendMode(static_cast<std::uint32_t>(kCoordBlendAlpha));
}

// The template bodies exist only here, so a new entry type needs its instantiation here and the
// matching extern declaration in the header.
template class VNSceneCoordinatorOf<mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>>;
template class VNSceneCoordinatorOf<mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry>>;

// Each kind's states: main pass, second pass (null: unused). The AlphaSub main pass draws the
// main partition, as every other kind does.
VNSceneCoordinatorNormal::VNSceneCoordinatorNormal()
    : VNSceneCoordinator(&kCoordNormalMain, &kCoordNormalSecond) {}
VNSceneCoordinatorOpaque::VNSceneCoordinatorOpaque()
    : VNSceneCoordinator(&kCoordOpaqueMain, &kCoordNormalSecond) {}
VNSceneCoordinatorAlphaTest::VNSceneCoordinatorAlphaTest()
    : VNSceneCoordinator(&kCoordAlphaTestMain, &kCoordNormalSecond) {}
VNSceneCoordinatorTransparent::VNSceneCoordinatorTransparent()
    : VNSceneCoordinator(&kCoordTransparentMain, &kCoordNormalSecond) {}
VNSceneCoordinatorAlphaAdd::VNSceneCoordinatorAlphaAdd()
    : VNSceneCoordinator(&kCoordAlphaAdd, &kCoordAlphaAdd) {}
VNSceneCoordinatorAlphaSub::VNSceneCoordinatorAlphaSub()
    : VNSceneCoordinator(&kCoordAlphaSub, &kCoordAlphaSub) {}
VNSceneCoordinatorOpaqueLM::VNSceneCoordinatorOpaqueLM()
    : VNSceneCoordinatorLM(&kCoordOpaqueMain, &kCoordNormalSecond) {}
VNSceneCoordinatorAlphaTestLM::VNSceneCoordinatorAlphaTestLM()
    : VNSceneCoordinatorLM(&kCoordAlphaTestLMMain, nullptr) {}
// With no main entry, nothing in this kind's main partition is drawn; the two light-mapped kinds
// below do the same.
VNSceneCoordinatorTransparentLM::VNSceneCoordinatorTransparentLM()
    : VNSceneCoordinatorLM(nullptr, &kCoordNormalSecond) {}
VNSceneCoordinatorAlphaAddLM::VNSceneCoordinatorAlphaAddLM()
    : VNSceneCoordinatorLM(nullptr, &kCoordAlphaAdd) {}
VNSceneCoordinatorAlphaSubLM::VNSceneCoordinatorAlphaSubLM()
    : VNSceneCoordinatorLM(nullptr, &kCoordAlphaSub) {}

}  // namespace vantor
