// The ticker's queue by priority, its line's movement and the back plate's fades.
#include "field/hud/fm_marquee.h"

#include <algorithm>

#include "app/modes/core/object_heap.h"
#include "field/hud/fm_marquee_manager.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"

// ---- the line ------------------------------------------------------------------------------

FMMarqueeLine::FMMarqueeLine(vantor::UINode* lineNode) : node(lineNode) {
    // A null node returns before the text lookup, so text stays null too; setText and place check
    // for that, and the phases still run to kDone.
    if (node == nullptr) return;
    node->setVisible(true);
    text = vantor::UINode::findText(node, "log");
    place();
}

void FMMarqueeLine::setText(const std::string& line) {
    // Reset first, so a missing text node leaves width 0 and stopX 640.
    width = 0.0f;
    if (text != nullptr) {
        text->setText(line.c_str());
        // An empty text lays out no width.
        if (vantor::JText* laid = text->getJText()) width = std::max(laid->getWidth(), 0.0f);
    }
    // A text 400 wide stops at (1280 - 400) / 2 = 440. One wider than the screen gets a negative
    // stop: 1600 wide gives -160, cut equally at both sides.
    stopX = (kScreenWidth - width) * 0.5f;
}

void FMMarqueeLine::place() {
    if (text == nullptr) return;
    text->position = {x, text->position.y, 0.0f, 0.0f};
}

// Each call does the work of one phase; a phase set here first acts on the next call.
void FMMarqueeLine::update(float dt) {
    switch (phase) {
        case kEntering:
            // The test comes before the move, so a step may pass stopX and the next call snaps it
            // back. With dt 0.125 a step is 150: a line bound for 440 goes 1280, 1130, ... 530,
            // 380, and the seventh call puts it at 440 and starts the hold.
            if (x > stopX) {
                x -= kSpeed * dt;
            } else {
                x = stopX;
                holdTime = 0.0f;
                phase = kHolding;
                playSe(kStopSound);
                fieldTrace("field marquee hold");
            }
            place();
            break;
        case kHolding:
            if (holdTime < kHoldSeconds)
                holdTime += dt;
            else
                phase = kLeaving;
            break;
        case kLeaving:
            // The left edge has to reach -width before the right edge is off the screen: a 400
            // wide line runs on to -400 or just past it.
            if (x > -width) {
                x -= kSpeed * dt;
                place();
            } else {
                phase = kDone;
                fieldTrace("field marquee done");
            }
            break;
        default:
            break;
    }
}

// ---- the element ---------------------------------------------------------------------------

FMMarquee::~FMMarquee() { clear(); }

// A gap at any step of the lookup ends in a null m_fadeAnim, which playFade takes as nothing to
// play.
void FMMarquee::findFadeAnim() {
    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    vantor::UINode* found = root != nullptr ? root->findNode(kFadePath) : nullptr;
    m_fadeAnim = found != nullptr ? found->asAnimCtrl() : nullptr;
}

// One animation serves both fades; fading out is the same one with reverse set.
void FMMarquee::playFade(bool out) {
    if (m_fadeAnim == nullptr) return;
    m_fadeAnim->reverse = out;
    m_fadeAnim->rewind();
    m_fadeAnim->play(true);
}

void FMMarquee::enqueue(FMMarqueeMessage* message) {
    if (message == nullptr) return;
    // Ignored messages are deleted before the fade check below, so they never bring the plate in.
    if (message->key < 0) {
        vantor::deleteObject(message);
        return;
    }
    // Has to be asked before the insert, which makes the queue non-empty.
    if (m_queue.empty()) playFade(false);
    const std::int32_t priority = FMMarqueeManager::priorityOf(message->key);
    // The walk passes strictly higher priorities only. With 5, 3, 3 waiting, a new 3 stops at the
    // first 3 and gives 5, new 3, 3, 3.
    auto at = m_queue.begin();
    while (at != m_queue.end() && priority < FMMarqueeManager::priorityOf((*at)->key)) ++at;
    m_queue.insert(at, message);
}

void FMMarquee::showNext() {
    // Retiring comes before the state check below, so a finished line goes whatever state is on
    // top. With messages still waiting, control runs on and the next line can start in this same
    // call with no fade between.
    if (m_current != nullptr && m_current->phase == FMMarqueeLine::kDone) {
        if (m_current->node != nullptr) m_current->node->setVisible(false);
        vantor::deleteObject(m_current);
        m_current = nullptr;
        if (m_queue.empty()) {
            playFade(true);
            return;
        }
    }
    if (m_queue.empty() || m_current != nullptr) return;
    const FMStateCore* states = FMStateCore::instance();
    if (states == nullptr || states->getCurrentStateType() != FMStateCore::kTypeNormal) return;

    FMMarqueeMessage* message = m_queue.front();
    m_queue.pop_front();
    // The text is built as a copy while the message is still alive; its key, value and kind are
    // gone after the delete below.
    const std::string line = FMMarqueeManager::lineOf(
        message->key, FMMarqueeManager::nameOf(message->kind, message->value));
    vantor::deleteObject(message);

    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    m_current =
        vantor::newObject<FMMarqueeLine>(root != nullptr ? root->findNode(kNodePath) : nullptr);
    if (m_current == nullptr) return;
    m_current->setText(line);
    fieldTrace("field marquee line \"" + line + "\"");
}

bool FMMarquee::update(float dt) {
    // Runs before the move, so a new line takes its first step in the frame it starts, and a done
    // line is removed one update after it finished.
    showNext();
    if (m_current != nullptr) m_current->update(dt);
    return true;
}

void FMMarquee::clear() {
    // The line only borrows the node, so deleting the line would leave it visible.
    if (m_current != nullptr && m_current->node != nullptr) m_current->node->setVisible(false);
    vantor::deleteObject(m_current);
    m_current = nullptr;
    for (FMMarqueeMessage*& message : m_queue) vantor::deleteObject(message);
    m_queue.clear();
}

// Searches waiting messages only; the line on screen has no message left to compare, as showNext
// deleted it.
bool FMMarquee::removeQueued(std::int32_t key, std::int32_t value, std::int32_t kind) {
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        const FMMarqueeMessage& m = **it;
        if (m.key == key && m.value == value && m.kind == kind) {
            vantor::deleteObject(*it);
            m_queue.erase(it);
            return true;
        }
    }
    return false;
}
