// The cinema letterbox and the current-letterbox pointer.
#include "widgets/balloon/buc_frame.h"

#include "app/memory/memory_allocator.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"

namespace {

// Points to the letterbox constructed last and does not own it; the destructor clears it so that
// it never outlives its object.
BucFrameGp* g_currentBucFrame = nullptr;

// Durations at or below this play at once.
constexpr float kBucFrameInstant = 0.01f;
constexpr float kBucFrameInstantSpeed = 1000.0f;

void playBucFrameAnim(vantor::UIAnimCtrl* anim, float duration) {
    if (anim == nullptr) return;
    // The speed is the reciprocal of the duration: 0.5 seconds gives 2, while 0.01 or less gives
    // 1000. The threshold also keeps a zero or negative duration out of the division.
    anim->speed = duration > kBucFrameInstant ? 1.0f / duration : kBucFrameInstantSpeed;
    anim->play(true);
}

bool isBucFrameAnimPlaying(const vantor::UIAnimCtrl* anim) {
    return anim != nullptr && anim->isPlaying();
}

}  // namespace

BucFrameGp::BucFrameGp() {
    m_layout = vantor::defaultHeapNew<vantor::UIDataBase>(m_layoutHeap);
    // The controllers are looked up only after a successful load. The play helpers accept null, so
    // a letterbox without a layout ignores open and close.
    if (m_layout != nullptr && m_layout->load(kLayoutPath)) {
        m_enterAnim = m_layout->findAnimCtrl("anim_enter");
        m_leaveAnim = m_layout->findAnimCtrl("anim_leave");
    }
    g_currentBucFrame = this;
}

BucFrameGp::~BucFrameGp() {
    // A newer letterbox stays current when an older one goes.
    if (g_currentBucFrame == this) g_currentBucFrame = nullptr;
    // The controllers were found in the layout, so the pointers are dropped before it is
    // destroyed.
    m_enterAnim = nullptr;
    m_leaveAnim = nullptr;
    vantor::defaultHeapDestroy(m_layout, m_layoutHeap);
    m_layout = nullptr;
}

bool BucFrameGp::isShown() const {
    // A letterbox that is fading out already counts as not shown, although its bars may still be
    // on screen.
    if (isBucFrameAnimPlaying(m_leaveAnim)) return false;
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    if (root == nullptr || !root->isVisible()) return false;
    const vantor::UINode* frame = root->findNode("cinema_frame");
    return frame != nullptr && frame->isDrawn();
}

void BucFrameGp::setVisible(bool visible) {
    vantor::UINode* root = m_layout != nullptr ? m_layout->getRoot() : nullptr;
    // Switches the root, not "cinema_frame", so it hides the letterbox without stopping its
    // animations.
    if (root != nullptr) root->setVisible(visible);
}

void BucFrameGp::playEnter(float duration) { playBucFrameAnim(m_enterAnim, duration); }

void BucFrameGp::playLeave(float duration) { playBucFrameAnim(m_leaveAnim, duration); }

bool BucFrameGp::isAnimating() const {
    return isBucFrameAnimPlaying(m_enterAnim) || isBucFrameAnimPlaying(m_leaveAnim);
}

void BucFrameGp::update(float dt) {
    if (m_layout != nullptr) m_layout->animate(dt);
}

void BucFrameGp::draw() {
    if (m_layout != nullptr) m_layout->render(false);
}

bool BucFrameGp::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    return cmd[0] == kCmdOpen || cmd[0] == kCmdClose || cmd[0] == kCmdWaitAnim;
}

bool BucFrameGp::waitsOnCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kCmdWait;
}

bool BucFrameGp::execute(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    std::int32_t time = 0;
    readArgInt(cmd, 1, time);
    // The time word is in hundredths of a second: 50 gives 0.5, and 0 plays at once.
    const float seconds = static_cast<float>(time) / 100.0f;
    if (cmd[0] == kCmdOpen) playEnter(seconds);
    if (cmd[0] == kCmdClose) playLeave(seconds);
    return false;
}

bool BucFrameGp::isFinished(float /*dt*/, const EventCommand& cmd) {
    // Only this command waits, until neither animation is playing. With no controllers loaded
    // isAnimating() is false, so the wait ends immediately.
    if (!cmd.empty() && cmd[0] == kCmdWaitAnim) return !isAnimating();
    return true;
}

BucFrameGp* currentBucFrame() { return g_currentBucFrame; }

// Can be asked at any time; with no letterbox alive the answer is false.
bool isBucFrameShown() { return g_currentBucFrame != nullptr && g_currentBucFrame->isShown(); }
