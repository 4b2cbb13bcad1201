// The caption receiver: its commands, the caption switch, the tweens and the part animations.
#include "event/screen/event_telop.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/node/ui_node.h"

namespace event_telop_detail {

// Carries out caption commands from an event script on one layout. execute starts the work of a
// command and returns at once; isFinished then tells whether the script may go on, and holds it
// only for the wait commands. setCaption picks the current caption node, the start methods load a
// tween and mark it dirty, and step advances the tweens and writes dirty values out, the position
// to the caption and the alpha to its parts. step therefore has to run regularly, or waits on a
// running tween or fade do not end.
constexpr const char* kCaptionNames[EventTelop::kCaptionCount] = {
    "name00", "name01",  "name02",  "name03",  "name04",  "name05",  "name06",  "name07", "name08",
    "name09", "name10",  "name11",  "name12",  "name13",  "name14",  "name15",  "name16", "name17",
    "name18", "telop00", "telop01", "telop02", "telop03", "telop04", "telop05",
};

// Word n of the command in hundredths, or 0 past its end.
float hundredths(const EventCommand& cmd, std::size_t n) {
    // Script words are whole numbers, so 250 becomes 2.5. A missing word reads as 0, which lets
    // shortened commands run.
    return n < cmd.size() ? static_cast<float>(cmd[n]) / 100.0f : 0.0f;
}

std::int32_t word(const EventCommand& cmd, std::size_t n, std::int32_t fallback) {
    return n < cmd.size() ? cmd[n] : fallback;
}

// Three words from n as a position; zeros unless all three are there.
Vector4 triple(const EventCommand& cmd, std::size_t n) {
    // An incomplete position is dropped as a whole, so two given words out of three do not make a
    // half-filled one.
    if (cmd.size() < n + 3) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {hundredths(cmd, n), hundredths(cmd, n + 1), hundredths(cmd, n + 2), 0.0f};
}

// The alpha byte of the colour word: alpha x 255 truncated, its low byte. Values beyond the int
// range (or not numbers) are pinned first so the conversion stays defined.
std::uint8_t alphaByte(float alpha) {
    // The value wraps and is not clamped: 1.0 gives 255 and 0.5 gives 127, but 2.0 gives 510,
    // whose low byte is 254.
    const float scaled = alpha * 255.0f;
    std::int32_t value = 0;
    // 2147483520 is the largest float below 2^31, so anything between the two limits fits an int.
    // A NaN fails both comparisons and keeps the 0.
    if (scaled >= 2147483520.0f) {
        value = INT32_MAX;
    } else if (scaled <= -2147483520.0f) {
        value = INT32_MIN;
    } else if (!std::isnan(scaled)) {
        value = static_cast<std::int32_t>(scaled);
    }
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) & 0xFFu);
}

}  // namespace event_telop_detail

const char* telopCaptionName(std::int32_t index) {
    // The null for a bad index is what setCaption takes as a request to hide.
    if (index < 0 || index >= EventTelop::kCaptionCount) return nullptr;
    return event_telop_detail::kCaptionNames[index];
}

EventTelop::EventTelop() { m_layout.load(kLayoutPath); }

EventTelop::~EventTelop() = default;

bool EventTelop::acceptsCommand(const EventCommand& cmd) {
    if (cmd.empty()) return false;
    const std::int32_t code = cmd[0];
    // The range stops just before kCmdWaitIdle. That command belongs to waitsOnCommand, and
    // execute refuses it.
    return (code >= kCmdSetCaption && code <= kCmdWaitTime) || code == kCmdCaptionFade ||
           code == kCmdWaitCaptionFade;
}

bool EventTelop::waitsOnCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == kCmdWaitIdle;
}

bool EventTelop::answersQuery(const EventCommand&) { return false; }

bool EventTelop::executeNow(const EventCommand&) { return false; }

bool EventTelop::answerQuery(const EventCommand&, EventQueryResult*) { return false; }

