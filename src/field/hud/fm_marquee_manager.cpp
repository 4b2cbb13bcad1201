// The ticker's inbox: posting through the key's window, the half-second feed, the line text and
// the names by kind.
#include "field/hud/fm_marquee_manager.h"

#include <algorithm>

#include "app/modes/core/object_heap.h"
#include "event/screen/event_management_data.h"
#include "event/services/event_area_services.h"
#include "field/data/marquee_table.h"
#include "field/data/rumor_table.h"
#include "field/hud/fm_advertise_core.h"
#include "field/hud/fm_marquee.h"
#include "field/world/field_trace.h"
#include "mix/recipeidea/recipe_idea_names.h"
#include "save/state/event_state.h"

namespace {

// A missing table and a missing record both come back as null, so callers need a single check.
const MarqueeEntry* marqueeRecordOf(std::int32_t key) {
    const MarqueeTable* table = MarqueeTable::existing();
    return table != nullptr ? table->find(key) : nullptr;
}

// A code page 932 lead byte: it and the byte after it make one character.
bool isMarqueeLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The cast matters where char is signed: 0x82 would otherwise be negative and match neither lead
// byte range.
std::size_t marqueeCharBytes(const std::string& text, std::size_t at) {
    return isMarqueeLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
}

// The offset of the first "%s" that starts a character; npos when there is none.
std::size_t findMarqueeNameSlot(const std::string& format) {
    // Stepping by character passes over a '%' that is the second byte of a pair: in "\x81%s %s"
    // the offsets visited are 0, 2, 3 and 4, and 4 is returned. The size check keeps a '%' at the
    // very end from being taken for a slot.
    for (std::size_t at = 0; at < format.size(); at += marqueeCharBytes(format, at))
        if (format[at] == '%' && at + 1 < format.size() && format[at + 1] == 's') return at;
    return std::string::npos;
}

// The whole characters that fit in limit bytes; a lead byte without its second byte goes too.
void cutMarqueeLine(std::string& line, std::size_t limit) {
    std::size_t kept = 0;
    while (kept < line.size()) {
        const std::size_t next = kept + marqueeCharBytes(line, kept);
        // kept stays on a character boundary. With limit 127 and 126 single bytes before a pair,
        // next is 128 and the whole pair is left out. The second test catches a lead byte that
        // ends the string.
        if (next > limit || next > line.size()) break;
        kept = next;
    }
    line.resize(kept);
}

}  // namespace

// The deque holds raw pointers and would not delete the messages itself.
FMMarqueeManager::~FMMarqueeManager() { clear(); }

// The event window is checked here only; a message given straight to push skips it.
bool FMMarqueeManager::post(std::int32_t key, std::int32_t value, std::int32_t kind) {
    const MarqueeEntry* record = marqueeRecordOf(key);
    if (record == nullptr || !isEventWindowOpen(record->startEvent, record->endEvent, false))
        return false;
    FMMarqueeMessage* message =
        vantor::newObject<FMMarqueeMessage>(FMMarqueeMessage{key, value, kind});
    // Nothing is deleted on failure, because push has already deleted a message it refuses. The
    // trace below uses the arguments, since the message now belongs to the inbox.
    if (message == nullptr || !push(message, false)) return false;
    fieldTrace("field marquee post " + std::to_string(key) + " " + std::to_string(value) + " " +
               std::to_string(kind));
    return true;
}

// Takes ownership on every path, also when it returns false, so the caller must not touch the
// message afterwards.
bool FMMarqueeManager::push(FMMarqueeMessage* message, bool immediate) {
    if (message == nullptr) return false;
    // Only -1 is turned away here. Other negative keys pass and are deleted later by the marquee's
    // enqueue, so true means taken, not that it will be shown.
    if (message->key == -1) {
        vantor::deleteObject(message);
        return false;
    }
    if (immediate) {
        // This path neither waits for the feed timer nor restarts it. Without a marquee the
        // message is deleted and the result is still true.
        FMAdvertiseCore* hud = FMAdvertiseCore::instance();
        FMMarquee* marquee = hud != nullptr ? hud->marquee() : nullptr;
        if (marquee != nullptr)
            marquee->enqueue(message);
        else
            vantor::deleteObject(message);
    } else {
        m_inbox.push_back(message);
    }
    return true;
}

