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

class VNSceneCoordinator : public mgfx::CSceneCoordinatorTemplate<mgfx::SPrimSetEntry> {
public:
    void draw(mgfx::CScene& scene) override;
    virtual void drawMainPass(mgfx::CScene& scene) = 0;
    virtual void drawSecondPass(mgfx::CScene& scene) = 0;

protected:
    // Sets the states and draws the pass's range; nothing when the range is empty.
    void drawPass(mgfx::CScene& scene, const VNPassStates& states, bool second);
};

class VNSceneCoordinatorLM : public mgfx::CSceneCoordinatorLightMap<mgfx::SLightMapPrimSetEntry> {
public:
    void draw(mgfx::CScene& scene) override;
    virtual void drawMainPass(mgfx::CScene& scene) = 0;
    virtual void drawSecondPass(mgfx::CScene& scene) = 0;

protected:
    void drawPass(mgfx::CScene& scene, const VNPassStates& states, bool second);
};

class VNSceneCoordinatorNormal : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
    bool flag = true;  // cleared for the shadow coordinator; nothing reads it
};

class VNSceneCoordinatorOpaque : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaTest : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorTransparent : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaAdd : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaSub : public VNSceneCoordinator {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorOpaqueLM : public VNSceneCoordinatorLM {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaTestLM : public VNSceneCoordinatorLM {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorTransparentLM : public VNSceneCoordinatorLM {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaAddLM : public VNSceneCoordinatorLM {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

class VNSceneCoordinatorAlphaSubLM : public VNSceneCoordinatorLM {
public:
    void drawMainPass(mgfx::CScene& scene) override;
    void drawSecondPass(mgfx::CScene& scene) override;
};

}  // namespace vantor
