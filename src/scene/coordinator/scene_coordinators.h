// The engine's scene coordinators: one class per drawing kind, each choosing the device states
// of its main pass (main partition) and second pass (second partition). A pass whose range is
// empty sets no state and draws nothing; a pass a kind does not use does nothing at all.
// Game thread only.
#pragma once

#include <cstdint>

#include "gfx/scene/coordinator.h"

namespace mgfx {
class CScene;
}

namespace vantor {

// What a model record's draw state points at; colour first.
struct S_VN_PRIMSET_DRAW_STATE {
    float color[4];
};

// The draw state every drawable shares: white.
const S_VN_PRIMSET_DRAW_STATE& defaultPrimSetDrawState();

// Device states of one pass. Depth test on, depth comparison less-or-equal and clockwise
// culling are common to every pass.
struct VNPassStates {
    bool zWrite;
    bool alphaTest;
    std::int32_t alphaRef;  // loaded with comparison greater; -1: alpha function left alone
    bool blend;
    std::int64_t blendWord;  // -1: blend word left alone
    bool resetBlend;         // afterwards back to add, source alpha / inverse source alpha
};

// The engine's two-pass draw over either entry type: draw is the main pass, then the second;
// each pass sets its kind's states (none: the pass does nothing) and draws its range.
template <class Base>
class VNSceneCoordinatorOf : public Base {
public:
    void draw(mgfx::CScene& scene) override;
    virtual void drawMainPass(mgfx::CScene& scene);
    virtual void drawSecondPass(mgfx::CScene& scene);

protected:
    VNSceneCoordinatorOf(const VNPassStates* main, const VNPassStates* second)
        : m_main(main), m_second(second) {}
    // Sets the states and draws the pass's range; nothing when the range is empty.
    void drawPass(mgfx::CScene& scene, const VNPassStates& states, bool second);

private:
    const VNPassStates* m_main;
    const VNPassStates* m_second;
};

extern template class VNSceneCoordinatorOf<mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>>;
extern template class VNSceneCoordinatorOf<
    mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry>>;

class VNSceneCoordinator
    : public VNSceneCoordinatorOf<mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry>> {
protected:
    using VNSceneCoordinatorOf::VNSceneCoordinatorOf;
};

class VNSceneCoordinatorLM
    : public VNSceneCoordinatorOf<mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry>> {
protected:
    using VNSceneCoordinatorOf::VNSceneCoordinatorOf;
};

class VNSceneCoordinatorNormal : public VNSceneCoordinator {
public:
    VNSceneCoordinatorNormal();
    bool flag = true;  // cleared for the shadow coordinator; nothing reads it
};

// clang-format off
class VNSceneCoordinatorOpaque : public VNSceneCoordinator { public: VNSceneCoordinatorOpaque(); };
class VNSceneCoordinatorAlphaTest : public VNSceneCoordinator { public: VNSceneCoordinatorAlphaTest(); };
class VNSceneCoordinatorTransparent : public VNSceneCoordinator { public: VNSceneCoordinatorTransparent(); };
class VNSceneCoordinatorAlphaAdd : public VNSceneCoordinator { public: VNSceneCoordinatorAlphaAdd(); };
class VNSceneCoordinatorAlphaSub : public VNSceneCoordinator { public: VNSceneCoordinatorAlphaSub(); };
class VNSceneCoordinatorOpaqueLM : public VNSceneCoordinatorLM { public: VNSceneCoordinatorOpaqueLM(); };
class VNSceneCoordinatorAlphaTestLM : public VNSceneCoordinatorLM { public: VNSceneCoordinatorAlphaTestLM(); };
class VNSceneCoordinatorTransparentLM : public VNSceneCoordinatorLM { public: VNSceneCoordinatorTransparentLM(); };
class VNSceneCoordinatorAlphaAddLM : public VNSceneCoordinatorLM { public: VNSceneCoordinatorAlphaAddLM(); };
class VNSceneCoordinatorAlphaSubLM : public VNSceneCoordinatorLM { public: VNSceneCoordinatorAlphaSubLM(); };
// clang-format on

}  // namespace vantor