bool EventTelop::execute(const EventCommand& cmd) {
    using event_telop_detail::hundredths;
    // Also rejects an empty command, which makes reading cmd[0] below valid.
    if (!acceptsCommand(cmd)) return false;
    switch (cmd[0]) {
        case kCmdSetCaption:
            // Without an index the fallback of -1 has no name, so the command hides the current
            // caption.
            setCaption(event_telop_detail::word(cmd, 1, -1));
            break;
        case kCmdAlphaFade:
            // With its words missing, this command is a fade to 0 in time 0, which plays "a0".
            startAlphaFade(hundredths(cmd, 1), hundredths(cmd, 2), hundredths(cmd, 3));
            break;
        case kCmdMove:
            // A full move has eight words: the code, three for the start, three for the target and
            // the time in word 7. Without the time, the position jumps to the target.
            startMove(event_telop_detail::triple(cmd, 1), event_telop_detail::triple(cmd, 4),
                      cmd.size() >= 8 ? hundredths(cmd, 7) : 0.0f);
            break;
        case kCmdWaitTime:
            rootQueue().startTimer(hundredths(cmd, 1));
            break;
        case kCmdCaptionFade:
            playCaptionFade(event_telop_detail::word(cmd, 1, 0),
                            event_telop_detail::word(cmd, 2, 0), hundredths(cmd, 3));
            break;
        default:  // the waits do their work in isFinished
            break;
    }
    return true;
}

bool EventTelop::isFinished(float dt, const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case kCmdWaitAlpha:
            // A fade of time 0 leaves this tween alone, so the wait does not cover the "a0" and
            // "a255" animations it plays.
            return m_alpha.remaining <= 0.0f;
        case kCmdWaitMove:
            return m_position.remaining <= 0.0f;
        case kCmdWaitTime:
            // This check moves the timer on itself, so calling it twice in a frame would count dt
            // twice. The timer was started in execute; a word of 150 waits 1.5 seconds.
            return rootQueue().advanceTimer(dt);
        case kCmdWaitCaptionFade:
            return !isCaptionFadePlaying();
        default:
            return true;
    }
}

void EventTelop::setCaption(std::int32_t index) {
    const char* name = telopCaptionName(index);
    if (name == nullptr) {
        hideCaption();
        return;
    }
    if (m_caption != nullptr && m_caption->name() == name) return;
    // Hiding comes before the search, so a name missing from the layout leaves no caption shown.
    hideCaption();
    vantor::UINode* root = m_layout.getRoot();
    m_caption = root != nullptr ? root->findNode(name) : nullptr;
    if (m_caption == nullptr) return;
    m_caption->setVisible(true);
    // A step of zero time hands waiting dirty values to the new caption before it is first drawn,
    // without moving the tweens on.
    step(0.0f);
}

void EventTelop::startAlphaFade(float from, float to, float time) {
    if (time == 0.0f) {
        if (m_caption == nullptr) return;
        // A target in between, such as 0.5, also picks "a255"; reaching a partial alpha takes a
        // nonzero time.
        const char* animName = to == 0.0f ? "a0" : "a255";
        for (vantor::UINode* part = m_caption->getFirstChild(); part != nullptr;
             part = part->getNextSibling()) {
            if (vantor::UIAnimCtrl* anim = partAnim(part, animName)) {
                anim->rewind();
                anim->play(true);
            }
        }
        return;
    }
    m_alpha.start = m_alpha.current = from;
    m_alpha.target = to;
    m_alpha.remaining = time;
    // The negative time already counts as run out for the wait command, so the value has to be on
    // the target now.
    if (time < 0.0f) m_alpha.current = to;
    m_alphaDirty = 1;
}

void EventTelop::startMove(const Vector4& from, const Vector4& to, float time) {
    m_position.start = m_position.current = from;
    m_position.target = to;
    m_position.remaining = time;
    if (time <= 0.0f) m_position.current = to;
    m_positionDirty = 1;
}

