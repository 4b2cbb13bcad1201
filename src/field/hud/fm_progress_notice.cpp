// The progress notice's steps over the goal services.
#include "field/hud/fm_progress_notice.h"

#include <cmath>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/modes/core/util_mode.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "mix/recipeidea/goal_progress.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "widgets/items/ui_gauge.h"

// Shows a goal's rise as a notice that slides in, fills its gauge, stays a while and slides out.
// The work is split into five steps run by update: a step's enter function prepares it, and its
// update function watches for the end and calls changeStep. The goal services supply the name and
// the old and new values, read once on sliding in. m_fill carries the gauge value between steps,
// and one animation serves both slides. Missing layout nodes or a failed allocation only take away
// the part that needs them.
FMProgressNotice::FMProgressNotice(vantor::UIDataBase* layout, vantor::UINode* root)
    : FMAdvertise(layout), m_root(root) {
    if (m_root != nullptr) {
        m_nameText = vantor::UINode::findText(m_root, "name");
        vantor::UINode* anim = m_root->findNode("get_in_notice", vantor::UI_KIND_ANIM_CTRL);
        m_slideAnim = anim != nullptr ? anim->asAnimCtrl() : nullptr;
    }
    m_gauge = vantor::defaultHeapNew<UIGauge>(m_gaugeHeap);
    if (m_gauge != nullptr) {
        vantor::UINode* bar =
            m_root != nullptr ? m_root->findNode("gauge_main", vantor::UI_KIND_IMAGE) : nullptr;
        m_gauge->attach(bar != nullptr ? bar->asImage() : nullptr);
        m_gauge->setRange(0.0f, 0.0f, 100.0f);
    }
    m_fill.set(0.0f);
    m_hold = HoldTimer{};
    m_steps = vantor::defaultHeapNew<UtilMode<FMProgressNotice>>(m_stepsHeap, this);
    if (m_steps == nullptr) return;
    // addStep takes no id, so the order of these calls is what ties each step to its constant. A
    // new step has to be added at the place of its id.
    m_steps->addStep(nullptr, &FMProgressNotice::updateIdle, nullptr);
    m_steps->addStep(&FMProgressNotice::enterSlideIn, &FMProgressNotice::updateSlideIn, nullptr);
    m_steps->addStep(nullptr, &FMProgressNotice::updateFill, nullptr);
    m_steps->addStep(&FMProgressNotice::enterHold, &FMProgressNotice::updateHold, nullptr);
    m_steps->addStep(&FMProgressNotice::enterSlideOut, &FMProgressNotice::updateSlideOut, nullptr);
    // Goes to the step runner directly, so this first change writes no trace line.
    m_steps->changeStep(kIdle);
}

FMProgressNotice::~FMProgressNotice() {
    // Each object is given back to the heap that was noted when it was made.
    vantor::defaultHeapDestroy(m_gauge, m_gaugeHeap);
    vantor::defaultHeapDestroy(m_steps, m_stepsHeap);
}

void FMProgressNotice::update(float dt) {
    if (m_steps != nullptr) m_steps->run(dt);
}

std::int32_t FMProgressNotice::step() const {
    // Idle is also the answer when the steps could not be made, so a caller cannot tell the two
    // apart.
    if (m_steps == nullptr || m_steps->pending.empty()) return kIdle;
    return m_steps->pending.back().id;
}

float FMProgressNotice::gaugeValue() const { return m_gauge != nullptr ? m_gauge->value() : 0.0f; }

// Every step change after the first is a trace line.
void FMProgressNotice::changeStep(std::int32_t id) {
    if (m_steps == nullptr) return;
    m_steps->changeStep(id);
    switch (id) {
        case kSlideIn: {
            const GoalNotice notice = getGoalNotice();
            fieldTrace("field notice slide in " + std::to_string(notice.from) + " " +
                       std::to_string(notice.to));
            break;
        }
        case kFill:
            fieldTrace("field notice fill");
            break;
        case kHold:
            fieldTrace("field notice hold");
            break;
        case kSlideOut:
            fieldTrace("field notice slide out");
            break;
        default:
            fieldTrace("field notice idle");
            break;
    }
}