void FMMarqueeManager::update(float dt) {
    if (m_feedTimer > 0.0f) {
        // The call that brings the timer to 0 returns as well, so the next message goes out one
        // call later. The clamp drops any overshoot instead of carrying it into the next gap.
        m_feedTimer = std::max(m_feedTimer - dt, 0.0f);
        return;
    }
    // The timer stays at 0 while the inbox is empty, so a message posted after a quiet spell goes
    // out on the next update.
    if (m_inbox.empty()) return;
    FMMarqueeMessage* message = m_inbox.front();
    m_inbox.pop_front();
    FMAdvertiseCore* hud = FMAdvertiseCore::instance();
    FMMarquee* marquee = hud != nullptr ? hud->marquee() : nullptr;
    if (marquee != nullptr)
        marquee->enqueue(message);
    else
        vantor::deleteObject(message);
    // Restarted for a dropped message too, so without a marquee the inbox still drains at the same
    // pace.
    m_feedTimer = kFeedSeconds;
}

// Leaves the feed timer as it is; a gap already running still delays the next message.
void FMMarqueeManager::clear() {
    for (FMMarqueeMessage*& message : m_inbox) vantor::deleteObject(message);
    m_inbox.clear();
}

bool FMMarqueeManager::removeQueued(std::int32_t key, std::int32_t value, std::int32_t kind) {
    for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
        const FMMarqueeMessage& m = **it;
        if (m.key == key && m.value == value && m.kind == kind) {
            vantor::deleteObject(*it);
            m_inbox.erase(it);
            return true;
        }
    }
    // Reached only when the inbox holds no match. An equal message waiting in both places takes
    // two calls to remove.
    FMAdvertiseCore* hud = FMAdvertiseCore::instance();
    FMMarquee* marquee = hud != nullptr ? hud->marquee() : nullptr;
    return marquee != nullptr && marquee->removeQueued(key, value, kind);
}

std::string FMMarqueeManager::lineOf(std::int32_t key, const std::string& name) {
    const MarqueeEntry* record = marqueeRecordOf(key);
    if (record == nullptr) return {};
    // The format comes from a data file: only its first "%s" is filled, nothing else is read.
    std::string line = record->message;
    const std::size_t slot = findMarqueeNameSlot(line);
    // Two is the length of "%s". The inserted name is not searched again, so a "%s" inside it
    // stays as text.
    if (slot != std::string::npos) line.replace(slot, 2, name);
    // Cut after the name is in, so format and name share the 127 bytes.
    cutMarqueeLine(line, kLineBytes - 1);
    return line;
}

std::string FMMarqueeManager::nameOf(std::int32_t kind, std::int32_t value) {
    switch (kind) {
        case kKindEventManagementText: {
            const EventManagementData* data = EventManagementData::existing();
            const EventManagementEntry* entry = data != nullptr ? data->entry(value) : nullptr;
            return entry != nullptr ? entry->title : std::string();
        }
        case kKindQuest:
            return eventQuestServices().questName(value);
        case kKindRumor: {
            const RumorTable* rumors = RumorTable::existing();
            return rumors != nullptr ? rumors->nameOf(value) : std::string();
        }
        case kKindRecipeIdea:
            // Unlike the other kinds, a value without a name need not give an empty string: the
            // sentence's fixed words can remain.
            return recipeIdeaSentence(value);
        case kKindEventManagementTitle:
            return eventManagementTitle(value);
        default:
            return {};
    }
}

// Looked up afresh for each comparison in the marquee's enqueue; messages don't store their
// priority. A key without a record ranks below positive numbers and above negative ones.
std::int32_t FMMarqueeManager::priorityOf(std::int32_t key) {
    const MarqueeEntry* record = marqueeRecordOf(key);
    return record != nullptr ? record->num : 0;
}