void EventTelop::playCaptionFade(std::int32_t child, std::int32_t fadeIn, float time) {
    if (m_caption == nullptr) return;
    vantor::UINode* part = m_caption->getChildAt(child);
    if (part == nullptr) return;
    vantor::UIAnimCtrl* anim = partAnim(part, fadeIn != 0 ? "fadeIn" : "fadeOut");
    if (anim == nullptr) return;
    if (time > 0.0f) {
        // The speed is the reciprocal of the time, so an animation one second long lasts exactly
        // that time: 0.5 gives a speed of 2.
        anim->speed = 1.0f / time;
        anim->reverse = false;
        anim->rewind();
        anim->play(true);
    } else {
        // Completes on the next frame.
        anim->time = anim->getLength();
        anim->play(true);
    }
}

bool EventTelop::isCaptionFadePlaying() const {
    // With no caption there is nothing to wait for, so the wait ends and the script does not hang.
    if (m_caption == nullptr) return false;
    for (vantor::UINode* part = m_caption->getFirstChild(); part != nullptr;
         part = part->getNextSibling()) {
        for (const char* name : {"fadeIn", "fadeOut"}) {
            const vantor::UIAnimCtrl* anim = partAnim(part, name);
            if (anim != nullptr && anim->isPlaying()) return true;
        }
    }
    return false;
}

void EventTelop::step(float dt) {
    // The layout is animated first, so dirty tween values written below replace what an animation
    // has just put on the same position or colour.
    m_layout.animate(dt);
    // Both tweens advance before the caption check, so their time runs out and their waits end
    // even with no caption shown.
    m_position.update(dt);
    m_alpha.update(dt);
    if (m_caption == nullptr) return;
    if (m_positionDirty != 0) {
        m_caption->position.x = m_position.current.x;
        m_caption->position.y = m_position.current.y;
        m_caption->position.z = m_position.current.z;
        // The value is written before the flag drops, so the step in which the tween runs out
        // still delivers the final position.
        m_positionDirty = m_position.remaining > 0.0f ? 1 : 0;
    }
    if (m_alphaDirty != 0) {
        // The flag may drop here, yet the loop below still runs in this step and writes the last
        // alpha.
        m_alphaDirty = m_alpha.remaining > 0.0f ? 1 : 0;
        const std::uint8_t alpha = event_telop_detail::alphaByte(m_alpha.current);
        for (vantor::UINode* part = m_caption->getFirstChild(); part != nullptr;
             part = part->getNextSibling()) {
            // The whole colour is replaced, so a tint on a part turns white while the alpha is
            // being written.
            part->color = vantor::UIColor{255, 255, 255, alpha};
        }
    }
}

void EventTelop::draw() {
    // The flag stops only the rendering; step keeps captions, tweens and waits going.
    if (m_drawFlag != 0) m_layout.render(false);
}

void EventTelop::hideCaption() {
    if (m_caption != nullptr) m_caption->setVisible(false);
    // The node stays in the layout, which owns it. The tweens and their dirty flags are untouched,
    // so unfinished movement carries over to the next caption.
    m_caption = nullptr;
}

void EventTelop::setAlphaNow(float alpha) {
    m_alpha.set(alpha);
    // The caption changes at the next step, not here.
    m_alphaDirty = 1;
}

void EventTelop::setPositionNow(const Vector4& position) {
    m_position.set(position);
    m_positionDirty = 1;
}

vantor::UIAnimCtrl* EventTelop::partAnim(vantor::UINode* part, const char* name) {
    for (vantor::UINode* node = part->getFirstChild(); node != nullptr;
         node = node->getNextSibling()) {
        if (node->name() == name) {
            // A node with the right name that is no animation controller is passed over, and the
            // search goes on among the part's remaining direct children.
            if (vantor::UIAnimCtrl* anim = node->asAnimCtrl()) return anim;
        }
    }
    return nullptr;
}