// Loads the notice into the text and the fill, and sets the gauge to its starting value before the
// slide begins.
void FMProgressNotice::refresh() {
    const GoalNotice notice = getGoalNotice();
    if (m_nameText != nullptr) m_nameText->setText(notice.name.c_str());
    const float from = static_cast<float>(notice.from);
    const float to = static_cast<float>(notice.to);
    m_fill.start = from;
    m_fill.current = from;
    m_fill.target = to;
    // Ten points a second, whole seconds only: a rise below ten fills at once.
    m_fill.remaining = std::trunc(static_cast<float>(notice.to - notice.from) * 0.1f);
    // From 40 to 47 gives 0.7, cut to 0, so the gauge starts at 47. A fall in value also ends
    // here, as its time is not above 0.
    if (!(m_fill.remaining > 0.0f)) m_fill.current = to;
    applyFill();
}

void FMProgressNotice::applyFill() {
    if (m_gauge != nullptr) m_gauge->setValue(m_fill.current);
}

void FMProgressNotice::playSlide(bool out) {
    // A call while the animation still runs is dropped and not queued, and the running direction
    // stays.
    if (m_slideAnim == nullptr || m_slideAnim->isPlaying()) return;
    m_slideAnim->reverse = out;
    m_slideAnim->rewind();
    m_slideAnim->play(true);
}

// The animation came to its end at least once since it was played; no animation counts as done.
bool FMProgressNotice::slideFinished() const {
    // Without an animation both slides end on their first update, so the notice still goes through
    // its fill and hold.
    return m_slideAnim == nullptr || m_slideAnim->loopCount > 0;
}

std::int32_t FMProgressNotice::updateIdle(float /*dt*/) {
    const FMStateCore* states = FMStateCore::instance();
    // The only place that asks for new progress: a rise during a running notice is picked up once
    // the steps are back at idle, and only in the normal field state.
    if (states != nullptr && states->getCurrentStateType() == FMStateCore::kTypeNormal &&
        hasGoalProgressed())
        changeStep(kSlideIn);
    return 0;
}

void FMProgressNotice::enterSlideIn() {
    // Read before the progress is stored, so the gauge gets the values that set off this notice.
    refresh();
    storeGoalProgress();
    playSlide(false);
}

std::int32_t FMProgressNotice::updateSlideIn(float /*dt*/) {
    if (slideFinished()) changeStep(kFill);
    return 0;
}

std::int32_t FMProgressNotice::updateFill(float dt) {
    // The gauge is set before the end is tested, so the last value is displayed too. A fill of
    // zero seconds moves on to the hold at the first update.
    m_fill.update(dt);
    applyFill();
    if (!(m_fill.remaining > 0.0f)) changeStep(kHold);
    return 0;
}

void FMProgressNotice::enterHold() {
    // The timer is reused by each notice, so it starts over here; its duration is kept.
    m_hold.elapsed = 0.0f;
    m_hold.done = false;
}

std::int32_t FMProgressNotice::updateHold(float dt) {
    m_hold.elapsed += dt;
    // One long frame can end the hold in a single call; the elapsed time is then cut back to the
    // duration.
    if (m_hold.elapsed >= m_hold.duration) {
        m_hold.elapsed = m_hold.duration;
        m_hold.done = true;
        changeStep(kSlideOut);
    }
    return 0;
}

// The slide-in animation played in reverse.
void FMProgressNotice::enterSlideOut() { playSlide(true); }

std::int32_t FMProgressNotice::updateSlideOut(float /*dt*/) {
    if (slideFinished()) changeStep(kIdle);
    return 0;
}
