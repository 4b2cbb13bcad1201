// The recipe-idea progress notice: slides in when the current goal's progress grew by more than
// two points since last shown, fills its gauge from the old to the new percentage, holds two
// seconds and slides out. Made by the HUD manager on the node "progress_notice" of its second
// layout. It starts only while the plain field state is on top and, once started, runs to its
// end; the layout's animation shows and hides the node. Game thread only.
#pragma once

#include <cstdint>

#include "camera/camera/util_move.h"
#include "field/hud/fm_advertise.h"

template <class T>
class UtilMode;
class UIGauge;
namespace vantor {
class UIText;
class UIAnimCtrl;
}  // namespace vantor
namespace mgfx {
class IMemoryAllocator;
}

class FMProgressNotice : public FMAdvertise {
public:
    // The sequencer's steps, in registration order.
    enum Step : std::int32_t { kIdle, kSlideIn, kFill, kHold, kSlideOut };
    static constexpr float kHoldSeconds = 2.0f;

    FMProgressNotice(vantor::UIDataBase* layout, vantor::UINode* root);
    ~FMProgressNotice() override;

    void update(float dt);

    // The step running; kIdle without a sequencer.
    std::int32_t step() const;
    const UtilMove<float>& fill() const { return m_fill; }
    // The gauge's value (0 without a gauge).
    float gaugeValue() const;

private:
    struct HoldTimer {
        float elapsed = 0.0f;
        float duration = kHoldSeconds;
        bool done = false;
    };

    void changeStep(std::int32_t id);
    // The goal's name and the fill from the stored to the current percentage.
    void refresh();
    void applyFill();
    void playSlide(bool out);
    bool slideFinished() const;

    std::int32_t updateIdle(float dt);
    void enterSlideIn();
    std::int32_t updateSlideIn(float dt);
    std::int32_t updateFill(float dt);
    void enterHold();
    std::int32_t updateHold(float dt);
    void enterSlideOut();
    std::int32_t updateSlideOut(float dt);

    vantor::UINode* m_root = nullptr;
    vantor::UIText* m_nameText = nullptr;
    vantor::UIAnimCtrl* m_slideAnim = nullptr;
    UIGauge* m_gauge = nullptr;
    mgfx::IMemoryAllocator* m_gaugeHeap = nullptr;
    UtilMove<float> m_fill{};
    HoldTimer m_hold{};
    UtilMode<FMProgressNotice>* m_steps = nullptr;
    mgfx::IMemoryAllocator* m_stepsHeap = nullptr;
};
