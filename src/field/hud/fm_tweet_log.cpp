// The remark log: the bubbles' phases, the start of a new bubble and its face, text and voice.
#include "field/hud/fm_tweet_log.h"

#include <algorithm>
#include <string>

#include "app/modes/core/object_heap.h"
#include "event/services/event_area_services.h"
#include "field/data/fm_data_tweet.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_trace.h"
#include "save/state/party_accessors.h"
#include "sound/calls/sound_calls.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/ui_text.h"

namespace fm_tweet_log_detail {

// Turns queued remark ids into speech bubbles and carries them from opening to deletion. One
// update first runs the phase pass over the entries, then may start one bubble, then advances the
// display timers, so a place freed by the pass can be filled in the same frame. These steps share
// the entry list, newest in front, and one voice slot, which holds up both closing and starting.
// The animations are only started, stopped and asked whether they still play; the layout advances
// them in its own step.
constexpr const char* kTemplate = "fm_tweet";

vantor::UIAnimCtrl* findAnim(vantor::UINode* bubble, const char* name) {
    vantor::UINode* node = bubble != nullptr ? bubble->findNode(name) : nullptr;
    return node != nullptr ? node->asAnimCtrl() : nullptr;
}

vantor::UIImage* findImage(vantor::UINode* bubble, const char* name) {
    vantor::UINode* node = bubble != nullptr ? bubble->findNode(name) : nullptr;
    return node != nullptr ? node->asImage() : nullptr;
}

bool isPlaying(const vantor::UIAnimCtrl* anim) { return anim != nullptr && anim->isPlaying(); }

void stopAndRewind(vantor::UIAnimCtrl* anim) {
    if (anim == nullptr) return;
    anim->playing = false;
    anim->rewind();
}

// Asks the slot, not the voice number: while it plays, every entry with a voice counts as
// speaking, even an older one whose own line has ended. An entry with voice -1 is not held by it.
bool voicePlays(std::int32_t voice) {
    return voice >= 0 && isVoiceSlotPlaying(FMTweetLog::kVoiceSlot);
}

}  // namespace fm_tweet_log_detail

namespace ftl = fm_tweet_log_detail;

FMTweetLog::~FMTweetLog() { clear(); }

// The condition reads the flag's old value. Going from off to on without force therefore leaves
// the bubbles as they are, and only a further call with on shows them.
void FMTweetLog::setEnabled(bool on, bool force) {
    if (enabled != 0 || force) {
        for (Entry* entry : m_entries)
            if (entry != nullptr && entry->bubble != nullptr) entry->bubble->setVisible(on);
    }
    enabled = on ? 1 : 0;
}

void FMTweetLog::push(std::int32_t id, bool priority) {
    if (id < 0) return;
    (priority ? m_priorityQueue : m_normalQueue).push_back(id);
}

// Goes by the timers, not the phases: a bubble that has moved up or is held by its voice after its
// 4 s no longer counts, though it is still on screen.
bool FMTweetLog::isShowing() const {
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [](const Entry* e) { return e != nullptr && e->displayTimer.isRunning(); });
}

void FMTweetLog::clear() {
    m_normalQueue.clear();
    m_priorityQueue.clear();
    for (Entry* entry : m_entries) deleteEntry(entry);
    m_entries.clear();
}

bool FMTweetLog::isAnimating(const Entry& entry) {
    return ftl::isPlaying(entry.openAnim) || ftl::isPlaying(entry.closeAnim) ||
           ftl::isPlaying(entry.upAnim);
}

bool FMTweetLog::isBusy(const Entry& entry) {
    return isAnimating(entry) || ftl::voicePlays(entry.voice);
}

// The animation pointers lead into the clone and need no release of their own. The layout must
// outlive the entries because it deletes their bubbles. Taking the pointer out of the list is left
// to the caller.
void FMTweetLog::deleteEntry(Entry* entry) {
    if (entry == nullptr) return;
    if (entry->bubble != nullptr && layout != nullptr) layout->deleteNode(entry->bubble);
    vantor::deleteObject(entry);
}

// Without a close animation, and with no other one running, the entry counts as finished and the
// next pass deletes it.
void FMTweetLog::closeEntry(Entry& entry) {
    ftl::stopAndRewind(entry.openAnim);
    if (entry.closeAnim != nullptr) entry.closeAnim->play(true);
    entry.phase = kClosing;
    fieldTrace("field remark bubble close " + std::to_string(entry.id));
}

