// The field event records and their lookups.
#include "field/data/fm_data_event.h"

#include <algorithm>
#include <functional>

#include "app/modes/core/object_heap.h"
#include "save/state/event_state.h"

namespace fm_data_event {

// 材料変異
constexpr const char kLogTitle[] = "\x8D\xDE\x97\xBF\x95\xCF\x88\xD9";
// 不思議な道具の入った木箱を発見した！<CR>中に入っていた錬金術の道具は…
constexpr const char kLogMessage0[] =
    "\x95\x73\x8E\x76\x8B\x63\x82\xC8\x93\xB9\x8B\xEF\x82\xCC\x93\xFC\x82\xC1\x82\xBD\x96\xD8"
    "\x94\xA0\x82\xF0\x94\xAD\x8C\xA9\x82\xB5\x82\xBD\x81\x49<CR>\x92\x86\x82\xC9\x93\xFC\x82"
    "\xC1\x82\xC4\x82\xA2\x82\xBD\x98\x42\x8B\xE0\x8F\x70\x82\xCC\x93\xB9\x8B\xEF\x82\xCD\x81"
    "\x63";
// を<CR>発見した！
constexpr const char kLogMessage1[] = "\x82\xF0<CR>\x94\xAD\x8C\xA9\x82\xB5\x82\xBD\x81\x49";

// Converts the list size to the signed type the lookups return. It counts entries the caller
// already had, so a result above zero does not mean that a record was added.
template <class T>
std::int32_t sizeOf(const std::vector<T>& list) {
    return static_cast<std::int32_t>(list.size());
}

}  // namespace fm_data_event

FMDataEvent::FMDataEvent() : VNSingleton(this), m_block(vantor::newObject<Block>()) {}

// Frees the block alone; the texts its log record points to are constants.
FMDataEvent::~FMDataEvent() { vantor::deleteObject(m_block); }

void FMDataEvent::load() {
    // Without a block nothing is stored, and the lookups make the same test and find nothing.
    if (m_block == nullptr) return;
    m_block->logEvent =
        FieldLogEventRecord{4,
                            1,
                            {-1, -1, -1, -1},
                            {{fm_data_event::kLogTitle, fm_data_event::kLogMessage0},
                             {fm_data_event::kLogTitle, fm_data_event::kLogMessage1}}};
    m_block->mapLink = FieldMapLinkEvent{0, 0, {10, 100}};
    m_block->talk = FieldTalkEvent{0, 0, 10, {0, 0}};
    // Required {0, -1, -1} asks for event 0 only, and a forbidden list that begins with -1 rules
    // out nothing.
    m_block->place = FieldPlaceEvent{0, {0, -1, -1}, {-1, -1, -1}, 10, 0, 0};
}

const FieldLogEventRecord* FMDataEvent::getLogEventRecord(std::int32_t index) const {
    return index == 0 && m_block != nullptr ? &m_block->logEvent : nullptr;
}

std::int32_t FMDataEvent::collectTalkEvents(std::int32_t event,
                                            std::vector<const FieldTalkEvent*>& list) const {
    if (m_block != nullptr && m_block->talk.event == event) list.push_back(&m_block->talk);
    return fm_data_event::sizeOf(list);
}

std::int32_t FMDataEvent::collectMapLinkEvents(std::int32_t map,
                                               std::vector<const FieldMapLinkEvent*>& list) const {
    if (m_block != nullptr && m_block->mapLink.map == map) list.push_back(&m_block->mapLink);
    return fm_data_event::sizeOf(list);
}

std::int32_t FMDataEvent::collectPlaceEvents(std::int32_t placeKey,
                                             std::vector<const FieldPlaceEvent*>& list) const {
    if (m_block != nullptr) {
        const FieldPlaceEvent& place = m_block->place;
        // With the loaded record, key 0 gives the marker once event 0 has run; any other key fails
        // before the events are looked at.
        if (place.placeKey == placeKey && isEventConditionMet(place.required, place.forbidden))
            list.push_back(&place);
    }
    // Orders the whole list, including entries from before the call, even when nothing was added.
    // std::less gives a total order for pointers to unrelated objects, which the plain < operator
    // does not promise.
    std::sort(list.begin(), list.end(), std::less<const FieldPlaceEvent*>());
    return fm_data_event::sizeOf(list);
}
