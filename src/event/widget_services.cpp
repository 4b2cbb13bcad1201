// The event area's widget services: message files, voice bases, speaker names and groups.
#include "event/widget_services.h"

#include <cstring>
#include <memory>
#include <string>

#include "app/memory/text.h"
#include "app/modes/core/object_heap.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_cast_table.h"
#include "event/script/event_index_tables.h"
#include "event/script/event_runner.h"
#include "system/files/buffered_stream.h"
#include "system/files/file_faults.h"
#include "widgets/balloon/balloon_message.h"

namespace vantor {
namespace {

// Loads event message files into balloon pages and answers the widgets' lookups by passing them to
// the index, speaker, chara and cast tables. A load takes a path through a buffered stream to a
// bounds-checked cursor, and one bad record discards the whole list. Voice bases are copied from
// the compiled table at construction, so a change made through one services object stays in that
// object. The cast lookups ask for the running runner on each call and keep no pointer to it.
constexpr const char* kEventFolder = "ROOT:Event/";
constexpr int kMessageFilePriority = 2;
// The eight words and the length of a record with an empty text.
constexpr std::size_t kMinRecordBytes = 9 * 4;

// Little-endian words out of a block, never past its end.
class MessageBytes {
public:
    MessageBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Cannot wrap below zero, because word() and the callers of take() check the remaining bytes
    // before m_at moves.
    std::size_t left() const { return m_size - m_at; }
    bool word(std::int32_t& out) {
        if (left() < 4) return false;
        const std::uint8_t* p = m_data + m_at;
        // Assembled byte by byte, so neither host byte order nor alignment matters: FE FF FF FF
        // gives 0xFFFFFFFE, which is -2.
        out = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        m_at += 4;
        return true;
    }
    // The next length bytes (the caller checked left()).
    const char* take(std::size_t length) {
        // Points into the block itself, with no terminator added, so it is usable only while the
        // block lives.
        const char* p = reinterpret_cast<const char*>(m_data + m_at);
        m_at += length;
        return p;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Appends page by page, so a false return can leave earlier pages in the list; loadEventMessages
// clears them.
bool readMessageRecords(MessageBytes& in, std::vector<BalloonMessage>& pages) {
    std::int32_t count = 0;
    // The bound below divides instead of multiplying, so a huge count cannot overflow: with 4
    // bytes left, 4 / 36 is 0 and any count above 0 is refused.
    if (!in.word(count) || count < 0) return false;
    // A count the bytes cannot back fails before any page is made.
    if (static_cast<std::size_t>(count) > in.left() / kMinRecordBytes) return false;
    pages.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t words[8];
        for (std::int32_t& w : words) {
            if (!in.word(w)) return false;
        }
        // A length of 0 is valid and gives a page with empty text.
        std::int32_t length = 0;
        if (!in.word(length) || length < 0 || static_cast<std::size_t>(length) > in.left())
            return false;
        const char* bytes = in.take(static_cast<std::size_t>(length));
        // The search is bounded by length because the bytes need not hold a NUL. The cursor has
        // already passed the full length, so an early NUL does not shift the next record.
        const void* nul = std::memchr(bytes, '\0', static_cast<std::size_t>(length));
        const std::string utf8(bytes,
                               nul != nullptr ? static_cast<const char*>(nul) : bytes + length);
        BalloonMessage page;
        page.kind = words[0];
        page.characterId = words[1];
        page.reserved = words[2];
        page.speakerNameId = words[3];
        page.talkMotion = words[4];
        page.talkExpression = words[5];
        page.voice = words[6];
        page.windowKind = words[7];
        page.text = utf8ToShiftJis(utf8.c_str());
        // An empty result counts as failure only when there was text to convert.
        if (page.text.empty() && !utf8.empty()) return false;  // did not convert
        pages.push_back(std::move(page));
    }
    return true;
}

}  // namespace

EventWidgetServices::EventWidgetServices() {
    m_voiceBases.reserve(static_cast<std::size_t>(kEventIndexCount));
    for (std::int32_t i = 0; i < kEventIndexCount; ++i)
        m_voiceBases.push_back(::getEventVoiceBase(i));
}

const char* EventWidgetServices::getEventMessagePath(std::int32_t eventIndex) {
    // The leading :: reaches the table function; without it the member would call itself.
    return ::getEventMessagePath(eventIndex);
}

bool EventWidgetServices::loadEventMessages(const char* path, std::vector<BalloonMessage>& pages) {
    // Cleared before the path check, so a null path also leaves the list empty.
    pages.clear();
    if (path == nullptr) return false;
    const std::string file = std::string(kEventFolder) + path;
    VNBufferedFileInputStreamMemory stream;
    if (!stream.open(file.c_str(), 0, kMessageFilePriority, 0) || stream.getData() == nullptr) {
        reportUnreadableFile("event messages", file.c_str());
        return false;
    }
    MessageBytes in(stream.getData(), stream.getSize());
    if (readMessageRecords(in, pages)) return true;
    pages.clear();
    reportUnreadableFile("event messages", file.c_str());
    return false;
}

std::int32_t EventWidgetServices::getEventVoiceBase(std::int32_t eventIndex) {
    // The table itself also uses -1, so a caller cannot tell an event without a base from an index
    // out of range.
    if (eventIndex < 0 || eventIndex >= kEventIndexCount) return -1;
    return m_voiceBases[static_cast<std::size_t>(eventIndex)];
}

const char* EventWidgetServices::speakerNameOf(std::int32_t nameId) {
    const SpeakerRecord* record = getSpeakerRecord(nameId);
    return record != nullptr ? record->name : nullptr;
}

void EventWidgetServices::expandSpeakerGroup(std::int32_t speakerId,
                                             std::vector<std::int32_t>& out) {
    speakerGroupOf(speakerId, out);
}

// The cast table of the latest live runner; without one, ids map to themselves, no character has
// a cast id and values are zeros.
std::int32_t EventWidgetServices::castMappedId(std::int32_t id) {
    const EventRunner* runner = getRunningEventRunner();
    return runner != nullptr ? runner->castTable().mappedId(id) : id;
}

std::int32_t EventWidgetServices::castFindId(std::int32_t characterId) {
    const EventRunner* runner = getRunningEventRunner();
    return runner != nullptr ? runner->castTable().findCastId(characterId) : -1;
}

void EventWidgetServices::castValue(std::int32_t castId, float out[4]) {
    if (const EventRunner* runner = getRunningEventRunner()) {
        runner->castTable().getValue(castId, out);
        return;
    }
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
}

bool EventWidgetServices::pushEvent(EventRunner* runner, const std::vector<std::int32_t>& words) {
    // Checked before anything is built, so a refused call creates no event.
    if (runner == nullptr || words.empty()) return false;
    Event* event = vantor::newObject<Event>(runner);
    if (event == nullptr) return false;
    event->prepare();
    // The sequence has to be added before findSequence(0) can select it.
    event->addSequence(0, words);
    event->findSequence(0);
    return runner->pushEvent(event, 1);
}

std::int32_t EventWidgetServices::charaModelIdOf(std::int32_t characterId) {
    return ::charaModelIdOf(characterId);
}

void EventWidgetServices::setEventVoiceBase(std::int32_t eventIndex, std::int32_t base) {
    if (eventIndex >= 0 && eventIndex < kEventIndexCount)
        m_voiceBases[static_cast<std::size_t>(eventIndex)] = base;
}

void EventWidgetServices::clearEventVoiceBases() {
    // Sets each entry to -1 and does not bring the compiled bases back.
    m_voiceBases.assign(static_cast<std::size_t>(kEventIndexCount), -1);
}

bool loadEventMessagesByIndex(std::int32_t eventIndex, std::vector<BalloonMessage>& out) {
    EventWidgetServices services;
    // An index without a path passes null on, which empties out and returns false.
    return services.loadEventMessages(services.getEventMessagePath(eventIndex), out);
}

}  // namespace vantor