// Each entry takes at most one phase step per pass. The walk goes from newest to oldest, so an
// older bubble already sees the step the newer one has just taken.
void FMTweetLog::entryPass() {
    std::size_t i = 0;
    while (i < m_entries.size()) {
        Entry& entry = *m_entries[i];
        const bool newest = i == 0;
        const bool oldest = i + 1 == m_entries.size();
        switch (entry.phase) {
            case kOpening:
                if (!isAnimating(entry)) entry.phase = kShown;
                break;
            case kShown:
                if (entry.displayTimer.isRunning() || ftl::voicePlays(entry.voice)) break;
                // A lone priority bubble is newest and oldest at once and moves up. With two
                // bubbles the newer one is not the oldest, so it closes from kShown even when it
                // has priority.
                if (oldest && entry.priority) {
                    if (entry.upAnim != nullptr) entry.upAnim->play(true);
                    entry.phase = kMovedUp;
                    fieldTrace("field remark bubble up " + std::to_string(entry.id));
                } else {
                    closeEntry(entry);
                }
                break;
            case kMovedUp: {
                // At index 0 there is no newer bubble to follow, so it stays. Otherwise it closes
                // once the front one is in kClosing, which has to be noticed before the front
                // entry is erased and this one becomes the newest.
                if (entry.displayTimer.isRunning() || newest) break;
                const Entry& front = *m_entries.front();
                if (ftl::voicePlays(front.voice) || front.phase != kClosing) break;
                closeEntry(entry);
                break;
            }
            case kClosing:
                if (isAnimating(entry)) break;
                // Between this delete and the erase the list holds a dead pointer, so nothing may
                // read the entry or walk the list in between.
                deleteEntry(&entry);
                m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
                continue;  // the entry that followed takes this place
            default:
                break;
        }
        ++i;
    }
}

// The checks that mean waiting all stand before the pop, so a waiting id keeps its place. After
// the pop, a failure drops the id for good.
void FMTweetLog::startBubble() {
    if (m_entries.size() >= static_cast<std::size_t>(kMaxBubbles)) return;
    if (m_priorityQueue.empty() && m_normalQueue.empty()) return;
    for (const Entry* entry : m_entries)
        if (isBusy(*entry)) return;
    // Without a state core the field counts as plain and the bubble may start.
    if (const FMStateCore* states = FMStateCore::instance();
        states != nullptr && states->getCurrentStateType() != FMStateCore::kTypeNormal)
        return;

    const bool priority = !m_priorityQueue.empty();
    Ids& queue = priority ? m_priorityQueue : m_normalQueue;
    const std::int32_t id = queue.front();
    queue.pop_front();

    const FMDataTweet* table = FMDataTweet::instance();
    const FMDataTweetRemark* remark = table != nullptr ? table->getRemark(id) : nullptr;
    vantor::UINode* root = layout != nullptr ? layout->getRoot() : nullptr;
    vantor::UINode* source = root != nullptr ? root->findNode(ftl::kTemplate) : nullptr;
    if (remark == nullptr || source == nullptr) return;
    vantor::UINode* bubble = layout->cloneTree(source, root);
    if (bubble == nullptr) return;
    Entry* entry = vantor::newObject<Entry>();
    if (entry == nullptr) {
        // The clone already hangs under the root, and no entry owns it yet, so it has to be
        // deleted here.
        layout->deleteNode(bubble);
        return;
    }
    entry->bubble = bubble;
    bubble->setVisible(true);
    entry->openAnim = ftl::findAnim(bubble, "anim_ctrl_open");
    entry->closeAnim = ftl::findAnim(bubble, "anim_ctrl_close");
    entry->upAnim = ftl::findAnim(bubble, "anim_ctrl_up");

    if (vantor::UIText* text = vantor::UINode::findText(bubble, "tweet_text")) {
        text->setText(remark->text != nullptr ? remark->text : "");
        // Measured only after setText, since the plate follows the new text: 120 by 30 gives a
        // plate of 176 by 57.
        if (vantor::UIImage* back = ftl::findImage(bubble, "tweet_back");
            back != nullptr && text->getJText() != nullptr) {
            vantor::UIImageParams params = back->getImageParams();
            // A text not laid out reports a huge negative size: the margins alone.
            params.width = std::max(0.0f, text->getJText()->getWidth()) + kBackPadWidth;
            params.height = std::max(0.0f, text->getJText()->getHeight()) + kBackPadHeight;
            back->setImageParams(params);
        }
    }
    // The speaker's number is also the image number, so character 2 shows image 2. Character 0 out
    // of the default costume shows 12, and a speaker without a party record gets no face.
    if (vantor::UIImage* face = ftl::findImage(bubble, "face_icon")) {
        const bool member = getPartyDataByChara(remark->speaker) != nullptr;
        face->setVisible(member);
        if (member) {
            const bool costume =
                remark->speaker == 0 && !eventDollMakeServices().isWearingDefaultCostume(0);
            face->setImageNo(costume ? kCostumeFace : remark->speaker, false);
        }
    }

    entry->id = id;
    entry->voice = remark->voice;
    entry->speaker = remark->speaker;
    entry->displayTimer = UtilMove<float>(0.0f, 1.0f, 0.0f, kDisplaySeconds);
    entry->priority = priority;
    // A close animation left playing would count as animating and keep the entry in kOpening.
    ftl::stopAndRewind(entry->closeAnim);
    if (entry->openAnim != nullptr) {
        entry->openAnim->rewind();
        entry->openAnim->play(true);
    }
    fieldTrace("field remark bubble open " + std::to_string(id));
    if (entry->voice >= 0) {
        fieldTrace("field remark voice " + std::to_string(entry->voice));
        playVoice(entry->voice, kVoiceSlot);
    }
    // Added last, so the early returns above leave the list untouched.
    m_entries.push_front(entry);
}

bool FMTweetLog::update(float dt) {
    entryPass();
    startBubble();
    for (Entry* entry : m_entries) entry->displayTimer.update(dt);
    return true;
}
